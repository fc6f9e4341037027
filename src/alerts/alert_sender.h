// Delivers alerts to the notification address on a thread of its own, so that the window's thread
// never waits on the network. Alerts go out one at a time in the order they were handed, each in
// the format of the sender's service as it goes; one that cannot be delivered (the network down,
// the service not answering or refusing it) is tried again after 5 s, then after twice as long each
// time up to 5 min, and those after it wait behind it. At most kMaxWaiting wait: beyond that the
// oldest is dropped. That an alert could not be delivered is told once an outage (the address's
// host only: the rest of the address may be its secret), and when alerts are delivered again; the
// notices wait for the window's thread to take them, which hears of each at once (OnNotice).
#pragma once

#include "alerts/alert_message.h"
#include "alerts/alert_service.h"
#include "alerts/http_message.h"
#include "alerts/notification_address.h"
#include "platform/worker_thread.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace cassivo {

class AlertSender {
public:
    static constexpr std::size_t kMaxWaiting = 32;
    static constexpr std::chrono::milliseconds kFirstRetry{5000};
    static constexpr std::chrono::milliseconds kLongestRetry{5 * 60 * 1000};
    // How long the end waits for a post under way.
    static constexpr std::chrono::milliseconds kStopWait{2000};

    // service: as chosen in the settings (Automatic: by the address's host).
    AlertSender(NotificationAddress address, AlertService service, HttpPost post,
                std::chrono::milliseconds firstRetry = kFirstRetry);
    // Alerts still waiting are dropped; a post still under way after kStopWait is left to end with
    // the process.
    ~AlertSender();
    AlertSender(const AlertSender&) = delete;
    AlertSender& operator=(const AlertSender&) = delete;

    void Send(AlertContent content);
    // An alert whose content is made on the sender's thread when its turn comes: one that reads
    // the journal (the day's takings), perhaps on a slow network share, never holds the window.
    void SendMade(std::function<AlertContent()> make);
    // Another service: the alerts still waiting go out in its format.
    void SetService(AlertService service);
    std::vector<std::wstring> TakeNotices();
    // noticed is called whenever a notice waits to be taken (and at once when one waits already),
    // on the thread that tells it and under the sender's lock: it may only hand the news on (post
    // to the window's queue), never call back into the sender.
    void OnNotice(std::function<void()> noticed);

private:
    void Queue(AlertContent content, std::function<AlertContent()> make);
    struct Shared;

    WorkerThread<Shared> shared;
};

} // namespace cassivo
