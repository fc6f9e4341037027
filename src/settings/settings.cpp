#include "settings/settings.h"

#include "settings/photo_booth_apps.h"

namespace cassivo {

ActionList& ActionsOfMode(Settings& settings, ConnectionMode connectionMode) {
    return settings.*PhotoBoothAppOf(connectionMode).actions;
}

const ActionList& ActionsOfMode(const Settings& settings, ConnectionMode connectionMode) {
    return settings.*PhotoBoothAppOf(connectionMode).actions;
}

} // namespace cassivo
