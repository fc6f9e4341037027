#include "journal/wall_time.h"

#include <ctime>

namespace cassivo {

// The C run-time's local time; the offset is the local time read as UTC minus the time itself.
WallTime LocalWallTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    std::tm asUtc = local;
    long long offsetSeconds = static_cast<long long>(_mkgmtime(&asUtc)) - static_cast<long long>(now);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     static_cast<int>(offsetSeconds / 60)};
}

} // namespace cassivo
