#include "alerts/alert_message.h"

namespace cassivo {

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
        return booth + L": a paid vend was ended as failed at " + since + L" (" + alert.why +
               L"); the customer was not charged. Check the photo booth application.";
    case AlertKind::BoothQuiet:
        return alert.over
                   ? booth + L": a sale again (there was none since " + since + L", open for " + alert.why +
                         L")."
                   : booth + L": no sale since " + since + L", although the booth has been open for " +
                         alert.why +
                         L". Check that customers can reach the booth and that the card reader takes cards.";
    case AlertKind::StartedAgain:
        return booth +
               L": Cassivo started again after it ended unexpectedly (the power, Windows or the process)" +
               (since.empty() ? L"" : L"; it was last seen running at " + since) + L"." +
               (alert.why.empty() ? L"" : L" " + alert.why + L".");
    case AlertKind::DailyReport:
        return alert.why;
    }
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
    case AlertKind::BoothQuiet:
        return "booth-quiet";
    case AlertKind::StartedAgain:
        return "started-again";
    case AlertKind::DailyReport:
        return "daily-report";
    }
    return "alert";
}

std::string AlertStateName(AlertState state) {
    switch (state) {
    case AlertState::Raised:
        return "raised";
    case AlertState::Over:
        return "over";
    case AlertState::Once:
        return "once";
    }
    return "once";
}

AlertContent AlertContentOf(const Alert& alert, const std::wstring& booth) {
    const bool once = alert.kind == AlertKind::VendEndedAsFailed || alert.kind == AlertKind::StartedAgain ||
                      alert.kind == AlertKind::DailyReport;
    AlertState state = once ? AlertState::Once : alert.over ? AlertState::Over : AlertState::Raised;
    return {AlertText(alert, booth), booth, AlertEventName(alert.kind), state, alert.since};
}

AlertContent TestAlertContent(const std::wstring& booth, const std::wstring& nowText) {
    return {booth + L": a test message from Cassivo. Alerts of this booth will arrive here.", booth, "test",
            AlertState::Once, nowText};
}

std::wstring TestAlertOutcomeText(AlertService service, const PostOutcome& outcome) {
    std::wstring name = AlertServiceName(service);
    return outcome.delivered ? L"Test message delivered (" + name + L")."
                             : L"Test message not delivered (" + name + L"): " + outcome.problem + L".";
}

} // namespace cassivo
