// The settings and the three action lists in the registry key of the current user.
//
// Values: the DWORDs "debugLevel", "autoConnect", "startupMinimized", "minComPort", "maxComPort",
// "alwaysIdle", "disableWhenNotInPhotoBoothMode", "connectionMode"; the string "settingsPassword"
// (enciphered, passed through unchanged); and up to 50 actions per connection mode as JSON text
// in "Fotivo_action01".."Fotivo_action50", "iPad_action01".., "Kiosk_action01"...
#pragma once

#include "settings/registry_key.h"
#include "settings/settings.h"

#include <string>

namespace cassivo {

// The program's key under HKEY_CURRENT_USER.
inline constexpr wchar_t kSettingsKeyPath[] = L"SOFTWARE\\OrvaneSystems\\Cassivo\\100";

// Reads the key into settings. Values that are missing, of the wrong type or malformed leave
// their field as it is, except that a settingsPassword of the wrong type or malformed marks the
// password unreadable (a readable one clears the mark); when the key opens, the three lists are replaced by
// the stored actions in index order, gaps closed up. When the key cannot be opened nothing changes.
void LoadSettings(RegistryKey& key, Settings& settings);

// Writes all settings and the first 50 actions of each list, and deletes the action values
// beyond each list's length. It keeps no state: it may be called at any time and any number of
// times. Single failed writes are skipped; nothing is reported. A settingsPassword marked
// unreadable is not written.
void SaveSettings(RegistryKey& key, const Settings& settings);

} // namespace cassivo
