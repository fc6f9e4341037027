#include "alerts/alert_formats.h"

#include "alerts/utf16_cut.h"
#include "platform/text.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <utility>

namespace cassivo {

namespace {

using nlohmann::json;

constexpr char kJsonType[] = "application/json; charset=utf-8";

HttpMessage JsonMessage(std::wstring path, const json& body) {
    return {std::move(path), kJsonType, {}, body.dump(-1, ' ', false, json::error_handler_t::replace)};
}

json GenericBody(const AlertContent& content) {
    return {{"text", WideToUtf8(content.text)},       {"content", WideToUtf8(content.text)},
            {"booth", WideToUtf8(content.booth)},     {"event", content.event},
            {"state", AlertStateName(content.state)}, {"time", WideToUtf8(content.since)}};
}

json TeamsBody(const AlertContent& content) {
    json facts = json::array({{{"title", "Booth"}, {"value", WideToUtf8(content.booth)}},
                              {{"title", "Event"}, {"value", content.event}},
                              {{"title", "Since"}, {"value", WideToUtf8(content.since)}}});
    json card = {
        {"$schema", "http://adaptivecards.io/schemas/adaptive-card.json"},
        {"type", "AdaptiveCard"},
        {"version", "1.4"},
        {"body", json::array({{{"type", "TextBlock"}, {"text", WideToUtf8(content.text)}, {"wrap", true}},
                              {{"type", "FactSet"}, {"facts", facts}}})}};
    return {{"type", "message"},
            {"attachments",
             json::array({{{"contentType", "application/vnd.microsoft.card.adaptive"}, {"content", card}}})}};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// The value of the query's parameter name, percent-decoded; none when the query has none.
std::optional<std::string> QueryValue(std::string_view path, std::string_view name) {
    std::size_t query = path.find('?');
    while (query != std::string_view::npos) {
        std::size_t start = query + 1;
        std::size_t end = path.find('&', start);
        std::string_view parameter = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (parameter.size() > name.size() && parameter.starts_with(name) && parameter[name.size()] == '=')
            return PercentDecoded(parameter.substr(name.size() + 1));
        query = end;
    }
    return std::nullopt;
}

HttpMessage TelegramMessage(const NotificationAddress& address, const AlertContent& content) {
    std::string path = WideToUtf8(address.path);
    json body = {{"text", CutToUtf16Units(WideToUtf8(content.text), kTelegramTextLimit)}};
    if (std::optional<std::string> chat = QueryValue(path, "chat_id"))
        body["chat_id"] = *chat;
    return JsonMessage(address.path.substr(0, address.path.find(L'?')), body);
}

std::string Base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::size_t left = bytes.size() - i;
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1)
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2)
            value |= static_cast<unsigned char>(bytes[i + 2]);
        encoded += kAlphabet[(value >> 18) & 63];
        encoded += kAlphabet[(value >> 12) & 63];
        encoded += left > 1 ? kAlphabet[(value >> 6) & 63] : '=';
        encoded += left > 2 ? kAlphabet[value & 63] : '=';
    }
    return encoded;
}

// A header value as printable ASCII: as it is, or RFC 2047 encoded-words of its UTF-8 ("=?UTF-8?B?
// ...?="), each at most 75 characters and holding whole characters, separated by spaces (which the
// reader drops between encoded-words).
std::string HeaderValue(const std::string& text) {
    bool plain = true;
    for (char c : text)
        plain = plain && c >= 0x20 && c <= 0x7E;
    if (plain)
        return text;
    constexpr std::size_t kWordBytes = 45; // 60 characters of base64
    std::string value;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size()) {
            std::size_t next = end + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                ++next;
            if (next - at > kWordBytes && end > at)
                break;
            end = next;
        }
        if (!value.empty())
            value += ' ';
        value.append("=?UTF-8?B?").append(Base64(text.substr(at, end - at))).append("?=");
        at = end;
    }
    return value;
}

HttpMessage NtfyMessage(const NotificationAddress& address, const AlertContent& content) {
    const bool raised = content.state == AlertState::Raised;
    const char* tag = raised ? "warning" : content.state == AlertState::Over ? "white_check_mark" : "bell";
    return {address.path,
            "text/plain; charset=utf-8",
            {{"Title", HeaderValue(WideToUtf8(content.booth) + " - " + content.event)},
             {"Priority", raised ? "high" : "default"},
             {"Tags", tag}},
            WideToUtf8(content.text)};
}

} // namespace

HttpMessage AlertMessageFor(AlertService service, const NotificationAddress& address,
                            const AlertContent& content) {
    switch (ServiceOf(address, service)) {
    case AlertService::Slack:
    case AlertService::GoogleChat:
        return JsonMessage(address.path, {{"text", WideToUtf8(content.text)}});
    case AlertService::Discord:
        return JsonMessage(address.path,
                           {{"content", CutToUtf16Units(WideToUtf8(content.text), kDiscordTextLimit)}});
    case AlertService::Teams:
        return JsonMessage(address.path, TeamsBody(content));
    case AlertService::Telegram:
        return TelegramMessage(address, content);
    case AlertService::Ntfy:
        return NtfyMessage(address, content);
    case AlertService::Automatic:
    case AlertService::Generic:
        break;
    }
    return JsonMessage(address.path, GenericBody(content));
}

} // namespace cassivo
