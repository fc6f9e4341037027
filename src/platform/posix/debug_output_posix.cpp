/*
 * Sends debug text to standard error as UTF-8 and finds the documents folder through environment
 * variables.
 */
#include "platform/debug_output.h"

#include "platform/text.h"

#include <cstdio>
#include <cstdlib>

namespace cassivo {

void WriteDebuggerOutput(const std::wstring& text) {
    std::string bytes = WideToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

bool FindDocumentsFolder(std::wstring& folder) {
    // A variable that is set but empty counts as unset and the search goes on to HOME; when both
    // fail, folder is left untouched.
    if (const char* documents = std::getenv("CASSIVO_DOCUMENTS"); documents && *documents) {
        folder = Utf8ToWide(documents);
        return true;
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return false;
    folder = Utf8ToWide(std::string(home) + "/Documents");
    return true;
}

} // namespace cassivo
