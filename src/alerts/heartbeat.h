// The heartbeat: while the booth can take payments (Cassivo runs, the adapter is connected, the
// photo booth application is found and the journal can be written), Cassivo calls the heartbeat
// address every interval. A monitoring service that stops hearing it alerts the operator, which
// covers what Cassivo itself cannot tell: the PC switched off, Windows hung, the network gone,
// Cassivo ended. When the booth stops being able to take payments the calls stop, and a service
// that takes a report of the failure (FailureAddressOf) hears it at once, once; when it can again,
// the next call goes out at once.
//
// The calls go out on a thread of their own: the window's thread only says, at each regular tick,
// whether the booth can take payments, and never waits on the network. Only the address's host is
// ever written to a log: the rest of it is the secret that identifies the check.
#pragma once

#include "alerts/http_message.h"
#include "alerts/notification_address.h"
#include "platform/worker_thread.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cassivo {

class Heartbeat {
public:
    // One call of the address (a GET), waiting a bounded time.
    using Call = std::function<PostOutcome(const NotificationAddress& address)>;
    // How long the end waits for a call under way.
    static constexpr std::chrono::milliseconds kStopWait{2000};

    Heartbeat(NotificationAddress address, std::chrono::milliseconds interval, Call call);
    // A call still under way after kStopWait is left to end with the process.
    ~Heartbeat();
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;

    // The window's thread: why the booth cannot take payments now, in words ("the card reader is
    // not connected"); empty: it can.
    void Observe(const std::wstring& notWell);
    // What the heartbeat told since the last call: that it stops and why, that it goes on, that a
    // call could not be made (once an outage) and that calls arrive again.
    std::vector<std::wstring> TakeNotices();
    // noticed is called whenever a notice waits, on the thread that tells it and under the
    // heartbeat's lock: it may only hand the news on (post to the window's queue).
    void OnNotice(std::function<void()> noticed);

private:
    struct Shared;

    WorkerThread<Shared> shared;
};

// The address that reports a failure at once to services that take one: healthchecks.io
// (hc-ping.com: the ping address followed by "/fail"), Better Stack (uptime.betterstack.com: the
// same), Uptime Kuma's push monitors (a path beginning "/api/push/": "status=down" in place of the
// query's status). None for any other service: its own alert follows the missing calls.
std::optional<NotificationAddress> FailureAddressOf(const NotificationAddress& ping);

} // namespace cassivo
