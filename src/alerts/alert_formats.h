// Each service's format, built in this one place: what goes to which path, with which content type,
// headers and body (the services' own documentation, as the help's alerts page cites it):
//
// - Generic (Mattermost, Rocket.Chat, programs, any host no service is known by): JSON with the
//   text under "text" and "content" and the fields "booth", "event", "state" and "time".
// - Slack and Google Chat: {"text": ...} and nothing else (Google Chat refuses any other field).
// - Discord: {"content": ...}, the text cut to kDiscordTextLimit.
// - Microsoft Teams (Workflows): a message with one Adaptive Card attachment, the text in a
//   TextBlock and the booth, the event and its time as facts.
// - Telegram: the address is the bot's sendMessage with the chat in its query
//   ("/bot<token>/sendMessage?chat_id=<id>"); the message goes to the path without the query, with
//   {"chat_id": <id as given>, "text": ...}, the text cut to kTelegramTextLimit.
// - ntfy: the text as plain text to the topic's address, with the headers Title ("<booth> - <event>",
//   RFC 2047 encoded-words when it is not plain ASCII), Priority ("high" for a raised alert,
//   "default" for its end and for a message told once) and Tags (an emoji by the state).
#pragma once

#include "alerts/alert_message.h"
#include "alerts/alert_service.h"
#include "alerts/http_message.h"
#include "alerts/notification_address.h"

#include <cstddef>

namespace cassivo {

// In UTF-16 code units, as the services count characters (utf16_cut.h).
inline constexpr std::size_t kDiscordTextLimit = 2000;
inline constexpr std::size_t kTelegramTextLimit = 4096;

// The message to post to address in the format of service (Automatic: the service of the address's
// host).
HttpMessage AlertMessageFor(AlertService service, const NotificationAddress& address,
                            const AlertContent& content);

} // namespace cassivo
