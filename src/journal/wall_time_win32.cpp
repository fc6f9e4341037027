#include "journal/wall_time.h"

#include <ctime>

namespace cassivo {

// The C run-time's local time; the offset is the local time read as UTC minus the instant.
WallTime LocalWallTimeAt(std::time_t instant) {
    std::tm local{};
    localtime_s(&local, &instant);
    std::tm asUtc = local;
    return FromLocalTime(local, static_cast<long long>(_mkgmtime(&asUtc)) - static_cast<long long>(instant));
}

} // namespace cassivo
