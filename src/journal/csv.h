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

// Calls visit with the fields of each record that ends with a line break, oldest first; the
// fields' storage is used again for the next record. Returns the bytes up to and including the last
// record's line break. The rules are those of ParseCsvRecords.
std::size_t ForEachCsvRecord(std::string_view text,
                             const std::function<void(const std::vector<std::string>&)>& visit);

// Splits text into records. A line break inside quotes belongs to the field; a record ends at an
// unquoted LF (with or without CR before it). Text after the last such line break is not a record.
CsvRecords ParseCsvRecords(std::string_view text);

} // namespace cassivo
