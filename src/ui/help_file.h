// The help file: the executable's path with ".chm" in place of its extension, shown with HTML
// Help from hhctrl.ocx, which is loaded when help is first asked for.
#pragma once

#include <functional>
#include <string>

namespace cassivo {

// path with the extension of its file name replaced by ".chm" (added when it has none).
std::wstring HelpFilePath(const std::wstring& executablePath);

// Opens the help file at path; nothing is reported when it cannot be shown.
void OpenHelpFile(const std::wstring& path);

// Replaces what OpenHelpFile does for the whole process and returns the one before; an empty
// opener puts HTML Help back.
using HelpOpener = std::function<void(const std::wstring& path)>;
HelpOpener SetHelpOpener(HelpOpener opener);

} // namespace cassivo
