#include "journal/journal_file.h"

#include "journal/csv.h"
#include "platform/debug_output.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

namespace cassivo {

namespace {

constexpr std::string_view kPrefix = "payments-";
constexpr std::string_view kSuffix = ".csv";

// "2026-12": four digits, a dash, two digits.
bool IsMonthKey(std::string_view text) {
    if (text.size() != 7 || text[4] != '-')
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != 4 && (text[i] < '0' || text[i] > '9'))
            return false;
    return true;
}

} // namespace

JournalFileContents ScanJournal(std::string_view bytes, const std::function<void(const JournalRow&)>& visit) {
    std::size_t start = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    JournalRow row;
    std::size_t complete = ForEachCsvRecord(bytes.substr(start), [&](const std::vector<std::string>& fields) {
        if (ReadJournalRow(fields, row))
            visit(row);
    });
    JournalFileContents contents;
    contents.completeLength = start + complete;
    contents.tornTail = start + complete < bytes.size();
    return contents;
}

JournalFileContents ParseJournal(std::string_view bytes) {
    std::vector<JournalRow> rows;
    JournalFileContents contents = ScanJournal(bytes, [&](const JournalRow& row) { rows.push_back(row); });
    contents.rows = std::move(rows);
    return contents;
}

namespace {

bool ReadBytes(const std::filesystem::path& file, std::string& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    std::uintmax_t size = std::filesystem::file_size(file, error);
    std::ifstream stream(file, std::ios::binary);
    if (error || !stream)
        return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(stream.gcount())); // the file may have become shorter
    return !stream.bad();
}

} // namespace

bool ScanJournalFile(const std::filesystem::path& file, const std::function<void(const JournalRow&)>& visit,
                     JournalFileContents* ends) {
    std::string bytes;
    if (!ReadBytes(file, bytes))
        return false;
    JournalFileContents scanned = ScanJournal(bytes, visit);
    if (ends)
        *ends = scanned;
    return true;
}

bool ReadJournalFile(const std::filesystem::path& file, JournalFileContents& contents) {
    std::string bytes;
    if (!ReadBytes(file, bytes))
        return false;
    contents = ParseJournal(bytes);
    return true;
}

std::filesystem::path JournalFolder() {
    std::wstring documents;
    if (!FindDocumentsFolder(documents))
        return {};
    return std::filesystem::path(documents) / L"Cassivo";
}

std::filesystem::path JournalFilePath(const std::filesystem::path& folder, const std::string& month) {
    return folder / (std::string(kPrefix) + month + std::string(kSuffix));
}

std::vector<std::string> JournalMonths(const std::filesystem::path& folder, bool* readable) {
    std::vector<std::string> months;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::wstring wide = entry->path().filename().wstring();
        if (std::any_of(wide.begin(), wide.end(), [](wchar_t c) { return c > 0x7F; }))
            continue;
        std::string name(wide.begin(), wide.end());
        if (name.size() == kPrefix.size() + 7 + kSuffix.size() && name.starts_with(kPrefix) &&
            name.ends_with(kSuffix) && IsMonthKey(std::string_view(name).substr(kPrefix.size(), 7)))
            months.push_back(name.substr(kPrefix.size(), 7));
    }
    if (readable) {
        // A folder that is there is readable when it could be listed; a missing one when the
        // folder that holds it is there.
        std::error_code probe;
        bool there = std::filesystem::exists(folder, probe);
        *readable = !folder.empty() && !probe &&
                    (there ? !error : std::filesystem::is_directory(folder.parent_path(), probe));
    }
    std::sort(months.begin(), months.end());
    return months;
}

} // namespace cassivo
