#include "journal/csv.h"

namespace cassivo {

namespace {

std::string QuotedIfNeeded(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

std::string FormatCsvRecord(const std::vector<std::string>& fields) {
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += ',';
        record += QuotedIfNeeded(fields[i]);
    }
    return record + "\r\n";
}

CsvRecords ParseCsvRecords(std::string_view text) {
    CsvRecords parsed;
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (quoted) {
            // Up to the next quote in one piece.
            std::size_t quote = text.find('"', i);
            if (quote == std::string_view::npos)
                break; // the field never closes: the record is cut short
            fields.back().append(text.substr(i, quote - i));
            i = quote;
            if (i + 1 < text.size() && text[i + 1] == '"')
                fields.back() += text[++i];
            else
                quoted = false;
            continue;
        }
        // Up to the next character that means something outside quotes in one piece.
        std::size_t special = text.find_first_of(",\"\r\n", i);
        if (special == std::string_view::npos)
            break; // no line break follows: the record is cut short
        fields.back().append(text.substr(i, special - i));
        i = special;
        char c = text[i];
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue; // the CR of CR LF
        } else if (c == '\n') {
            parsed.records.push_back(std::move(fields));
            fields.assign(1, std::string());
            parsed.completeLength = i + 1;
        } else {
            fields.back() += c;
        }
    }
    parsed.tornTail = parsed.completeLength < text.size();
    return parsed;
}

} // namespace cassivo
