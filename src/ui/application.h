// CCassivoApp: prepares the platform, runs the main window modally and ends the program when it
// closes.
#pragma once

#include "settings/registry_settings.h"

#include <string>

namespace cassivo {

class CCassivoApp {
public:
    // Where the main window keeps its settings under HKEY_CURRENT_USER.
    std::wstring settingsKeyPath = kSettingsKeyPath;

    // Gives way to a Cassivo already running with the same settings key (its window is brought
    // to the front). Otherwise registers the common controls and the program for a restart by the
    // Restart Manager, runs the main window, and returns false once it has closed and the reader
    // is disconnected: the program then ends.
    bool InitInstance();
};

} // namespace cassivo
