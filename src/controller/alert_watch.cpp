#include "controller/alert_watch.h"

#include "journal/wall_time.h"
#include "platform/text.h"

#include <string>
#include <vector>

namespace cassivo {

void WatchForAlerts(BoothAlerts& alerts, PaymentController& controller, const CVUR2URA& session,
                    const Settings& settings, const PaymentJournal* journal, std::chrono::milliseconds now) {
    std::vector<std::wstring> failedVends = controller.TakeFailedVends(); // never kept for later
    if (!alerts.On())
        return;
    std::wstring nowText = Utf8ToWide(FormatWallTime(LocalWallTimeNow()));
    for (const std::wstring& why : failedVends)
        alerts.VendEndedAsFailed(nowText, why);
    ReaderSnapshot reader = session.Snapshot();
    AlertObservation seen;
    seen.adapterMissing = settings.autoConnect && !reader.connected;
    seen.boothFound = controller.BoothFound();
    seen.readerEnabled = reader.readerEnabled;
    seen.journalFailing = journal != nullptr && !journal->Whole();
    alerts.Observe(now, nowText, seen);
    TellAlertNotices(alerts, controller.Log());
}

void TellAlertNotices(BoothAlerts& alerts, EventLog& log) {
    for (const std::wstring& notice : alerts.TakeNotices())
        log.AddLogLine(notice);
}

} // namespace cassivo
