// Posting a JSON body to a notification address: WinHTTP on Windows (the system's TLS and its
// certificate store; no certificate check is ever turned off), plain HTTP to this computer
// elsewhere (the native build's tests). Each step waits kPostTimeout at most.
#pragma once

#include "alerts/alert_sender.h"

#include <chrono>

namespace cassivo {

inline constexpr std::chrono::milliseconds kPostTimeout{10000};

PostOutcome PostJson(const NotificationAddress& address, const std::string& body);

} // namespace cassivo
