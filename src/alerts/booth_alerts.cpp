#include "alerts/booth_alerts.h"

#include "alerts/alert_message.h"

#include <utility>

namespace cassivo {

void BoothAlerts::Configure(const std::optional<NotificationAddress>& address, const std::wstring& name,
                            std::chrono::minutes after, HttpPost post) {
    sender.reset();
    monitor.reset();
    booth = name;
    if (!address)
        return;
    monitor.emplace(after);
    sender = std::make_unique<AlertSender>(*address, std::move(post));
}

void BoothAlerts::Observe(std::uint64_t nowMs, const std::wstring& nowText, const AlertObservation& seen) {
    if (!monitor)
        return;
    for (const Alert& alert : monitor->Observe(nowMs, nowText, seen))
        Send(alert);
}

void BoothAlerts::VendEndedAsFailed(const std::wstring& nowText, const std::wstring& why) {
    if (monitor)
        Send(AlertMonitor::VendEndedAsFailed(nowText, why));
}

void BoothAlerts::Send(const Alert& alert) {
    sender->Send(AlertBody(alert, booth));
}

std::vector<std::wstring> BoothAlerts::TakeNotices() {
    return sender ? sender->TakeNotices() : std::vector<std::wstring>{};
}

} // namespace cassivo
