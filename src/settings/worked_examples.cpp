#include "settings/worked_examples.h"

#include "platform/text.h"
#include "settings/worked_examples_page.h"

#include <cctype>
#include <optional>
#include <regex>

namespace cassivo {

namespace {

// The text between open (an element's start, such as "<td") and its end tag, from position at;
// npos for the start once there is none.
struct Element {
    std::size_t start = std::string_view::npos;
    std::size_t contentStart = 0;
    std::size_t end = 0; // after the end tag
    std::string_view tag;
    std::string_view content;
};

Element NextElement(std::string_view page, std::string_view name, std::size_t at) {
    Element element;
    std::string open(1, '<');
    open.append(name);
    std::string close = "</";
    close.append(name).append(1, '>');
    for (std::size_t found = page.find(open, at); found != std::string_view::npos;
         found = page.find(open, found + 1)) {
        char after = found + open.size() < page.size() ? page[found + open.size()] : '\0';
        if (after != '>' && after != ' ')
            continue; // "<tr" is not "<track"
        std::size_t tagEnd = page.find('>', found);
        std::size_t closeAt = tagEnd == std::string_view::npos ? tagEnd : page.find(close, tagEnd);
        if (closeAt == std::string_view::npos)
            return element;
        element.start = found;
        element.tag = page.substr(found, tagEnd + 1 - found);
        element.contentStart = tagEnd + 1;
        element.content = page.substr(tagEnd + 1, closeAt - tagEnd - 1);
        element.end = closeAt + close.size();
        return element;
    }
    return element;
}

// The value of id="..." in a start tag; empty when it has none.
std::string IdOf(std::string_view tag) {
    std::size_t at = tag.find(" id=\"");
    if (at == std::string_view::npos)
        return {};
    at += 5;
    std::size_t end = tag.find('"', at);
    return end == std::string_view::npos ? std::string() : std::string(tag.substr(at, end - at));
}

// A cell as the reader sees it: tags left out, the entities a page uses put back, white space
// run together.
std::wstring CellText(std::string_view html) {
    std::string text;
    bool inTag = false;
    for (std::size_t i = 0; i < html.size(); ++i) {
        char c = html[i];
        if (inTag) {
            inTag = c != '>';
            continue;
        }
        if (c == '<') {
            inTag = true;
            continue;
        }
        if (c == '&') {
            static const struct {
                std::string_view entity;
                char character;
            } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&nbsp;", ' '}};
            bool replaced = false;
            for (const auto& [entity, character] : kEntities) {
                if (html.substr(i, entity.size()) == entity) {
                    text += character;
                    i += entity.size() - 1;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!text.empty() && text.back() != ' ')
                text += ' ';
            continue;
        }
        text += c;
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return Utf8ToWide(text);
}

// Applies one phrase of the last column; false when it is none of the phrases.
bool ApplyPhrase(const std::wstring& phrase, CPhotoBoothAction& action) {
    static const std::wregex kAmount(L"amount ([0-9]{1,9}), product ([0-9]{1,9})");
    static const std::wstring kCommand = L"command ";
    std::wsmatch match;
    if (phrase == L"Enable reader")
        action.enable = true;
    else if (phrase == L"Disable reader")
        action.enable = false;
    else if (phrase == L"Cancel transaction")
        action.cancel = true;
    else if (phrase == L"Trigger when transaction fails")
        action.triggerWhenTransactionFails = true;
    else if (phrase == L"Use regular expression")
        action.isRegEx = true;
    else if (std::regex_match(phrase, match, kAmount)) {
        action.amount = std::stoi(match[1].str());
        action.product = std::stoi(match[2].str());
    } else if (phrase.size() > kCommand.size() && phrase.starts_with(kCommand))
        action.command = phrase.substr(kCommand.size());
    else
        return false;
    return true;
}

// One row's action; the problem in words when the row is none.
std::optional<CPhotoBoothAction> ReadRow(const std::vector<std::wstring>& cells, std::wstring& problem) {
    if (cells.size() != 4) {
        problem = L"a row has " + std::to_wstring(cells.size()) + L" cells, not 4";
        return std::nullopt;
    }
    CPhotoBoothAction action;
    action.name = cells[0];
    action.pattern = cells[2];
    constexpr auto kNone = static_cast<ReaderState>(-2);
    action.state = ParseReaderState(cells[1], kNone);
    if (action.name.empty() || action.pattern.empty() || action.state == kNone) {
        problem = L"row '" + action.name + L"': a name, a reader state and a pattern are needed";
        return std::nullopt;
    }
    std::wstring rest = cells[3];
    for (std::size_t begin = 0; begin <= rest.size();) {
        std::size_t end = rest.find(L';', begin);
        if (end == std::wstring::npos)
            end = rest.size();
        std::wstring phrase = Trimmed(rest.substr(begin, end - begin));
        if (!phrase.empty() && !ApplyPhrase(phrase, action)) {
            problem = L"row '" + action.name + L"': '" + phrase + L"' is not understood";
            return std::nullopt;
        }
        begin = end + 1;
    }
    action.Normalize();
    return action;
}

} // namespace

WorkedExamples ParseWorkedExamples(std::string_view page) {
    WorkedExamples read;
    for (Element table = NextElement(page, "table", 0); table.start != std::string_view::npos;
         table = NextElement(page, "table", table.end)) {
        WorkedExample example;
        example.id = IdOf(table.tag);
        if (example.id.empty())
            continue;
        bool readable = true;
        for (Element row = NextElement(table.content, "tr", 0); row.start != std::string_view::npos;
             row = NextElement(table.content, "tr", row.end)) {
            std::vector<std::wstring> cells;
            for (Element cell = NextElement(row.content, "td", 0); cell.start != std::string_view::npos;
                 cell = NextElement(row.content, "td", cell.end))
                cells.push_back(CellText(cell.content));
            if (cells.empty())
                continue; // the heading
            std::wstring problem;
            if (std::optional<CPhotoBoothAction> action = ReadRow(cells, problem)) {
                example.actions.push_back(std::move(*action));
            } else {
                read.problems.push_back(Utf8ToWide(example.id) + L", " + problem);
                readable = false;
            }
        }
        if (readable && !example.actions.empty())
            read.examples.push_back(std::move(example));
    }
    return read;
}

const WorkedExamples& HelpWorkedExamples() {
    static const WorkedExamples examples = ParseWorkedExamples(kWorkedExamplesPage);
    return examples;
}

} // namespace cassivo
