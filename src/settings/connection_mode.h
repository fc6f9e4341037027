// Which photo booth application the program serves. The registry and the action settings file
// keep it as a number; a number without an application of its own is kept as it is (see
// photo_booth_apps.h for what such a mode does).
#pragma once

#include <cstdint>

namespace cassivo {

enum class ConnectionMode : std::int32_t { Fotivo = 0, IPad = 1, Kiosk = 2 };

} // namespace cassivo
