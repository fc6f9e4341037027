// The service behind a notification address, and so the format its incoming messages must have.
// Each chat or push service reads a body of its own and refuses (or shows as raw text) any other,
// so the message is built for the service. Automatic, the default setting, tells the service by the
// address's host, as each service documents its incoming addresses; self-hosted services (Mattermost,
// Rocket.Chat, ntfy on a server of one's own) cannot be told by their host, and the operator chooses
// them. Any host that is no known service gets the generic JSON body.
#pragma once

#include "alerts/notification_address.h"

#include <span>

namespace cassivo {

// The registry keeps the number (Settings::alertService); a number beyond the last is Automatic.
enum class AlertService { Automatic, Generic, Slack, Discord, GoogleChat, Teams, Telegram, Ntfy };
inline constexpr AlertService kLastAlertService = AlertService::Ntfy;

// The service alerts to address go to: the one chosen, or by the host when chosen is Automatic.
// Never Automatic.
AlertService ServiceOf(const NotificationAddress& address, AlertService chosen);

// The service's name in texts, e.g. "Google Chat" ("Generic JSON" for the generic body).
const wchar_t* AlertServiceName(AlertService service);
// The settings' choices, one for each service in the order of the enum: "Automatic (by address)",
// "Generic JSON (Mattermost, Rocket.Chat, programs)", "Slack", ...
std::span<const wchar_t* const> AlertServiceChoices();

} // namespace cassivo
