/*
 * Supplies one process-wide clock for elapsed time and sleeping, and, apart from it, the local
 * calendar time.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace cassivo {

namespace {
class SteadyClock : public Clock {
public:
    std::uint64_t NowMs() override {
        // The steady clock is not moved when the system time is set, so two readings can be
        // subtracted; a single value is no date.
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
    void SleepMs(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};
} // namespace

Clock& SystemClock() {
    static SteadyClock clock;
    return clock;
}

bool LocalTimeNow(std::tm& out) {
    std::time_t now = std::time(nullptr);
    return localtime_r(&now, &out) != nullptr;
}

} // namespace cassivo
