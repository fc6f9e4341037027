// Time as the program sees it: a millisecond tick count, sleeping, and the local time of day.
// The reader session and the controller take a Clock so that tests can drive time by hand.
//
// Every time value and time-out of the program is a std::chrono::milliseconds: a point in time is
// the time since the clock's start, a time-out the time it lasts. Only the calls into the system
// take the number of milliseconds (.count()).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>

namespace cassivo {

class Clock {
public:
    virtual ~Clock() = default;
    // The time since an arbitrary start; never goes backwards.
    virtual std::chrono::milliseconds Now() = 0;
    virtual void Sleep(std::chrono::milliseconds time) = 0;
    // Waits on wake, with held locked, for time or until woken() is true, whichever comes first.
    virtual void Wait(std::chrono::milliseconds time, std::condition_variable& wake,
                      std::unique_lock<std::mutex>& held, const std::function<bool()>& woken) {
        wake.wait_for(held, time, woken);
    }
};

// The system's clock (GetTickCount64 and Sleep on Windows, the monotonic clock elsewhere).
Clock& SystemClock();

// The current local time; false when the platform cannot tell it.
bool LocalTimeNow(std::tm& out);

} // namespace cassivo
