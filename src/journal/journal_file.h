// The journal's files: one per month and booth, "payments-Hall-2026-12.csv" in the journal folder
// (see journal_names.h), each a UTF-8
// CSV file with a byte-order mark and a header row. Reading one gives its rows; a last row cut
// short (the power failed while it was written) and records that are no journal rows are skipped.
// Beside a month's file may be its pending file, "payments-Hall-2026-12.pending.csv", of the same
// format: the rows written while the month's file could not be (a spreadsheet program had it
// locked), newer than every row of the month's file, until they are moved into it.
#pragma once

#include "journal/journal_names.h"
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

// What follows the last whole record of a journal file.
enum class JournalTail {
    None,
    Torn,      // the start of a row of ours cut short: a write the power failed in (or of the header)
    Unended,   // a last line without its line end that is kept: a row, or text of someone else's
    Unreadable // a quoted field that runs on over line breaks to the end: no rows can follow it
};

struct JournalFileContents {
    std::vector<JournalRow> rows;
    std::size_t completeLength = 0; // bytes up to the end of the last whole record (or of the mark)
    JournalTail tail = JournalTail::None;
    bool ours = true; // the first record is the header or a row (or there is none)

    // Rows can be appended: no foreign start, no quoted field open at the end.
    bool Readable() const { return ours && tail != JournalTail::Unreadable; }
};

// Calls visit with each row of the journal text, oldest first (the row's storage is used again
// for the next one). The contents returned hold no rows.
//
// A row is a record that ReadJournalRow takes, and also the last line when it has no line end and
// reads as a whole row (the file was saved without a final line end). A record that holds line
// breaks is one row when it is written exactly as this program writes rows (a status text of more
// lines); otherwise it is read again line by line, and when its lines hold rows, they are the rows
// (a quote typed at the start of a field paired with a quote rows later and swallowed them).
JournalFileContents ScanJournal(std::string_view bytes, const std::function<void(const JournalRow&)>& visit);
JournalFileContents ParseJournal(std::string_view bytes);
// False when the file cannot be read (a missing file among them). ends, when given, receives
// where the whole records end and whether a torn one follows.
bool ScanJournalFile(const std::filesystem::path& file, const std::function<void(const JournalRow&)>& visit,
                     JournalFileContents* ends = nullptr);
bool ReadJournalFile(const std::filesystem::path& file, JournalFileContents& contents);
// The bytes of a file; false when it cannot be read (a missing file among them).
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes);

// The whole records of a pending file's text that are rows, each with its line break; rows
// already at the end of the month's text (moved there by a move the program did not finish) are
// left out.
std::vector<std::string> PendingRows(std::string_view pendingBytes, std::string_view monthBytes);
// Calls visit with the rows of a booth's month: those of its file, then those of its pending file
// that are not in the month's file yet. False when neither file can be read.
bool ScanJournalMonth(const JournalFiles& files, const std::string& month,
                      const std::function<void(const JournalRow&)>& visit);

} // namespace cassivo
