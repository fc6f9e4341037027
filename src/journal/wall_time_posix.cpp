#include "journal/wall_time.h"

#include <ctime>

namespace cassivo {

WallTime LocalWallTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return FromLocalTime(local, local.tm_gmtoff);
}

} // namespace cassivo
