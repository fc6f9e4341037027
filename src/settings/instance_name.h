// The name of the one Cassivo that runs in a user session for a settings key: the named mutex the
// running instance holds, and the property of its main window by which a second start finds it.
#pragma once

#include <string>

namespace cassivo {

// "Local\Cassivo:" and the settings key path (the session's own namespace, so other users of the
// machine run their own Cassivo). The registry does not tell upper and lower case apart while
// object names do, so ASCII letters are put in lower case; a backslash, which an object name may
// hold only after its namespace, becomes a slash.
std::wstring InstanceName(const std::wstring& settingsKeyPath);

} // namespace cassivo
