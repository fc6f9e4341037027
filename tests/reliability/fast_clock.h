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
    static constexpr int kSpeed = 5;
    std::chrono::milliseconds Now() override { return SystemClock().Now() * kSpeed; }
    void Sleep(std::chrono::milliseconds time) override { std::this_thread::sleep_for(RealTime(time)); }
    void Wait(std::chrono::milliseconds time, std::condition_variable& wake,
              std::unique_lock<std::mutex>& held, const std::function<bool()>& woken) override {
        wake.wait_for(held, RealTime(time), woken);
    }

private:
    static std::chrono::microseconds RealTime(std::chrono::milliseconds time) {
        return std::chrono::microseconds{time} / kSpeed;
    }
};

} // namespace cassivo::testing
