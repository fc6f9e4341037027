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
    void Advance(std::uint64_t ms) { now += ms; }

private:
    std::atomic<std::uint64_t> now;
};

} // namespace cassivo::testing
