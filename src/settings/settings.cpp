#include "settings/settings.h"

namespace cassivo {

ActionList& ActionsOfMode(Settings& settings, int connectionMode) {
    switch (connectionMode) {
    case 1:
        return settings.iPadActions;
    case 2:
        return settings.kioskActions;
    default:
        return settings.fotivoActions;
    }
}

const ActionList& ActionsOfMode(const Settings& settings, int connectionMode) {
    return ActionsOfMode(const_cast<Settings&>(settings), connectionMode);
}

} // namespace cassivo
