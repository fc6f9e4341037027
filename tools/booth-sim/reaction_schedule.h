// The statuses that booth-sim's reactions have yet to show, and when.
#pragma once

#include "sim_options.h"

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace boothsim {

class ReactionSchedule {
public:
    explicit ReactionSchedule(std::vector<Reaction> reactions) : reactions(std::move(reactions)) {}

    // When a reaction answers command, its steps replace those still pending; false otherwise.
    bool Start(const std::wstring& command, std::chrono::milliseconds now);
    // The statuses due by now, in order; they are removed from the schedule.
    std::vector<std::wstring> TakeDue(std::chrono::milliseconds now);
    void Cancel() { pending.clear(); }

private:
    struct Due {
        std::chrono::milliseconds at;
        std::wstring status;
    };
    std::vector<Reaction> reactions;
    std::deque<Due> pending;
};

} // namespace boothsim
