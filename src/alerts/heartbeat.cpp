#include "alerts/heartbeat.h"

#include "platform/worker_notices.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace cassivo {

struct Heartbeat::Shared {
    using Steady = std::chrono::steady_clock;

    Shared(NotificationAddress address, std::chrono::milliseconds interval, Call call)
        : address(std::move(address)), failure(FailureAddressOf(this->address)), interval(interval),
          call(std::move(call)) {}

    void Run();
    // With the lock held.
    void Tell(std::wstring text) { notices.Tell(std::move(text)); }
    // Makes one call without the lock; true when it arrived.
    bool Make(std::unique_lock<std::mutex>& hold, const NotificationAddress& to);

    // Set at the start, then only read.
    const NotificationAddress address;
    const std::optional<NotificationAddress> failure;
    const std::chrono::milliseconds interval;
    const Call call;

    std::mutex lock;
    std::condition_variable changed;
    bool stop = false;
    bool finished = false;
    bool well = false;
    bool wasWell = false;    // the booth could take payments since the start
    bool failureDue = false; // a failure to report, once
    bool callDue = false;    // a call to make at once: the booth can take payments again
    bool failing = false;    // calls do not arrive: told once
    WorkerNotices notices;
};

bool Heartbeat::Shared::Make(std::unique_lock<std::mutex>& hold, const NotificationAddress& to) {
    hold.unlock();
    PostOutcome outcome = call(to);
    hold.lock();
    if (outcome.delivered && failing)
        Tell(L"Heartbeat reaches " + address.host + L" again");
    else if (!outcome.delivered && !failing)
        Tell(L"Heartbeat could not reach " + address.host + L": " + outcome.problem +
             L". It is tried again at the next interval");
    failing = !outcome.delivered;
    return outcome.delivered;
}

void Heartbeat::Shared::Run() {
    std::unique_lock<std::mutex> hold(lock);
    Steady::time_point next = Steady::now();
    while (!stop) {
        if (failureDue) {
            failureDue = false;
            Make(hold, *failure);
            continue;
        }
        if (well && (callDue || Steady::now() >= next)) {
            callDue = false;
            Make(hold, address);
            next = Steady::now() + interval;
            continue;
        }
        if (well)
            changed.wait_until(hold, next, [this] { return stop || failureDue || callDue || !well; });
        else
            changed.wait(hold, [this] { return stop || failureDue || well; });
    }
}

Heartbeat::Heartbeat(NotificationAddress address, std::chrono::milliseconds interval, Call call)
    : shared(std::make_shared<Shared>(std::move(address), interval, std::move(call)), kStopWait) {}

Heartbeat::~Heartbeat() = default;

void Heartbeat::Observe(const std::wstring& notWell) {
    std::lock_guard<std::mutex> hold(shared->lock);
    const bool well = notWell.empty();
    if (well == shared->well)
        return;
    shared->well = well;
    if (well) {
        shared->callDue = true;
        if (shared->wasWell)
            shared->Tell(L"Heartbeat to " + shared->address.host +
                         L" goes on: the booth can take payments again");
        shared->wasWell = true;
    } else {
        // Only a booth that could take payments has something to report: a start is no failure.
        shared->failureDue = shared->failure.has_value();
        shared->Tell(L"Heartbeat to " + shared->address.host + L" stops: " + notWell +
                     (shared->failure ? L" (the failure is reported at once)" : L""));
    }
    shared->changed.notify_all();
}

std::vector<std::wstring> Heartbeat::TakeNotices() {
    std::lock_guard<std::mutex> hold(shared->lock);
    return shared->notices.Take();
}

void Heartbeat::OnNotice(std::function<void()> noticed) {
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->notices.OnNotice(std::move(noticed));
}

std::optional<NotificationAddress> FailureAddressOf(const NotificationAddress& ping) {
    const std::wstring& host = ping.host;
    NotificationAddress failure = ping;
    std::size_t query = failure.path.find(L'?');
    std::wstring path = failure.path.substr(0, query);
    std::wstring rest = query == std::wstring::npos ? L"" : failure.path.substr(query);
    if (host == L"hc-ping.com" || host.ends_with(L".hc-ping.com") || host == L"uptime.betterstack.com") {
        while (path.ends_with(L"/"))
            path.pop_back();
        failure.path = path + L"/fail" + rest;
        return failure;
    }
    if (path.starts_with(L"/api/push/")) {
        // Uptime Kuma: the status in the query, the other parameters kept.
        std::wstring kept;
        std::size_t at = rest.empty() ? std::wstring::npos : 1;
        while (at != std::wstring::npos && at < rest.size()) {
            std::size_t end = rest.find(L'&', at);
            std::wstring parameter =
                rest.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
            if (!parameter.starts_with(L"status=") && !parameter.empty())
                kept += L"&" + parameter;
            at = end == std::wstring::npos ? end : end + 1;
        }
        failure.path = path + L"?status=down" + kept;
        return failure;
    }
    return std::nullopt;
}

} // namespace cassivo
