#include "journal/journal_writer.h"

#include "journal/durable_append.h"
#include "journal/journal_file.h"
#include "journal/journal_row.h"

#include <system_error>
#include <utility>

namespace cassivo {

JournalWriter::JournalWriter(std::filesystem::path folder, Notice notice)
    : folder(std::move(folder)), notice(std::move(notice)) {}

bool JournalWriter::Write(const std::string& month, std::string row) {
    held.push_back({month, std::move(row)});
    return Retry();
}

bool JournalWriter::Retry() {
    while (!held.empty()) {
        // The held rows of one month go out in one write.
        std::string month = held.front().month;
        std::string rows;
        std::size_t count = 0;
        for (; count < held.size() && held[count].month == month; ++count)
            rows += held[count].row;
        if (!Append(month, rows)) {
            if (!failing)
                notice(L"Payment journal " + JournalFilePath(folder, month).wstring() +
                       L" cannot be written, payments are kept in memory until it can");
            failing = true;
            return false;
        }
        held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(count));
    }
    if (failing)
        notice(L"Payment journal written again, no payment lost");
    failing = false;
    return true;
}

bool JournalWriter::Append(const std::string& month, const std::string& rows) {
    std::filesystem::path file = JournalFilePath(folder, month);
    // The folder is made again when it has been removed, but never the folder it is in.
    std::error_code error;
    if (folder.empty())
        return false;
    std::filesystem::create_directory(folder, error);
    if (error || (!preparedMonths.contains(month) && !PrepareFile(file)))
        return false;

    std::uintmax_t size = std::filesystem::file_size(file, error);
    bool fresh = error || size == 0;
    if (!AppendDurably(file, fresh ? JournalFileStart() + rows : rows)) {
        // Part of the rows may have reached the file (the disk ran full): it goes back to its
        // length, so that no row is there twice when they are written again, and is looked at
        // again before the next try.
        std::uintmax_t start = fresh ? 0 : size;
        std::uintmax_t left = std::filesystem::file_size(file, error);
        if (!error && left > start)
            std::filesystem::resize_file(file, start, error);
        preparedMonths.erase(month);
        return false;
    }
    preparedMonths.insert(month);
    return true;
}

// A file whose last record was cut short (the power failed, or a write of ours failed half way)
// loses that part, so that the next row begins on a line of its own.
bool JournalWriter::PrepareFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return !error;
    JournalFileContents contents;
    if (!ScanJournalFile(
            file, [](const JournalRow&) {}, &contents))
        return false;
    // A file that holds no more than the mark is begun again, header and all.
    bool empty = contents.completeLength <= kByteOrderMark.size();
    if (!contents.tornTail && !empty)
        return true;
    std::filesystem::resize_file(file, empty ? 0 : contents.completeLength, error);
    return !error;
}

} // namespace cassivo
