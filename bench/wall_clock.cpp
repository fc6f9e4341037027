#include "wall_clock.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace cassivo::bench {

namespace {
constexpr std::int64_t kDayMs = 24 * 3600 * 1000;
} // namespace

std::string TimeOfDayText() {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_usec / 1000));
    return text;
}

bool ParseTimeOfDay(const std::string& text, std::int64_t& ms) {
    static const char kShape[] = "dd:dd:dd.ddd";
    if (text.size() < sizeof kShape - 1)
        return false;
    for (std::size_t i = 0; i + 1 < sizeof kShape; ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i])
            return false;
    }
    auto number = [&](std::size_t at, std::size_t digits) {
        std::int64_t value = 0;
        for (std::size_t i = at; i < at + digits; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    ms = ((number(0, 2) * 60 + number(3, 2)) * 60 + number(6, 2)) * 1000 + number(9, 3);
    return true;
}

std::int64_t OnTimeline(std::int64_t msOfDay, std::int64_t& previous) {
    std::int64_t value = msOfDay + (previous / kDayMs) * kDayMs;
    if (value < previous - kDayMs / 2)
        value += kDayMs;
    previous = value;
    return value;
}

} // namespace cassivo::bench
