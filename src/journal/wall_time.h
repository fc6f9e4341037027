// The local time of day with its offset from UTC, as the journal writes it.
#pragma once

#include <ctime>
#include <string>

namespace cassivo {

struct WallTime {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int utcOffsetMinutes = 0; // local time minus UTC
};

// The platform's local time now.
WallTime LocalWallTimeNow();
// The platform's local time at an instant, in the time zone the C run-time has.
WallTime LocalWallTimeAt(std::time_t instant);
// The local time the C run-time gives, with its offset from UTC in seconds.
WallTime FromLocalTime(const std::tm& local, long long utcOffsetSeconds);

// "2026-12-14 07:15:01 +01:00".
std::string FormatWallTime(const WallTime& time);
// "2026-12": the month a row of this time belongs to.
std::string MonthKey(const WallTime& time);

} // namespace cassivo
