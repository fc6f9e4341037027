// The system's clock running five times as fast, for a reader session whose reader thread works
// in real time against a real port: it polls every 200 ms instead of every second, so a test
// over a pty takes a fifth of the time. The port's read time-out is not affected.
#pragma once

#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace cassivo::testing {

class FastClock : public Clock {
public:
    static constexpr std::uint64_t kSpeed = 5;
    std::uint64_t NowMs() override { return SystemClock().NowMs() * kSpeed; }
    void SleepMs(std::uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000 / kSpeed));
    }
    void WaitMs(std::uint32_t ms, std::condition_variable& wake, std::unique_lock<std::mutex>& held,
                const std::function<bool()>& woken) override {
        wake.wait_for(held, std::chrono::microseconds(ms * 1000 / kSpeed), woken);
    }
};

} // namespace cassivo::testing
