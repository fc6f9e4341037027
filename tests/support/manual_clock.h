// A clock that moves only when the test moves it; sleeping advances it.
#pragma once

#include "platform/clock.h"

#include <atomic>

namespace cassivo::testing {

class ManualClock : public Clock {
public:
    explicit ManualClock(std::uint64_t start = 100000) : now(start) {}
    std::uint64_t NowMs() override { return now.load(); }
    void SleepMs(std::uint32_t ms) override { now += ms; }
    // Waiting takes no real time either: the time moves on unless the wait is already over.
    void WaitMs(std::uint32_t ms, std::condition_variable&, std::unique_lock<std::mutex>&,
                const std::function<bool()>& woken) override {
        if (!woken())
            now += ms;
    }
    void Advance(std::uint64_t ms) { now += ms; }

private:
    std::atomic<std::uint64_t> now;
};

} // namespace cassivo::testing
