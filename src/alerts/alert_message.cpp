/*
 * Turns an alert into the sentence an operator reads and into the JSON that carries it. AlertBody
 * gathers the text, the event name and the state, while TestAlertBody supplies its own; both end
 * in Body, so a receiver finds the same six fields either way. Nothing is kept between calls.
 */
#include "alerts/alert_message.h"

#include "platform/text.h"

#include <nlohmann/json.hpp>

namespace cassivo {

namespace {

std::string Body(const std::wstring& text, const std::wstring& booth, const std::string& event,
                 const std::string& state, const std::wstring& since) {
    nlohmann::json body = {{"text", WideToUtf8(text)},
                           {"content", WideToUtf8(text)},
                           {"booth", WideToUtf8(booth)},
                           {"event", event},
                           {"state", state},
                           {"time", WideToUtf8(since)}};
    // The -1 keeps the JSON on one line and the false leaves non-ASCII characters as UTF-8. With
    // replace, an invalid byte sequence becomes U+FFFD; the default handler would throw and there
    // would be no body to send.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::wstring AlertText(const Alert& alert, const std::wstring& booth) {
    const std::wstring& since = alert.since;
    switch (alert.kind) {
    case AlertKind::AdapterNotConnected:
        return alert.over ? booth + L": the card reader is connected again (it was not since " + since + L")."
                          : booth + L": the card reader has not been connected since " + since +
                                L". Check the USB cable of the MDB-USB interface and the reader's power.";
    case AlertKind::PhotoBoothNotFound:
        return alert.over
                   ? booth + L": the photo booth application is running again (it was not found since " +
                         since + L")."
                   : booth + L": the photo booth application has not been found since " + since +
                         L" while customers can pay. Start the photo booth application.";
    case AlertKind::JournalNotWritable:
        return alert.over
                   ? booth + L": the payment journal is written again (it could not be since " + since +
                         L"); no payment was lost."
                   : booth + L": the payment journal cannot be written since " + since +
                         L". Close the journal file in any program that has it open, and check the disk.";
    case AlertKind::VendEndedAsFailed:
        // over is not looked at: a failed vend is a single event with no end to report.
        return booth + L": a paid vend was ended as failed at " + since + L" (" + alert.why +
               L"); the customer was not charged. Check the photo booth application.";
    }
    // Reached only by a value outside the enumeration, since each listed kind returns above.
    return booth;
}

std::string AlertEventName(AlertKind kind) {
    switch (kind) {
    case AlertKind::AdapterNotConnected:
        return "adapter-not-connected";
    case AlertKind::PhotoBoothNotFound:
        return "photo-booth-not-found";
    case AlertKind::JournalNotWritable:
        return "journal-not-writable";
    case AlertKind::VendEndedAsFailed:
        return "vend-ended-as-failed";
    }
    return "alert";
}

std::string AlertBody(const Alert& alert, const std::wstring& booth) {
    // The kind is tested first, so a failed vend is "once" whatever over holds. For the other
    // kinds over decides: true gives "over", false gives "raised".
    std::string state = alert.kind == AlertKind::VendEndedAsFailed ? "once" : alert.over ? "over" : "raised";
    // The time is when the condition began, even in an "over" message, so both messages about one
    // condition carry the same time.
    return Body(AlertText(alert, booth), booth, AlertEventName(alert.kind), state, alert.since);
}

std::string TestAlertBody(const std::wstring& booth, const std::wstring& nowText) {
    return Body(booth + L": a test message from Cassivo. Alerts of this booth will arrive here.", booth,
                "test", "once", nowText);
}

} // namespace cassivo
