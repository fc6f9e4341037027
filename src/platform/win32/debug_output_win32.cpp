/*
 * Sends debug text to an attached debugger and asks the Windows shell for the documents folder.
 */
#include "platform/debug_output.h"

#include <windows.h>

#include <shlobj.h>

namespace cassivo {

void WriteDebuggerOutput(const std::wstring& text) {
    OutputDebugStringW(text.c_str());
}

bool FindDocumentsFolder(std::wstring& folder) {
    wchar_t path[MAX_PATH] = {};
    // folder is assigned only after success, so a failed call leaves the caller's text as it was.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path)))
        return false;
    folder = path;
    return true;
}

} // namespace cassivo
