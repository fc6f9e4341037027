#include "alerts/alert_monitor.h"

namespace cassivo {

std::vector<Alert> AlertMonitor::Observe(std::chrono::milliseconds now, const std::wstring& nowText,
                                         const AlertObservation& seen) {
    std::vector<Alert> alerts;
    Step(AlertKind::AdapterNotConnected, adapter, seen.adapterMissing, now, nowText, alerts);
    // The photo booth gone while the reader is enabled; once told, it is over only when the photo
    // booth is found again, not when the reader is disabled meanwhile.
    Step(AlertKind::PhotoBoothNotFound, booth, !seen.boothFound && (seen.readerEnabled || booth.told), now,
         nowText, alerts);
    Step(AlertKind::JournalNotWritable, journal, seen.journalFailing, now, nowText, alerts);
    return alerts;
}

void AlertMonitor::Step(AlertKind kind, Watch& watch, bool present, std::chrono::milliseconds now,
                        const std::wstring& nowText, std::vector<Alert>& alerts) const {
    if (present && !watch.present) {
        watch.present = true;
        watch.sinceTime = now;
        watch.since = nowText;
    } else if (!present && watch.present) {
        if (watch.told)
            alerts.push_back({kind, true, watch.since, {}});
        watch = {};
        return;
    }
    if (watch.present && !watch.told && now - watch.sinceTime >= after) {
        watch.told = true;
        alerts.push_back({kind, false, watch.since, {}});
    }
}

Alert AlertMonitor::VendEndedAsFailed(const std::wstring& nowText, const std::wstring& why) {
    return {AlertKind::VendEndedAsFailed, false, nowText, why};
}

} // namespace cassivo
