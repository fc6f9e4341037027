// The statuses that booth-sim's reactions have yet to show, and when.
#pragma once

#include "sim_options.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace boothsim {

class ReactionSchedule {
public:
    explicit ReactionSchedule(std::vector<Reaction> reactions) : reactions(std::move(reactions)) {}

    // When a reaction answers command, its steps replace those still pending; false otherwise.
    bool Start(const std::wstring& command, std::uint64_t nowMs);
    // The statuses due by nowMs, in order; they are removed from the schedule.
    std::vector<std::wstring> TakeDue(std::uint64_t nowMs);
    void Cancel() { pending.clear(); }

private:
    struct Due {
        std::uint64_t atMs;
        std::wstring status;
    };
    std::vector<Reaction> reactions;
    std::deque<Due> pending;
};

} // namespace boothsim
