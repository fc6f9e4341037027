// A clock that moves only when the test moves it; sleeping advances it.
#pragma once

#include "platform/clock.h"

#include <atomic>
#include <chrono>

namespace cassivo::testing {

class ManualClock : public Clock {
public:
    explicit ManualClock(std::chrono::milliseconds start = std::chrono::seconds{100}) : now(start) {}
    std::chrono::milliseconds Now() override { return now.load(); }
    void Sleep(std::chrono::milliseconds time) override { Advance(time); }
    // Waiting takes no real time either: the time moves on unless the wait is already over.
    void Wait(std::chrono::milliseconds time, std::condition_variable&, std::unique_lock<std::mutex>&,
              const std::function<bool()>& woken) override {
        if (!woken())
            Advance(time);
    }
    void Advance(std::chrono::milliseconds time) {
        std::chrono::milliseconds was = now.load();
        while (!now.compare_exchange_weak(was, was + time)) {
        }
    }

private:
    std::atomic<std::chrono::milliseconds> now;
};

} // namespace cassivo::testing
