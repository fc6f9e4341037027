/*
 * Fills a tm through localtime_r; its tm_gmtoff already includes daylight saving time.
 */
#include "journal/wall_time.h"

#include <ctime>

namespace cassivo {

WallTime LocalWallTimeAt(std::time_t instant) {
    std::tm local{};
    localtime_r(&instant, &local);
    return FromLocalTime(local, local.tm_gmtoff);
}

} // namespace cassivo
