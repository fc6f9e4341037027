#include "journal/wall_time.h"

#include <ctime>

namespace cassivo {

// The C run-time's local time; the offset is the local time read as UTC minus the time itself.
WallTime LocalWallTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    std::tm asUtc = local;
    return FromLocalTime(local, static_cast<long long>(_mkgmtime(&asUtc)) - static_cast<long long>(now));
}

} // namespace cassivo
