// A message as it is posted to a notification address, and what came of posting it. The address
// gives the scheme, host and port; the message the path it goes to (the address's own, or the part
// of it the service wants), its content type, the headers the service reads and the body.
#pragma once

#include "alerts/notification_address.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cassivo {

struct HttpMessage {
    std::wstring path; // beginning with "/", with its query
    std::string contentType;
    // Beyond the content type; names and values printable ASCII.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // "POST" for a message; "GET" for a call that carries none (the heartbeat), sent without a
    // content type or body.
    std::string method = "POST";

    bool operator==(const HttpMessage&) const = default;
};

struct PostOutcome {
    bool delivered = false;
    std::wstring problem; // in words, when not delivered; names the host, never the rest of the address
};

// Posts the message to the address's host, waiting a bounded time.
using HttpPost = std::function<PostOutcome(const NotificationAddress& address, const HttpMessage& message)>;

} // namespace cassivo
