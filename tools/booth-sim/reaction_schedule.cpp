#include "reaction_schedule.h"

namespace boothsim {

bool ReactionSchedule::Start(const std::wstring& command, std::chrono::milliseconds now) {
    for (const Reaction& reaction : reactions) {
        if (reaction.command != command)
            continue;
        pending.clear();
        std::chrono::milliseconds at = now;
        for (const ReactionStep& step : reaction.steps) {
            at += step.delay;
            pending.push_back(Due{at, step.status});
        }
        return true;
    }
    return false;
}

std::vector<std::wstring> ReactionSchedule::TakeDue(std::chrono::milliseconds now) {
    std::vector<std::wstring> due;
    while (!pending.empty() && pending.front().at <= now) {
        due.push_back(pending.front().status);
        pending.pop_front();
    }
    return due;
}

} // namespace boothsim
