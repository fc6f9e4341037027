#include "alerts/alert_sender.h"

#include "alerts/alert_formats.h"
#include "platform/worker_notices.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace cassivo {

struct AlertSender::Shared {
    Shared(NotificationAddress address, AlertService service, HttpPost post,
           std::chrono::milliseconds firstRetry)
        : address(std::move(address)), post(std::move(post)), firstRetry(firstRetry), service(service) {}

    void Run();

    // Set at the start, then only read.
    const NotificationAddress address;
    const HttpPost post;
    const std::chrono::milliseconds firstRetry;

    std::mutex lock;
    std::condition_variable changed;
    AlertService service;
    struct Waiting {
        std::uint64_t number;
        AlertContent content;
        std::function<AlertContent()> make; // set until the content is made
    };
    std::deque<Waiting> waiting;
    std::uint64_t handed = 0;
    bool stop = false;
    bool finished = false;
    bool failing = false;     // an outage is under way
    bool droppedTold = false; // this outage has dropped an alert
    WorkerNotices notices;

    // With the lock held.
    void Tell(std::wstring text) { notices.Tell(std::move(text)); }
};

void AlertSender::Shared::Run() {
    std::unique_lock<std::mutex> hold(lock);
    std::chrono::milliseconds retry = firstRetry;
    while (!stop) {
        changed.wait(hold, [this] { return stop || !waiting.empty(); });
        if (stop)
            break;
        Waiting next = waiting.front();
        if (next.make) {
            hold.unlock();
            AlertContent made = next.make();
            hold.lock();
            for (Waiting& kept : waiting)
                if (kept.number == next.number) {
                    kept.content = std::move(made);
                    kept.make = nullptr;
                }
            continue;
        }
        HttpMessage message = AlertMessageFor(service, address, next.content);
        hold.unlock();
        PostOutcome outcome = post(address, message);
        hold.lock();
        if (outcome.delivered) {
            // The oldest may have been dropped meanwhile: only the one just sent leaves.
            if (!waiting.empty() && waiting.front().number == next.number)
                waiting.pop_front();
            if (failing)
                Tell(L"Alerts reach " + address.host + L" again");
            failing = false;
            droppedTold = false;
            retry = firstRetry;
            continue;
        }
        if (!failing)
            Tell(L"Alert could not be sent to " + address.host + L": " + outcome.problem +
                 L". It is sent again until it can be");
        failing = true;
        changed.wait_for(hold, retry, [this] { return stop; });
        retry = std::min(retry * 2, kLongestRetry);
    }
}

AlertSender::AlertSender(NotificationAddress address, AlertService service, HttpPost post,
                         std::chrono::milliseconds firstRetry)
    : shared(std::make_shared<Shared>(std::move(address), service, std::move(post), firstRetry), kStopWait) {}

AlertSender::~AlertSender() = default;

void AlertSender::SetService(AlertService service) {
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->service = service;
}

void AlertSender::Send(AlertContent content) {
    Queue(std::move(content), nullptr);
}

void AlertSender::SendMade(std::function<AlertContent()> make) {
    Queue({}, std::move(make));
}

void AlertSender::Queue(AlertContent content, std::function<AlertContent()> make) {
    std::lock_guard<std::mutex> hold(shared->lock);
    if (shared->waiting.size() >= kMaxWaiting) {
        shared->waiting.pop_front();
        if (!shared->droppedTold)
            shared->Tell(L"Alerts for " + shared->address.host + L": " + std::to_wstring(kMaxWaiting) +
                         L" wait to be sent already, the oldest is dropped");
        shared->droppedTold = true;
    }
    shared->waiting.push_back({++shared->handed, std::move(content), std::move(make)});
    shared->changed.notify_all();
}

std::vector<std::wstring> AlertSender::TakeNotices() {
    std::lock_guard<std::mutex> hold(shared->lock);
    return shared->notices.Take();
}

void AlertSender::OnNotice(std::function<void()> noticed) {
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->notices.OnNotice(std::move(noticed));
}

} // namespace cassivo
