// The address alerts are posted to: an https:// URL, as a chat or push service gives it for
// incoming messages. Its path often is the secret that lets anyone post to the channel, so only
// the host is ever written to a log or shown once the address is saved. Plain http:// is taken
// only for this computer itself (a relay on the booth PC, the tests' receiver): anything else
// would send the secret over the network in the clear.
#pragma once

#include <optional>
#include <string>

namespace cassivo {

struct NotificationAddress {
    bool secure = true; // https
    std::wstring host;
    int port = 443;
    std::wstring path; // with its query, beginning with "/"

    bool operator==(const NotificationAddress&) const = default;
};

// The address, or why it cannot be one (in words, for the settings dialog).
struct ParsedAddress {
    std::optional<NotificationAddress> address;
    std::wstring problem;
};
// what: the address's name in the problem ("notification address", "heartbeat address").
ParsedAddress ParseNotificationAddress(const std::wstring& text,
                                       const std::wstring& what = L"notification address");

// The address as it may be shown once saved: the scheme and host, the rest masked.
std::wstring MaskedNotificationAddress(const std::wstring& text);

} // namespace cassivo
