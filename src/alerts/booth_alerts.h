// The alerts of the running booth: what the tick sees goes to the monitor, and what it tells goes
// to the sender as a message naming the booth. Off (nothing watched, nothing sent) until an
// address is configured.
#pragma once

#include "alerts/alert_monitor.h"
#include "alerts/alert_sender.h"
#include "alerts/notification_address.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cassivo {

class BoothAlerts {
public:
    // Watches anew, with a sender of its own for address (none: alerts off).
    void Configure(const std::optional<NotificationAddress>& address, const std::wstring& booth,
                   std::chrono::minutes after, HttpPost post);
    void Observe(std::uint64_t nowMs, const std::wstring& nowText, const AlertObservation& seen);
    void VendEndedAsFailed(const std::wstring& nowText, const std::wstring& why);
    // What the sender told since the last call.
    std::vector<std::wstring> TakeNotices();

private:
    void Send(const Alert& alert);

    std::wstring booth;
    std::optional<AlertMonitor> monitor;
    std::unique_ptr<AlertSender> sender;
};

} // namespace cassivo
