// A service that refuses a message (an HTTP status other than 2xx) mostly says why in its answer,
// and that is what the operator needs to mend it: "the host chat.googleapis.com refused the message
// (HTTP 400: Invalid JSON payload received. Unknown name "content" ...)". The service's words are
// its error's message where the answer is JSON (Google's and Microsoft's "error.message", ntfy's
// "error", Telegram's "description", Discord's "message"), else its text; they are cut to
// kRefusalTextLimit characters, control characters become spaces and what is no UTF-8 becomes
// U+FFFD. Whatever of the address's path and query the answer repeats (its tokens) is masked, since
// the text goes to the event log and the settings dialog.
#pragma once

#include "alerts/notification_address.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace cassivo {

inline constexpr std::size_t kRefusalTextLimit = 200;

// The problem of a refused message: status is the HTTP status, answer the body of the response.
std::wstring RefusalProblem(const NotificationAddress& address, unsigned status, std::string_view answer);

} // namespace cassivo
