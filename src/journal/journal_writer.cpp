#include "journal/journal_writer.h"

#include "journal/durable_append.h"
#include "journal/journal_file.h"
#include "journal/journal_row.h"

#include <system_error>
#include <utility>

namespace cassivo {

JournalWriter::JournalWriter(JournalFiles files, Notice notice, DurableAppend append)
    : files(std::move(files)), notice(std::move(notice)), append(append) {
    if (!this->files.folder.empty())
        for (const std::string& month : PendingMonths(this->files))
            pending.insert(month);
}

std::size_t JournalWriter::HeldRows() const {
    std::size_t count = 0;
    for (const auto& [month, rows] : held)
        count += rows.count;
    return count;
}

bool JournalWriter::Write(const std::string& month, std::string row) {
    Held& rows = held[month];
    std::size_t length = rows.rows.size();
    rows.rows += row;
    ++rows.count;
    Place place = Flush(month);
    if (place == Place::Memory && HeldRows() > kMaxHeldRows) {
        rows.rows.resize(length);
        --rows.count;
        if (!droppedTold)
            notice(L"Payment journal: " + std::to_wstring(kMaxHeldRows) +
                   L" rows are kept in memory already, further payments are not recorded");
        droppedTold = true;
    }
    Tell(place, month);
    return place != Place::Memory;
}

void JournalWriter::Finish() {
    Retry();
    if (!held.empty())
        notice(L"Payment journal: " + std::to_wstring(HeldRows()) +
               L" rows could not be written anywhere and are lost as Cassivo ends");
}

bool JournalWriter::Retry() {
    std::set<std::string> months = pending;
    for (const auto& [month, rows] : held)
        months.insert(month);
    for (const std::string& month : months)
        Tell(Flush(month), month);
    return pending.empty() && held.empty();
}

// Where the month's rows held in memory went (when there are none: whether its pending file is
// still waiting).
JournalWriter::Place JournalWriter::Flush(const std::string& month) {
    bool monthWritable = !pending.contains(month) || MovePending(month);
    auto found = held.find(month);
    std::string rows = found == held.end() ? std::string() : found->second.rows;
    Place place = Place::Memory;
    if (rows.empty())
        place = monthWritable ? Place::MonthFile : Place::PendingFile;
    else if (monthWritable && Append(JournalFilePath(files, month), rows))
        place = Place::MonthFile;
    else if (Append(PendingFilePath(files, month), rows))
        place = Place::PendingFile;
    // A pending file made but not written to (the disk full) is removed by the next move.
    std::error_code error;
    if (place == Place::PendingFile || std::filesystem::exists(PendingFilePath(files, month), error))
        pending.insert(month);
    if (place != Place::Memory && found != held.end())
        held.erase(found);
    return place;
}

// Appends the pending file's rows to the month's file in one write, then removes the pending
// file. A move cut short leaves the pending file with rows that the month's file already ends
// with: PendingRows leaves those out, so that none is written twice. Until the pending file is
// gone no row goes to the month's file, or its end would no longer tell what was moved.
bool JournalWriter::MovePending(const std::string& month) {
    std::filesystem::path file = JournalFilePath(files, month);
    std::filesystem::path pendingFile = PendingFilePath(files, month);
    std::error_code error;
    std::string pendingBytes;
    std::string monthBytes;
    if (!ReadFileBytes(pendingFile, pendingBytes)) {
        bool gone = !std::filesystem::exists(pendingFile, error) && !error;
        if (gone)
            pending.erase(month);
        return gone;
    }
    // The month's file made ready (a torn row cut, an unreadable file set aside) and read.
    if (!Append(file, "") || (std::filesystem::exists(file, error) && !ReadFileBytes(file, monthBytes)))
        return false;
    std::string rows;
    for (const std::string& row : PendingRows(pendingBytes, monthBytes))
        rows += row;
    if ((!rows.empty() && !Append(file, rows)) || !std::filesystem::remove(pendingFile, error))
        return false;
    prepared.erase(pendingFile);
    pending.erase(month);
    return true;
}

bool JournalWriter::Append(const std::filesystem::path& file, const std::string& rows) {
    // The folder is made again when it has been removed, but never the folder it is in.
    std::error_code error;
    if (files.folder.empty())
        return false;
    std::filesystem::create_directory(files.folder, error);
    if (error)
        return false;
    if (!StillPrepared(file)) {
        std::string before;
        if (!PrepareFile(file, before))
            return false;
        prepared[file].before = before;
    }
    Prepared& known = prepared[file];
    if (!rows.empty() && !append(file, JournalFileStart(), known.before + rows)) {
        // The file is back to its length; it is looked at again before the next try.
        prepared.erase(file);
        return false;
    }
    if (!rows.empty())
        known.before.clear();
    known.size = std::filesystem::file_size(file, error);
    if (!error)
        known.written = std::filesystem::last_write_time(file, error);
    if (error)
        prepared.erase(file);
    return true;
}

// Whether the file is as the last append (or look) of this run left it: another program may have
// saved it since (a spreadsheet program, an editor), or removed it.
bool JournalWriter::StillPrepared(const std::filesystem::path& file) {
    auto known = prepared.find(file);
    if (known == prepared.end())
        return false;
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(file, error);
    bool same = !error && size == known->second.size;
    if (same)
        same = std::filesystem::last_write_time(file, error) == known->second.written && !error;
    if (!same)
        prepared.erase(known);
    return same;
}

// A file whose last line is a row of ours cut short (the power failed, or a write of ours failed
// half way) loses that line; after a last line without its line end that is kept, before is the
// line end that the next rows need. A file that cannot be read as rows is set aside.
bool JournalWriter::PrepareFile(const std::filesystem::path& file, std::string& before) {
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return !error;
    std::string bytes;
    if (!ReadFileBytes(file, bytes))
        return false;
    JournalFileContents contents = ScanJournal(bytes, [](const JournalRow&) {});
    if (!contents.Readable())
        return SetAside(file);
    if (contents.tail == JournalTail::Unended) {
        before = "\r\n";
        return true;
    }
    // A file that holds no more than the mark is begun again, header and all.
    bool empty = contents.completeLength <= kByteOrderMark.size();
    if (contents.tail != JournalTail::Torn && !empty)
        return true;
    std::filesystem::resize_file(file, empty ? 0 : contents.completeLength, error);
    return !error;
}

// Renames the file, as it is, to the first free "...unreadable-<n>.csv"; the rows go on in a new
// file of the same name.
bool JournalWriter::SetAside(const std::filesystem::path& file) {
    std::error_code error;
    for (int n = 1;; ++n) {
        std::filesystem::path aside = UnreadableFilePath(file, n);
        if (std::filesystem::exists(aside, error) || error) {
            if (error)
                return false;
            continue;
        }
        std::filesystem::rename(file, aside, error);
        if (error)
            return false;
        notice(L"Payment journal " + file.wstring() + L" cannot be read as rows: it is kept as it was, as " +
               aside.filename().wstring() + L", and payments go on in a new " + file.filename().wstring());
        return true;
    }
}

void JournalWriter::Tell(Place place, const std::string& month) {
    if (place > told) {
        std::wstring file = JournalFilePath(files, month).wstring();
        if (place == Place::PendingFile)
            notice(L"Payment journal " + file + L" cannot be written, payments are kept in " +
                   PendingFilePath(files, month).filename().wstring() + L" until it can");
        else
            notice(L"Payment journal " + file +
                   L" cannot be written, nor its pending file: payments are kept "
                   L"in memory until one can");
        told = place;
    }
    if (told != Place::MonthFile && pending.empty() && held.empty()) {
        notice(L"Payment journal written again, no payment lost");
        told = Place::MonthFile;
        droppedTold = false;
    }
}

} // namespace cassivo
