/*
 * Converts the C run-time's local time to a WallTime and writes that as text; each platform's
 * LocalWallTimeAt passes its result through FromLocalTime.
 */
#include "journal/wall_time.h"

#include <cstdio>
#include <cstdlib>

namespace cassivo {

WallTime LocalWallTimeNow() {
    return LocalWallTimeAt(std::time(nullptr));
}

WallTime FromLocalTime(const std::tm& local, long long utcOffsetSeconds) {
    // A tm counts years from 1900 and months from 0: 126 and 11 give December 2026.
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(utcOffsetSeconds / 60)};
}

std::string FormatWallTime(const WallTime& time) {
    // The sign is printed apart from the digits: -210 gives "-03:30", and -30 keeps its minus
    // although its hours are 0.
    int offset = std::abs(time.utcOffsetMinutes);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %c%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second, time.utcOffsetMinutes < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return text;
}

std::string MonthKey(const WallTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d", time.year, time.month);
    return text;
}

} // namespace cassivo
