// Posting a message to a notification address: WinHTTP on Windows (the system's TLS and its
// certificate store; no certificate check is ever turned off), plain HTTP to this computer
// elsewhere (the native build's tests). Each step waits kPostTimeout at most. A refusal reads the
// service's answer, for the words it gives (RefusalProblem); no text names more of the address
// than its host.
#pragma once

#include "alerts/http_message.h"

#include <chrono>
#include <cstddef>

namespace cassivo {

inline constexpr std::chrono::milliseconds kPostTimeout{10000};
// How much of a refusal's answer is read.
inline constexpr std::size_t kAnswerBytes = 8192;

PostOutcome PostHttpMessage(const NotificationAddress& address, const HttpMessage& message);

} // namespace cassivo
