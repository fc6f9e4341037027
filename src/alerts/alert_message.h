// What an alert says: one or two sentences an operator reads on a phone (which booth, what
// happened, since when, what to do first), and the body posted to the notification address. The
// body is JSON with the text under "text" (read by most chat services' incoming messages) and
// "content" (read by the others), and the fields a program would want: the booth, the event, its
// state ("raised", "over" or "once") and the time it began.
#pragma once

#include "alerts/alert_monitor.h"

#include <string>

namespace cassivo {

std::wstring AlertText(const Alert& alert, const std::wstring& booth);
// The event's name in the body, e.g. "adapter-not-connected".
std::string AlertEventName(AlertKind kind);
// The body, UTF-8.
std::string AlertBody(const Alert& alert, const std::wstring& booth);
// The body of the settings dialog's test message.
std::string TestAlertBody(const std::wstring& booth, const std::wstring& nowText);

} // namespace cassivo
