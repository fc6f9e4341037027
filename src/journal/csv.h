// Comma-separated values as RFC 4180 has them: fields quoted when they hold a comma, a quote or a
// line break, quotes inside doubled, records ended by CR LF.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cassivo {

// The record's fields, each quoted when it has to be, joined by commas and ended by CR LF.
std::string FormatCsvRecord(const std::vector<std::string>& fields);

struct CsvRecords {
    std::vector<std::vector<std::string>> records; // the records that end with a line break
    std::size_t completeLength = 0; // the bytes up to and including the last record's line break
    bool tornTail = false;          // text follows the last line break: a record cut short
};

// The fields of a record and the record's text, line break included.
using CsvVisit = std::function<void(const std::vector<std::string>&, std::string_view)>;

struct CsvEnd {
    std::size_t completeLength = 0;      // the bytes up to and including the last record's line break
    std::vector<std::string> tailFields; // the fields of the text after it, when there is any
    bool inQuotes = false;               // that text ends inside a quoted field
};

// Calls visit with each record that ends with a line break, oldest first; the fields' storage is
// used again for the next record. The rules are those of ParseCsvRecords.
CsvEnd ForEachCsvRecord(std::string_view text, const CsvVisit& visit);

// Splits text into records. A quote opens a quoted field only as the field's first character;
// anywhere else it is a character of the field, as spreadsheet programs read it. A line break
// inside quotes belongs to the field; a record ends at an unquoted LF (with or without CR before
// it). Text after the last such line break is not a record.
CsvRecords ParseCsvRecords(std::string_view text);

} // namespace cassivo
