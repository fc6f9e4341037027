// Wall-clock time of day with milliseconds, as the adapter simulator's transcript and the photo
// booth simulator's log stamp their lines ("14:03:25.017"), so that the benchmarks can set their
// own events beside those lines.
#pragma once

#include <chrono>
#include <string>

namespace cassivo::bench {

// The local time of day now, "HH:MM:SS.mmm".
std::string TimeOfDayText();

// The time since midnight of a text that begins "HH:MM:SS.mmm"; false when it does not.
bool ParseTimeOfDay(const std::string& text, std::chrono::milliseconds& timeOfDay);

// The time of a stamp on a timeline that may pass midnight: a stamp more than twelve hours
// before the previous one belongs to the next day. previous is updated.
std::chrono::milliseconds OnTimeline(std::chrono::milliseconds timeOfDay,
                                     std::chrono::milliseconds& previous);

} // namespace cassivo::bench
