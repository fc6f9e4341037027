#include "alerts/notification_address.h"

#include <algorithm>
#include <cwctype>

namespace cassivo {

namespace {

// Works character by character and keeps the length, so a position in the copy is the same
// position in the original text.
std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

bool IsThisComputer(const std::wstring& host) {
    return host == L"localhost" || host == L"127.0.0.1" || host == L"::1";
}

bool HostCharacter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' || c == L':';
}

} // namespace

ParsedAddress ParseNotificationAddress(const std::wstring& text, const std::wstring& what) {
    const std::wstring named = L"The " + what;
    ParsedAddress parsed;
    std::wstring lower = Lower(text);
    NotificationAddress address;
    std::size_t rest = 0;
    if (lower.starts_with(L"https://")) {
        rest = 8;
    } else if (lower.starts_with(L"http://")) {
        address.secure = false;
        address.port = 80;
        rest = 7;
    } else {
        parsed.problem = named + L" must begin with https://";
        return parsed;
    }
    if (std::any_of(text.begin(), text.end(), [](wchar_t c) { return c <= L' ' || c == 0x7F; })) {
        parsed.problem = named + L" must not contain spaces or control characters";
        return parsed;
    }
    std::size_t pathStart = std::min(text.find_first_of(L"/?#", rest), text.size());
    std::wstring authority = lower.substr(rest, pathStart - rest);
    if (authority.find(L'@') != std::wstring::npos) {
        parsed.problem = named + L" must not contain a user name or password before the host";
        return parsed;
    }
    std::wstring host = authority;
    if (authority.starts_with(L"[")) { // an IPv6 address
        std::size_t close = authority.find(L']');
        if (close == std::wstring::npos) {
            parsed.problem = named + L" has no valid host";
            return parsed;
        }
        host = authority.substr(1, close - 1);
        authority = authority.substr(close + 1);
    } else {
        std::size_t colon = authority.find(L':');
        host = authority.substr(0, colon);
        authority = colon == std::wstring::npos ? std::wstring() : authority.substr(colon);
    }
    if (!authority.empty()) {
        std::wstring digits = authority.substr(1);
        if (authority[0] != L':' || digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }) ||
            std::stoi(digits) < 1 || std::stoi(digits) > 65535) {
            parsed.problem = named + L" has no valid port";
            return parsed;
        }
        address.port = std::stoi(digits);
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), HostCharacter)) {
        parsed.problem = named + L" has no valid host";
        return parsed;
    }
    if (!address.secure && !IsThisComputer(host)) {
        parsed.problem = named + L" must begin with https:// (http:// only for this computer "
                                 L"itself)";
        return parsed;
    }
    address.host = host;
    std::wstring path = text.substr(pathStart);
    path = path.substr(0, path.find(L'#'));
    address.path = path.empty() || path[0] != L'/' ? L"/" + path : path;
    parsed.address = address;
    return parsed;
}

std::wstring MaskedNotificationAddress(const std::wstring& text) {
    if (text.empty())
        return {};
    ParsedAddress parsed = ParseNotificationAddress(text);
    if (!parsed.address)
        return L"(not a valid address)";
    const NotificationAddress& address = *parsed.address;
    // The parser took the brackets off an IPv6 host, so they are put back here. The port is left
    // out along with the path.
    std::wstring host =
        address.host.find(L':') != std::wstring::npos ? L"[" + address.host + L"]" : address.host;
    return (address.secure ? L"https://" : L"http://") + host + L"/…";
}

} // namespace cassivo
