#include "controller/alert_watch.h"

#include "journal/wall_time.h"
#include "platform/text.h"

#include <string>
#include <vector>

namespace cassivo {

void WatchForAlerts(BoothAlerts& alerts, PaymentController& controller, const CVUR2URA& session,
                    const Settings& settings, const PaymentJournal* journal, std::chrono::milliseconds now) {
    std::vector<std::wstring> failedVends = controller.TakeFailedVends(); // never kept for later
    const int sold = controller.TakeSalesCompleted();
    if (!alerts.On())
        return;
    const WallTime local = LocalWallTimeNow();
    std::wstring nowText = Utf8ToWide(FormatWallTime(local));
    for (const std::wstring& why : failedVends)
        alerts.VendEndedAsFailed(nowText, why);
    ReaderSnapshot reader = session.Snapshot();
    AlertObservation seen;
    seen.adapterMissing = settings.autoConnect && !reader.connected;
    seen.boothFound = controller.BoothFound();
    seen.readerEnabled = reader.readerEnabled;
    seen.journalFailing = journal != nullptr && !journal->Whole();
    alerts.Observe(now, nowText, seen);
    alerts.ObserveDay(now, local, seen.readerEnabled && seen.boothFound, sold > 0);
    LogNotices(alerts.TakeNotices(), controller.Log());
}

void LogNotices(const std::vector<std::wstring>& notices, EventLog& log) {
    for (const std::wstring& notice : notices)
        log.AddLogLine(notice);
}

std::wstring WhyNoPayments(bool connected, bool boothFound, bool journalWritten) {
    if (!connected)
        return L"the card reader is not connected";
    if (!boothFound)
        return L"the photo booth application is not found";
    if (!journalWritten)
        return L"the payment journal cannot be written";
    return {};
}

void WatchHeartbeat(Heartbeat& heartbeat, PaymentController& controller, const CVUR2URA& session,
                    const PaymentJournal* journal) {
    heartbeat.Observe(WhyNoPayments(session.Snapshot().connected, controller.BoothFound(),
                                    journal == nullptr || journal->Whole()));
    LogNotices(heartbeat.TakeNotices(), controller.Log());
}

} // namespace cassivo
