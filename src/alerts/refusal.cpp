#include "alerts/refusal.h"

#include "alerts/utf16_cut.h"
#include "platform/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cwctype>
#include <vector>

namespace cassivo {

namespace {

using nlohmann::json;

// The service's words: the message of its JSON error, or the answer as it is.
std::string Said(std::string_view answer) {
    json parsed = json::parse(answer, nullptr, false);
    if (!parsed.is_object())
        return std::string(answer);
    auto text = [](const json& object, const char* name) -> const json* {
        auto found = object.find(name);
        return found != object.end() && found->is_string() ? &*found : nullptr;
    };
    auto error = parsed.find("error");
    if (error != parsed.end() && error->is_object())
        if (const json* message = text(*error, "message"))
            return *message;
    for (const char* name : {"error", "description", "message"})
        if (const json* found = text(parsed, name))
            return *found;
    return std::string(answer);
}

// The parts of the address's path and query that may be its secret: those of at least six
// characters that are not plain lower-case words (the service's own "webhooks", "api-version").
std::vector<std::wstring> SecretParts(const std::wstring& path) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = std::min(path.find_first_of(L"/?&=;", start), path.size());
        std::wstring part = path.substr(start, end - start);
        if (part.size() >= 6 && std::any_of(part.begin(), part.end(),
                                            [](wchar_t c) { return !(c >= L'a' && c <= L'z') && c != L'-'; }))
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

void Mask(std::wstring& text, const std::wstring& part) {
    for (std::size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
        text.replace(at, part.size(), L"…");
}

} // namespace

std::wstring RefusalProblem(const NotificationAddress& address, unsigned status, std::string_view answer) {
    std::wstring said = Utf8ToWide(Said(answer));
    for (wchar_t& c : said)
        if (std::iswcntrl(static_cast<wint_t>(c)) || (c >= 0x80 && c <= 0x9F))
            c = L' ';
    for (const std::wstring& part : SecretParts(address.path))
        Mask(said, part);
    said.erase(0, said.find_first_not_of(L' '));
    said.erase(said.find_last_not_of(L' ') + 1);
    std::string whole = WideToUtf8(said);
    std::string cut = CutToUtf16Units(whole, kRefusalTextLimit);
    std::wstring problem =
        L"the host " + address.host + L" refused the message (HTTP " + std::to_wstring(status);
    if (!cut.empty())
        problem += L": " + Utf8ToWide(cut) + (cut.size() < whole.size() ? L"..." : L"");
    return problem + L")";
}

} // namespace cassivo
