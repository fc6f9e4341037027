#include "journal/journal_file.h"

#include "journal/csv.h"
#include "platform/debug_output.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

namespace cassivo {

namespace {

std::string_view HeaderLine() {
    static const std::string start = JournalFileStart();
    return std::string_view(start).substr(kByteOrderMark.size());
}

// Whether value is a column's text as this program writes it (complete) or the start of one.
bool FitsColumn(std::size_t column, std::string_view value, bool complete) {
    auto only = [&](std::string_view allowed) {
        return value.find_first_not_of(allowed) == std::string_view::npos && !(complete && value.empty());
    };
    switch (column) {
    case 0: {
        constexpr std::string_view kShape = "0000-00-00 00:00:00 +00:00";
        if (value.size() > kShape.size() || (complete && value.size() != kShape.size()))
            return false;
        for (std::size_t i = 0; i < value.size(); ++i) {
            char c = value[i];
            bool fits = kShape[i] == '0'   ? c >= '0' && c <= '9'
                        : kShape[i] == '+' ? c == '+' || c == '-'
                                           : c == kShape[i];
            if (!fits)
                return false;
        }
        return true;
    }
    case 1:
    case 5:
        return only("0123456789");
    case 2:
        for (int kind = 0; kind <= static_cast<int>(PaymentEventKind::LostWithAdapter); ++kind) {
            std::string name = PaymentEventName(static_cast<PaymentEventKind>(kind));
            if (complete ? name == value : name.starts_with(value))
                return true;
        }
        return false;
    case 3:
        return only("-0123456789");
    case 4:
        return only("-0123456789.");
    default: // the connection mode, the photo booth status and the port: any text
        return column < JournalColumns().size();
    }
}

// Text after the last line break that a write of ours, cut short, leaves: the start of the header,
// or the start of a row whose columns so far are as this program writes them, all on one line.
bool IsTornWrite(std::string_view tail, const CsvEnd& end) {
    if (tail.find('\n') != std::string_view::npos)
        return false;
    if (HeaderLine().starts_with(tail))
        return true;
    const std::vector<std::string>& fields = end.tailFields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!FitsColumn(i, fields[i], i + 1 < fields.size()))
            return false;
    return true;
}

// The rows of a record that holds line breaks: the record itself when it is a row written exactly
// as this program writes rows (a status text of more lines); otherwise, when its lines, each read
// as a record of its own, hold rows, those (a quote typed at the start of a field paired with one
// rows later and made one record of them); otherwise the record, when it is a row.
void ReadRecordOfLines(std::string_view record, const std::vector<std::string>& fields, JournalRow& row,
                       const std::function<void(const JournalRow&)>& visit) {
    if (ReadJournalRow(fields, row) && FormatJournalRow(row) == record) {
        visit(row);
        return;
    }
    std::vector<JournalRow> rows;
    for (std::string_view rest = record; !rest.empty();) {
        std::size_t end = rest.find('\n');
        std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
        ForEachCsvRecord(rest.substr(0, length), [&](const std::vector<std::string>& line, std::string_view) {
            if (ReadJournalRow(line, row))
                rows.push_back(row);
        });
        rest.remove_prefix(length);
    }
    for (const JournalRow& lineRow : rows)
        visit(lineRow);
    if (rows.empty() && ReadJournalRow(fields, row))
        visit(row);
}

} // namespace

JournalFileContents ScanJournal(std::string_view bytes, const std::function<void(const JournalRow&)>& visit) {
    std::size_t start = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    std::string_view text = bytes.substr(start);
    JournalFileContents contents;
    JournalRow row;
    bool first = true;
    auto visitRecord = [&](const std::vector<std::string>& fields, std::string_view record) {
        if (first)
            contents.ours = fields == JournalColumns() || ReadJournalRow(fields, row);
        first = false;
        if (record.find('\n') + 1 < record.size())
            ReadRecordOfLines(record, fields, row, visit);
        else if (ReadJournalRow(fields, row))
            visit(row);
    };
    CsvEnd end = ForEachCsvRecord(text, visitRecord);
    contents.completeLength = start + end.completeLength;
    std::string_view tail = text.substr(end.completeLength);
    if (tail.empty())
        return contents;
    // A last line that reads as a whole row is kept, even when it might be one cut in its last
    // column: never lose a row that may be genuine.
    bool rowLike = !end.inQuotes && tail.back() != '\r' && ReadJournalRow(end.tailFields, row);
    if (!rowLike && IsTornWrite(tail, end)) {
        contents.tail = JournalTail::Torn;
    } else if (end.inQuotes) {
        contents.tail = JournalTail::Unreadable;
        contents.ours = contents.ours && !first;
    } else {
        // Read as the record it becomes once the writer ends its line.
        contents.tail = JournalTail::Unended;
        ForEachCsvRecord(std::string(tail) + "\r\n", visitRecord);
    }
    return contents;
}

JournalFileContents ParseJournal(std::string_view bytes) {
    std::vector<JournalRow> rows;
    JournalFileContents contents = ScanJournal(bytes, [&](const JournalRow& row) { rows.push_back(row); });
    contents.rows = std::move(rows);
    return contents;
}

bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes) {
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

bool ScanJournalFile(const std::filesystem::path& file, const std::function<void(const JournalRow&)>& visit,
                     JournalFileContents* ends) {
    std::string bytes;
    if (!ReadFileBytes(file, bytes))
        return false;
    JournalFileContents scanned = ScanJournal(bytes, visit);
    if (ends)
        *ends = scanned;
    return true;
}

bool ReadJournalFile(const std::filesystem::path& file, JournalFileContents& contents) {
    std::string bytes;
    if (!ReadFileBytes(file, bytes))
        return false;
    contents = ParseJournal(bytes);
    return true;
}

std::vector<std::string> PendingRows(std::string_view pendingBytes, std::string_view monthBytes) {
    std::vector<std::string> rows;
    JournalRow row;
    std::size_t start = pendingBytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    ForEachCsvRecord(pendingBytes.substr(start),
                     [&](const std::vector<std::string>& fields, std::string_view record) {
                         if (ReadJournalRow(fields, row))
                             rows.emplace_back(record);
                     });
    // The move appends the pending rows in one write and then removes the pending file: the
    // month's text ending with the first of them, whole, is what a move cut short leaves (a row
    // it tore is cut off before the next move).
    JournalFileContents month = ScanJournal(monthBytes, [](const JournalRow&) {});
    if (month.tail == JournalTail::Torn)
        monthBytes = monthBytes.substr(0, month.completeLength);
    std::string all;
    for (const std::string& record : rows)
        all += record;
    std::size_t length = all.size();
    for (std::size_t moved = rows.size(); moved > 0; --moved) {
        if (monthBytes.ends_with(std::string_view(all).substr(0, length)))
            return {rows.begin() + static_cast<std::ptrdiff_t>(moved), rows.end()};
        length -= rows[moved - 1].size();
    }
    return rows;
}

bool ScanJournalMonth(const JournalFiles& files, const std::string& month,
                      const std::function<void(const JournalRow&)>& visit) {
    std::string monthBytes;
    std::string pendingBytes;
    bool monthRead = ReadFileBytes(JournalFilePath(files, month), monthBytes);
    bool pendingRead = ReadFileBytes(PendingFilePath(files, month), pendingBytes);
    if (monthRead)
        ScanJournal(monthBytes, visit);
    if (pendingRead)
        for (const std::string& record : PendingRows(pendingBytes, monthBytes))
            ScanJournal(record, visit);
    return monthRead || pendingRead;
}

} // namespace cassivo
