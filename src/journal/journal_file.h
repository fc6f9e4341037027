// The journal's files: one per month, "payments-2026-12.csv" in the journal folder, each a UTF-8
// CSV file with a byte-order mark and a header row. Reading one gives its rows; a last row cut
// short (the power failed while it was written) and records that are no journal rows are skipped.
#pragma once

#include "journal/journal_row.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cassivo {

// The byte-order mark that begins every journal file.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct JournalFileContents {
    std::vector<JournalRow> rows;
    std::size_t completeLength = 0; // bytes up to the end of the last whole record (or of the mark)
    bool tornTail = false;          // a record cut short follows them
};

// Calls visit with each row of the journal text, oldest first (the row's storage is used again
// for the next one). The contents returned hold no rows.
JournalFileContents ScanJournal(std::string_view bytes, const std::function<void(const JournalRow&)>& visit);
JournalFileContents ParseJournal(std::string_view bytes);
// False when the file cannot be read (a missing file among them). ends, when given, receives
// where the whole records end and whether a torn one follows.
bool ScanJournalFile(const std::filesystem::path& file, const std::function<void(const JournalRow&)>& visit,
                     JournalFileContents* ends = nullptr);
bool ReadJournalFile(const std::filesystem::path& file, JournalFileContents& contents);

// "Cassivo" in the user's Documents folder, beside the diagnostic log; empty when the Documents
// folder cannot be found.
std::filesystem::path JournalFolder();
// folder/"payments-<month>.csv" for a month key "2026-12".
std::filesystem::path JournalFilePath(const std::filesystem::path& folder, const std::string& month);
// The month keys of the journal files in folder, oldest first; none when it cannot be listed.
// readable, when given, is set to whether the folder could be listed or is missing from a folder
// that is there (a journal not begun yet); not when it or the folder that holds it cannot be
// reached.
std::vector<std::string> JournalMonths(const std::filesystem::path& folder, bool* readable = nullptr);

} // namespace cassivo
