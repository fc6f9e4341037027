// Delivery on the sender's thread: in order, retried while the service cannot be reached, told
// once an outage, bounded.
#include "alerts/alert_sender.h"
#include "platform/text.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::WaitFor;

// A service that is down while told so, and records the texts of the messages that reached it.
struct FakeService {
    PostOutcome Post(const HttpMessage& message) {
        std::lock_guard<std::mutex> hold(lock);
        ++attempts;
        if (down)
            return {false, L"the host hooks.example.com could not be reached"};
        received.push_back(nlohmann::json::parse(message.body).at("text"));
        return {true, {}};
    }
    HttpPost Poster() {
        return [this](const NotificationAddress&, const HttpMessage& message) { return Post(message); };
    }
    std::vector<std::string> Received() {
        std::lock_guard<std::mutex> hold(lock);
        return received;
    }
    void SetDown(bool isDown) {
        std::lock_guard<std::mutex> hold(lock);
        down = isDown;
    }

    std::mutex lock;
    bool down = false;
    int attempts = 0;
    std::vector<std::string> received;
};

NotificationAddress Address() {
    return {true, L"hooks.example.com", 443, L"/services/SECRET"};
}

AlertContent Content(const std::string& text) {
    return {Utf8ToWide(text), L"Booth", "test", AlertState::Once, L"t"};
}

TEST(AlertSender, DeliversInOrderAndRetriesWhileTheServiceIsDownTellingItOnce) {
    FakeService service;
    service.SetDown(true);
    AlertSender sender(Address(), AlertService::Generic, service.Poster(), std::chrono::milliseconds(5));
    // Each notice is said as it is told, for the window's thread to take at once.
    std::atomic<int> noticed{0};
    sender.OnNotice([&] { ++noticed; });
    sender.Send(Content("1 raised"));
    sender.Send(Content("1 over"));
    sender.Send(Content("2 raised"));
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> hold(service.lock);
        return service.attempts >= 4;
    }));
    EXPECT_TRUE(service.Received().empty());
    EXPECT_EQ(noticed.load(), 1) << "the outage, while it lasts";
    service.SetDown(false);
    ASSERT_TRUE(WaitFor([&] { return service.Received().size() == 3; }));
    ASSERT_TRUE(WaitFor([&] { return noticed.load() == 2; })) << "and its end";
    EXPECT_EQ(service.Received(), (std::vector<std::string>{"1 raised", "1 over", "2 raised"}));
    std::vector<std::wstring> notices = sender.TakeNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0],
              L"Alert could not be sent to hooks.example.com: the host hooks.example.com could not be "
              L"reached. It is sent again until it can be");
    EXPECT_EQ(notices[1], L"Alerts reach hooks.example.com again");
    for (const std::wstring& notice : notices)
        EXPECT_EQ(notice.find(L"SECRET"), std::wstring::npos);
}

TEST(AlertSender, KeepsTheNewestWhenTooManyWait) {
    FakeService service;
    service.SetDown(true);
    AlertSender sender(Address(), AlertService::Generic, service.Poster(), std::chrono::milliseconds(5));
    for (std::size_t i = 0; i < AlertSender::kMaxWaiting + 3; ++i)
        sender.Send(Content(std::to_string(i)));
    service.SetDown(false);
    ASSERT_TRUE(WaitFor([&] { return service.Received().size() >= AlertSender::kMaxWaiting; }));
    std::vector<std::string> received = service.Received();
    EXPECT_EQ(received.back(), std::to_string(AlertSender::kMaxWaiting + 2));
    EXPECT_LE(received.size(), AlertSender::kMaxWaiting + 1); // the one under way when the rest came
    std::vector<std::wstring> notices = sender.TakeNotices();
    EXPECT_EQ(std::count_if(notices.begin(), notices.end(),
                            [](const std::wstring& n) {
                                return n.find(L"the oldest is dropped") != std::wstring::npos;
                            }),
              1);
}

TEST(AlertSender, EndsAtOnceWhileItsServiceIsDown) {
    std::atomic<int> attempts = 0;
    {
        AlertSender sender(
            Address(), AlertService::Generic,
            [&](const NotificationAddress&, const HttpMessage&) {
                ++attempts;
                return PostOutcome{false, L"down"};
            },
            std::chrono::hours(1));
        sender.Send(Content("1"));
        ASSERT_TRUE(WaitFor([&] { return attempts > 0; }));
    } // waiting for the next try would take an hour
    EXPECT_EQ(attempts, 1);
}

} // namespace
} // namespace cassivo
