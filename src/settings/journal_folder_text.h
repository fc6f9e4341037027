// The journal folder as the operator types it in the settings: a full path on a drive or a network
// share, or nothing for the default. A folder of several booths is often a network share or a
// folder a synchronisation service keeps, so the text is taken only when it names one place
// whatever the current folder of the program is.
#pragma once

#include <string>

namespace cassivo {

// Why the text cannot be the journal folder, in words; empty when it can (empty text among them).
std::wstring JournalFolderProblem(const std::wstring& text);

} // namespace cassivo
