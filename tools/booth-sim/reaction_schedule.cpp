/*
 * Turns the relative delays of a matching reaction into absolute times and hands out the statuses
 * as those times pass.
 */
#include "reaction_schedule.h"

namespace boothsim {

// The first reaction with exactly this text wins; without a match, pending steps stay. Delays add
// up: started at 1000, delays of 0 and 5000 fall due at 1000 and 6000, so pending stays in time
// order, as TakeDue needs.
bool ReactionSchedule::Start(const std::wstring& command, std::uint64_t nowMs) {
    for (const Reaction& reaction : reactions) {
        if (reaction.command != command)
            continue;
        pending.clear();
        std::uint64_t at = nowMs;
        for (const ReactionStep& step : reaction.steps) {
            at += step.delayMs;
            pending.push_back(Due{at, step.status});
        }
        return true;
    }
    return false;
}

std::vector<std::wstring> ReactionSchedule::TakeDue(std::uint64_t nowMs) {
    std::vector<std::wstring> due;
    while (!pending.empty() && pending.front().atMs <= nowMs) {
        due.push_back(pending.front().status);
        pending.pop_front();
    }
    return due;
}

} // namespace boothsim
