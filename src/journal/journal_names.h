// The names of the journal's files. A booth keeps its journal in a folder of the operator's
// choosing (its Documents folder unless told otherwise), and several booths may keep theirs in one
// shared or synchronised folder: each booth writes only files that carry its name,
// "payments-<booth>-2026-12.csv" for a month, "payments-<booth>-2026-12.pending.csv" beside it and
// "payment-number-<booth>.txt", so no two booths ever write one file and each numbers its own
// payments. Files without a booth name ("payments-2026-12.csv", "payment-number.txt") were written
// before booths had names; they are read as the journal of the booth whose folder they are in, and
// a booth with a name writes nothing new to them (it only moves rows left in their pending files
// into their month's files, see JournalThread).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace cassivo {

// One booth's files in a folder. booth is the name as it stands in the file names (BoothFileName);
// empty: the files without a booth name.
struct JournalFiles {
    JournalFiles(std::filesystem::path folder = {}, std::string booth = {})
        : folder(std::move(folder)), booth(std::move(booth)) {}

    std::filesystem::path folder;
    std::string booth; // UTF-8

    // The booths whose files make this booth's journal when it is read: its own, and when it has a
    // name, the files without one.
    std::vector<JournalFiles> Read() const;

    bool operator==(const JournalFiles&) const = default;
};

// A booth's name as it can stand in a file name on every system the folder may be shared with:
// the characters file names cannot hold (\ / : * ? " < > | and control characters) become "_",
// spaces and dots at either end are dropped, and at most 60 characters are kept. A name that
// leaves nothing is "Cassivo".
std::string BoothFileName(const std::wstring& boothName);

// "Cassivo" in the user's Documents folder, beside the diagnostic log; empty when the Documents
// folder cannot be found.
std::filesystem::path JournalFolder();
// The month's file "payments-<booth>-<month>.csv" for a month key "2026-12".
std::filesystem::path JournalFilePath(const JournalFiles& files, const std::string& month);
// The month's pending file, "payments-<booth>-<month>.pending.csv".
std::filesystem::path PendingFilePath(const JournalFiles& files, const std::string& month);
// "payments-2026-12.unreadable-<n>.csv" beside "payments-2026-12.csv": a file of the journal that
// could not be read as rows, set aside as it was.
std::filesystem::path UnreadableFilePath(const std::filesystem::path& file, int n);
// "payment-number-<booth>.txt".
std::filesystem::path PaymentNumberFilePath(const JournalFiles& files);

// The month keys of the booth's month files and pending files, oldest first, each once; none when
// the folder cannot be listed. readable, when given, is set to whether the folder could be listed
// or is missing from a folder that is there (a journal not begun yet); not when it or the folder
// that holds it cannot be reached.
std::vector<std::string> JournalMonths(const JournalFiles& files, bool* readable = nullptr);
// The month keys of the booth's pending files, oldest first.
std::vector<std::string> PendingMonths(const JournalFiles& files);
// Every booth with a month file or a pending file in folder, by the name in its file names (empty:
// the files without a name), with its month keys, oldest first.
std::map<std::string, std::vector<std::string>> JournalBooths(const std::filesystem::path& folder);

} // namespace cassivo
