#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace cassivo {

namespace {
class SteadyClock : public Clock {
public:
    std::chrono::milliseconds Now() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    void Sleep(std::chrono::milliseconds time) override { std::this_thread::sleep_for(time); }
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
