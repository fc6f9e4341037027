// The action settings file: one connection mode's actions, with the always-idle setting and the
// connection mode, in an XML document the operator keeps or carries to another booth:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <orvane_cassivo_utility version="1.0">
//       <action_settings>
//           <alwaysIdle>true</alwaysIdle>
//           <connectionMode>0</connectionMode>
//           <actions>
//               <action index="1">{"name":"Pay",...}</action>
//           </actions>
//       </action_settings>
//   </orvane_cassivo_utility>
//
// Both operations work on the settings dialog's working copy of the settings and return what the
// dialog shows: success, or the message for an error box captioned "Cassivo".
#pragma once

#include "settings/outcome.h"
#include "settings/settings.h"

#include <string>

namespace cassivo {

// The name the file is written under: ".xml" appended unless the name ends in it (in any letter
// case).
std::wstring ActionSettingsFileName(const std::wstring& path);

// Writes working.alwaysIdle, working.connectionMode and the actions of that mode to path, with
// ".xml" appended when the name does not end in it (in any letter case). version is the
// program's version text.
Outcome SaveActionSettings(const std::wstring& path, const Settings& working, const std::wstring& version);

// Reads a file written by SaveActionSettings (or edited by hand) into working: the always-idle
// setting and the connection mode when the file holds them, and, when it holds an "actions"
// element, its actions in document order in place of the list of the resulting mode. A file that
// is refused changes nothing; so does one with more actions than a mode can keep. An action whose
// regular expression cannot be used (StatusRegexProblem) is read like any other, and the loading
// succeeds with a message, for a warning box, that names each such action and its problem.
Outcome LoadActionSettings(const std::wstring& path, Settings& working);

} // namespace cassivo
