// Waiting in real time for something another thread does, with a deadline.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace cassivo::testing {

// A bound for waiting on another thread that only a fault exceeds: such a test fails, not hangs.
inline constexpr std::chrono::seconds kLongEnough{30};

// True once the condition holds, false when it still does not after timeout.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds{10}) {
    constexpr std::chrono::milliseconds kStep{10};
    for (std::chrono::milliseconds waited{0}; waited < timeout && !condition(); waited += kStep)
        std::this_thread::sleep_for(kStep);
    return condition();
}

} // namespace cassivo::testing
