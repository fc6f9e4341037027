// The names of the journal's files. A booth keeps its journal in a folder of the operator's
// choosing (its Documents folder unless told otherwise), and several booths may keep theirs in one
// shared or synchronised folder: each booth writes only files that carry its name,
// "payments-<booth>-2026-12.csv" for a month, "payments-<booth>-2026-12.pending.csv" beside it and
// "payment-number-<booth>.txt", so no two booths ever write one file and each numbers its own
// payments. Files without a booth name ("payments-2026-12.csv", "payment-number.txt") were written
// before booths had names; they are read as the journal of the booth whose folder they are in, and
// a booth with a name writes nothing new to them (it only moves rows left in their pending files
// into their month's files, see JournalThread).
//
// The folder is a Windows folder (or one a Windows booth shares), whose file names are the same
// whatever the case of their letters: booths named "Hall" and "hall" write the same files, and so
// do "A:1" and "A?1", both "A_1" in file names. Such names are one booth wherever the journal
// decides whose files are whose (SameBoothFiles); a booth's files carry its name as it is.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cassivo {

// One booth's files in a folder. booth is the name as it stands in the file names (BoothFileName);
// empty: the files without a booth name.
struct JournalFiles {
    JournalFiles(std::filesystem::path folder = {}, std::string booth = {})
        : folder(std::move(folder)), booth(std::move(booth)) {}

    std::filesystem::path folder;
    std::string booth; // UTF-8

    // The booths whose files make this booth's journal when it is read: its own (BoothFiles), and
    // when it has a name, the files without one.
    std::vector<JournalFiles> Read() const;

    bool operator==(const JournalFiles&) const = default;
};

// The file in folder (one of this PC: the default journal folder) where rows of booth wait that
// could not be numbered while its journal folder could not be read, until a run reads that folder:
// "unnumbered-payments-<booth>.csv", named so that no reader of a journal folder takes it for a
// journal file.
std::filesystem::path ParkedRowsFile(const std::filesystem::path& folder, const std::string& booth);

// A booth's name as it can stand in a file name on every system the folder may be shared with:
// the characters file names cannot hold (\ / : * ? " < > | and control characters) become "_",
// spaces and dots at either end are dropped, and at most 60 characters are kept. A name that
// leaves nothing is "Cassivo".
std::string BoothFileName(const std::wstring& boothName);
// Whether two booth names as file names hold them (BoothFileName) name the same files: equal but
// for the case of their letters, as Windows compares file names (ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic letters; others as they are). UTF-8.
bool SameBoothFiles(std::string_view a, std::string_view b);
// The files of booth (booth and folder as in JournalFiles) under every spelling they are found
// with: the booth's own, and where the file system tells file names apart by case (the native
// build's), the others of the folder that SameBoothFiles takes for it. On Windows the booth's own
// names open its files whatever case they were made with.
std::vector<JournalFiles> BoothFiles(const JournalFiles& files);
// The name of another booth of folder that writes the files a booth named booth would (a file
// name, BoothFileName): the spelling its files carry, as JournalBooths gives it. None when no booth
// does or the folder cannot be listed. The files without a booth name are no other booth's.
std::optional<std::string> BoothWritingFilesOf(const std::filesystem::path& folder, const std::string& booth);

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
// the files without a name), with its month keys, oldest first. Names that SameBoothFiles takes
// for one are one booth, under the spelling that sorts first.
std::map<std::string, std::vector<std::string>> JournalBooths(const std::filesystem::path& folder);

} // namespace cassivo
