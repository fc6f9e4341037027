// Time as the program sees it: a millisecond tick count, sleeping, and the local time of day.
// The reader session and the controller take a Clock so that tests can drive time by hand.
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
    // Milliseconds since an arbitrary start; never goes backwards.
    virtual std::uint64_t NowMs() = 0;
    virtual void SleepMs(std::uint32_t ms) = 0;
    // Waits on wake, with held locked, for ms or until woken() is true, whichever comes first.
    virtual void WaitMs(std::uint32_t ms, std::condition_variable& wake, std::unique_lock<std::mutex>& held,
                        const std::function<bool()>& woken) {
        wake.wait_for(held, std::chrono::milliseconds(ms), woken);
    }
};

// The system's clock (GetTickCount64 and Sleep on Windows, the monotonic clock elsewhere).
Clock& SystemClock();

// The current local time; false when the platform cannot tell it.
bool LocalTimeNow(std::tm& out);

} // namespace cassivo
