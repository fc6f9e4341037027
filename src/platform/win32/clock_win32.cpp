/*
 * Supplies one process-wide clock and the local calendar time from Windows and its C run-time.
 */
#include "platform/clock.h"

#include <windows.h>

namespace cassivo {

namespace {
class Win32Clock : public Clock {
public:
    // Counts from system start; having 64 bits, it does not wrap after 49.7 days as a 32-bit count
    // does.
    std::uint64_t NowMs() override { return GetTickCount64(); }
    void SleepMs(std::uint32_t ms) override { Sleep(ms); }
};
} // namespace

Clock& SystemClock() {
    static Win32Clock clock;
    return clock;
}

bool LocalTimeNow(std::tm& out) {
    std::time_t now = std::time(nullptr);
    return localtime_s(&out, &now) == 0;
}

} // namespace cassivo
