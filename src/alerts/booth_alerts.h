// The alerts of the running booth: what the tick sees goes to the monitor, and what it tells goes
// to the sender as a message naming the booth. Off (nothing watched, nothing sent) until an
// address is configured. Configured again (the settings accepted), it keeps what it watches and
// what it has told, so that a condition told before still gets its "over"; and, for the same
// address, the alerts still waiting to be delivered (in the format of the service now chosen).
#pragma once

#include "alerts/alert_monitor.h"
#include "alerts/alert_sender.h"
#include "alerts/alert_service.h"
#include "alerts/daily_report.h"
#include "alerts/notification_address.h"
#include "alerts/quiet_booth.h"
#include "journal/journal_names.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cassivo {

class BoothAlerts {
public:
    // Alerts to address (none: off) in the format of service (Automatic: by the address's host),
    // naming booth, after the minutes given.
    void Configure(const std::optional<NotificationAddress>& address, AlertService service,
                   const std::wstring& booth, std::chrono::minutes after, HttpPost post);
    // What a person also wants to hear, while alerts are on: a booth open for quiet hours without a
    // sale (0: never), and the day's takings at reportAt (minutes after midnight; none: never), with
    // the figures of the journal's files.
    void ConfigureReports(std::chrono::hours quiet, std::optional<int> reportAt, JournalFiles journal);
    void Observe(std::chrono::milliseconds now, const std::wstring& nowText, const AlertObservation& seen);
    // At each regular tick, for the reports: whether the booth is open (the card reader enabled
    // and the photo booth application found), whether a sale was completed since the last call,
    // and the local time.
    void ObserveDay(std::chrono::milliseconds now, const WallTime& local, bool open, bool sold);
    void VendEndedAsFailed(const std::wstring& nowText, const std::wstring& why);
    // Cassivo started again after it ended unexpectedly: last seen running then; closed: what the
    // start closed (empty: nothing).
    void StartedAgain(const std::wstring& lastSeen, const std::wstring& closed);
    bool On() const { return monitor.has_value(); }
    // What the sender told since the last call.
    std::vector<std::wstring> TakeNotices();
    // noticed is called whenever a notice of the sender waits (see AlertSender::OnNotice), for
    // every sender from now on.
    void OnNotice(std::function<void()> noticed);

private:
    void Send(const Alert& alert);

    std::wstring booth;
    std::optional<AlertMonitor> monitor;
    std::optional<NotificationAddress> address; // the sender's
    std::unique_ptr<AlertSender> sender;
    std::function<void()> noticed;
    std::optional<QuietBooth> quiet;
    std::optional<DailyReport> report;
    JournalFiles journal;
};

} // namespace cassivo
