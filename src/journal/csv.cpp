/*
 * Turns fields into comma-separated text and splits such text back into fields. One scanner,
 * ForEachCsvRecord, does all the splitting: it copies runs of plain characters in one piece, stops
 * at those with a meaning and hands each ended record to a callback. ParseCsvRecords collects
 * these records, while text after the last line break is reported apart from them.
 */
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

// An empty list gives a bare CR LF, which reads back as one empty field.
std::string FormatCsvRecord(const std::vector<std::string>& fields) {
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += ',';
        record += QuotedIfNeeded(fields[i]);
    }
    return record + "\r\n";
}

CsvEnd ForEachCsvRecord(std::string_view text, const CsvVisit& visit) {
    std::vector<std::string> fields(1);
    std::size_t used = 1; // fields[0, used) belong to the record being read
    auto nextField = [&] {
        if (used < fields.size())
            fields[used].clear();
        else
            fields.emplace_back();
        ++used;
    };
    std::size_t completeLength = 0;
    bool quoted = false;
    bool fieldBegins = true; // nothing of the field read yet: a quote here opens a quoted field
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        // Taken anew on each pass, since nextField may move the vector's storage.
        std::string& field = fields[used - 1];
        if (quoted) {
            // Up to the next quote in one piece.
            std::size_t quote = text.find('"', i);
            if (quote == std::string_view::npos) {
                field.append(text.substr(i));
                i = text.size();
                break; // the field never closes
            }
            field.append(text.substr(i, quote - i));
            i = quote;
            // A doubled quote stands for one, so "a""b" gives a"b; any other quote ends the quoted
            // part.
            if (i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else
                quoted = false;
            continue;
        }
        // Up to the next character that means something outside quotes in one piece.
        std::size_t special = text.find_first_of(fieldBegins ? ",\"\r\n" : ",\r\n", i);
        if (special == std::string_view::npos) {
            field.append(text.substr(i));
            i = text.size();
            break;
        }
        field.append(text.substr(i, special - i));
        i = special;
        char c = text[i];
        fieldBegins = c == ',' || c == '\n';
        // In ab"c the text before the quote has just filled the field, so the quote is kept as a
        // character.
        if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == ',') {
            nextField();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            fieldBegins = true; // the CR of CR LF
        } else if (c == '\n') {
            // Drops fields left from a longer record: after one of three fields, a record of one
            // has used at 1 but the vector still at 3.
            fields.resize(used);
            visit(fields, text.substr(completeLength, i + 1 - completeLength));
            used = 0;
            nextField();
            completeLength = i + 1;
        } else {
            // A quote inside a field or a CR without LF lands here as plain text.
            field += c;
        }
    }
    CsvEnd end;
    end.completeLength = completeLength;
    end.inQuotes = quoted;
    if (completeLength < text.size()) {
        fields.resize(used);
        end.tailFields = std::move(fields);
    }
    return end;
}

CsvRecords ParseCsvRecords(std::string_view text) {
    CsvRecords parsed;
    CsvEnd end = ForEachCsvRecord(text, [&](const std::vector<std::string>& fields, std::string_view) {
        // Copied, because the scanner overwrites the fields with the next record.
        parsed.records.push_back(fields);
    });
    parsed.completeLength = end.completeLength;
    parsed.tornTail = end.completeLength < text.size();
    return parsed;
}

} // namespace cassivo
