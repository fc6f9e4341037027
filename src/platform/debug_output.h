// Where diagnostic lines go besides the log file: the debugger output, and the user's Documents
// folder that holds the log file.
#pragma once

#include <string>

namespace cassivo {

// Windows: OutputDebugStringW. Elsewhere: standard error.
void WriteDebuggerOutput(const std::wstring& text);

// Windows: SHGetFolderPathW(CSIDL_PERSONAL). Elsewhere: $CASSIVO_DOCUMENTS, else $HOME/Documents.
// False when the folder cannot be found.
bool FindDocumentsFolder(std::wstring& folder);

// The separator between a folder and a file name in paths of this platform.
constexpr wchar_t kPathSeparator =
#ifdef _WIN32
    L'\\';
#else
    L'/';
#endif

} // namespace cassivo
