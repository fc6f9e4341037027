#include "alerts/booth_alerts.h"

#include "alerts/alert_message.h"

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

void BoothAlerts::Observe(std::chrono::milliseconds now, const std::wstring& nowText,
                          const AlertObservation& seen) {
    if (!monitor)
        return;
    for (const Alert& alert : monitor->Observe(now, nowText, seen))
        Send(alert);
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
