#include "alerts/booth_alerts.h"

#include "alerts/alert_message.h"
#include "journal/sales_summary.h"
#include "journal/wall_time.h"
#include "platform/text.h"

#include <utility>

namespace cassivo {

void BoothAlerts::Configure(const std::optional<NotificationAddress>& to, AlertService service,
                            const std::wstring& name, std::chrono::minutes after, HttpPost post) {
    booth = name;
    if (!to) {
        sender.reset();
        address.reset();
        monitor.reset();
        return;
    }
    if (monitor)
        monitor->SetAfter(after);
    else
        monitor.emplace(after);
    if (address != to) {
        sender = std::make_unique<AlertSender>(*to, service, std::move(post));
        sender->OnNotice(noticed);
        address = to;
    } else {
        sender->SetService(service);
    }
}

void BoothAlerts::ConfigureReports(std::chrono::hours quietHours, std::optional<int> reportAt,
                                   JournalFiles files) {
    journal = std::move(files);
    if (quietHours.count() <= 0)
        quiet.reset();
    else if (quiet)
        quiet->SetAfter(quietHours);
    else
        quiet.emplace(quietHours, Utf8ToWide(FormatWallTime(LocalWallTimeNow())));
    if (!reportAt)
        report.reset();
    else if (report)
        report->SetAt(*reportAt);
    else
        report.emplace(*reportAt);
}

void BoothAlerts::Observe(std::chrono::milliseconds now, const std::wstring& nowText,
                          const AlertObservation& seen) {
    if (!monitor)
        return;
    for (const Alert& alert : monitor->Observe(now, nowText, seen))
        Send(alert);
}

void BoothAlerts::ObserveDay(std::chrono::milliseconds now, const WallTime& local, bool open, bool sold) {
    if (!monitor)
        return;
    const std::wstring nowText = Utf8ToWide(FormatWallTime(local));
    if (quiet)
        if (std::optional<QuietNews> news = quiet->Observe(now, nowText, open, sold))
            Send({AlertKind::BoothQuiet, news->over, news->since, OpenTimeText(news->open)});
    if (report && report->Observe(local, now, open)) {
        // The figures are read on the sender's thread: the journal may be on a slow share.
        CalendarDate day{local.year, local.month, local.day};
        sender->SendMade([files = journal, day, name = booth, openToday = report->OpenToday(), nowText] {
            Alert made{AlertKind::DailyReport, false, nowText,
                       DailyReportText(name, day, ReadSalesSummary(files, day), openToday)};
            return AlertContentOf(made, name);
        });
    }
}

void BoothAlerts::StartedAgain(const std::wstring& lastSeen, const std::wstring& closed) {
    if (monitor)
        Send({AlertKind::StartedAgain, false, lastSeen, closed});
}

void BoothAlerts::VendEndedAsFailed(const std::wstring& nowText, const std::wstring& why) {
    if (monitor)
        Send(AlertMonitor::VendEndedAsFailed(nowText, why));
}

void BoothAlerts::Send(const Alert& alert) {
    sender->Send(AlertContentOf(alert, booth));
}

void BoothAlerts::OnNotice(std::function<void()> told) {
    noticed = std::move(told);
    if (sender)
        sender->OnNotice(noticed);
}

std::vector<std::wstring> BoothAlerts::TakeNotices() {
    return sender ? sender->TakeNotices() : std::vector<std::wstring>{};
}

} // namespace cassivo
