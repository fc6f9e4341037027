#include "wall_clock.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace cassivo::bench {

namespace {
constexpr std::chrono::milliseconds kDay = std::chrono::hours{24};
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

bool ParseTimeOfDay(const std::string& text, std::chrono::milliseconds& timeOfDay) {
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
    timeOfDay = std::chrono::hours{number(0, 2)} + std::chrono::minutes{number(3, 2)} +
                std::chrono::seconds{number(6, 2)} + std::chrono::milliseconds{number(9, 3)};
    return true;
}

std::chrono::milliseconds OnTimeline(std::chrono::milliseconds timeOfDay,
                                     std::chrono::milliseconds& previous) {
    std::chrono::milliseconds value = timeOfDay + (previous / kDay) * kDay;
    if (value < previous - kDay / 2)
        value += kDay;
    previous = value;
    return value;
}

} // namespace cassivo::bench
