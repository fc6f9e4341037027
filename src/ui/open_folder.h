// Opening a folder in the shell's file manager goes through OpenFolder. A test replaces the
// handler to see the request without a file manager appearing.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace cassivo {

// True when the folder was opened.
using FolderOpener = std::function<bool(HWND owner, const std::wstring& folder)>;

// ShellExecuteW with the verb "open" on the folder, owned by owner.
bool OpenFolder(HWND owner, const std::wstring& folder);

// Replaces the handler for the whole process and returns the one before; an empty handler puts
// the shell back.
FolderOpener SetFolderOpener(FolderOpener opener);

} // namespace cassivo
