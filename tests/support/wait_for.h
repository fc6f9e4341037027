// Waiting in real time for something another thread does, with a deadline.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace cassivo::testing {

// A bound for waiting on another thread that only a fault exceeds: such a test fails, not hangs.
inline constexpr std::chrono::seconds kLongEnough{30};

// True once the condition holds, false when it still does not after timeoutMs.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs && !condition(); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

} // namespace cassivo::testing
