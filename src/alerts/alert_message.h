// What an alert says: one or two sentences an operator reads on a phone (which booth, what
// happened, since when, what to do first), and the fields a program would want: the booth, the
// event, its state and the time it began. How it is posted is the service's affair
// (AlertMessageFor).
#pragma once

#include "alerts/alert_monitor.h"
#include "alerts/alert_service.h"
#include "alerts/http_message.h"

#include <string>

namespace cassivo {

// Raised: a condition is told; over: it has ended; once: told once, with no end to tell.
enum class AlertState { Raised, Over, Once };
// "raised", "over" or "once".
std::string AlertStateName(AlertState state);

struct AlertContent {
    std::wstring text;
    std::wstring booth;
    std::string event; // e.g. "adapter-not-connected", "test"
    AlertState state = AlertState::Once;
    std::wstring since; // the local time it began, as the caller writes times

    bool operator==(const AlertContent&) const = default;
};

std::wstring AlertText(const Alert& alert, const std::wstring& booth);
// The event's name, e.g. "adapter-not-connected".
std::string AlertEventName(AlertKind kind);
// The alert naming booth.
AlertContent AlertContentOf(const Alert& alert, const std::wstring& booth);
// The settings dialog's test message.
AlertContent TestAlertContent(const std::wstring& booth, const std::wstring& nowText);
// What the settings dialog tells of a test message posted in the format of service:
// "Test message delivered (Google Chat)." or "Test message not delivered (Google Chat): <problem>."
std::wstring TestAlertOutcomeText(AlertService service, const PostOutcome& outcome);

} // namespace cassivo
