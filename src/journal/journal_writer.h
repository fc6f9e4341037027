// Writes a booth's journal rows to their month's file, each on the device before Write returns.
//
// While the month's file cannot be written (a spreadsheet program has it locked), its rows go to
// the month's pending file beside it, on the device all the same; the next write that finds the
// month's file writable first moves the pending rows into it, in order, and removes the pending
// file. Only when even the pending file cannot be written (the disk full, the folder gone) are
// rows held in memory, at most kMaxHeldRows of them. Each month is written on its own. The first
// failure, the fall back to memory, rows dropped and the recovery are told once each.
//
// A file whose last line is the start of a row cut short (the power failed while it was written)
// loses that line before the next row; a last line without its line end that is anything else is
// kept, and the next row begins on a line of its own. A file that cannot be read as rows
// (JournalFileContents::Readable) is never shortened or written to: it is renamed
// "payments-Hall-2026-12.unreadable-1.csv" and the month goes on in a new file.
#pragma once

#include "journal/durable_append.h"
#include "journal/journal_names.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace cassivo {

class JournalWriter {
public:
    using Notice = std::function<void(const std::wstring&)>;

    static constexpr std::size_t kMaxHeldRows = 10000;

    // The folder is created when a row is written and it is missing; the folder that holds it is
    // never created. An empty folder is one that cannot be found: rows are held. Pending files
    // left by an earlier run are moved by the next Retry that can.
    JournalWriter(JournalFiles files, Notice notice, DurableAppend append = AppendDurably);

    // Writes the row (one CSV record) for the month: true when it is on the device, in the month's
    // file or in its pending file.
    bool Write(const std::string& month, std::string row);
    // Moves pending rows and writes the rows held in memory, month by month; true when nothing
    // waits any more.
    bool Retry();
    // Retries once more as the program ends, and tells of rows that then are in memory only.
    void Finish();
    std::size_t HeldRows() const;
    // Every row is in its month's file: none waits in a pending file or in memory.
    bool Whole() const { return told == Place::MonthFile; }
    const std::filesystem::path& Folder() const { return files.folder; }

private:
    enum class Place { MonthFile, PendingFile, Memory };
    struct Held {
        std::string rows; // the rows' records, oldest first
        std::size_t count = 0;
    };
    // What is known of a file that ends with a whole record: what goes before the next rows (a
    // line end after a last line without one), and its size and time of writing then, which
    // tell whether another program has written it since.
    struct Prepared {
        std::string before;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
    };
    Place Flush(const std::string& month);
    bool MovePending(const std::string& month);
    bool Append(const std::filesystem::path& file, const std::string& rows);
    bool PrepareFile(const std::filesystem::path& file, std::string& before);
    bool StillPrepared(const std::filesystem::path& file);
    bool SetAside(const std::filesystem::path& file);
    void Tell(Place place, const std::string& month);

    JournalFiles files;
    Notice notice;
    DurableAppend append;
    std::map<std::string, Held> held; // by month
    std::set<std::string> pending;    // months whose pending file may hold rows
    std::map<std::filesystem::path, Prepared> prepared;
    Place told = Place::MonthFile; // the farthest place rows went since the journal was last whole
    bool droppedTold = false;
};

} // namespace cassivo
