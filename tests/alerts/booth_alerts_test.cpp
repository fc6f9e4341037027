// The booth's alerts across the settings accepted again while a condition is told, or while an
// alert waits for a service that refuses its format.
#include "alerts/booth_alerts.h"
#include "alerts/http_post.h"
#include "platform/text.h"
#include "support/http_receiver.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kMinute = std::chrono::minutes{1};

struct Service {
    HttpPost Post() {
        return [this](const NotificationAddress&, const HttpMessage& message) {
            std::lock_guard<std::mutex> hold(lock);
            received.push_back(message.body);
            return PostOutcome{true, {}};
        };
    }
    std::vector<std::string> Received() {
        std::lock_guard<std::mutex> hold(lock);
        return received;
    }
    std::mutex lock;
    std::vector<std::string> received;
};

TEST(BoothAlerts, AConditionToldBeforeTheSettingsAreAcceptedAgainStillGetsItsOver) {
    Service service;
    NotificationAddress address{true, L"hooks.example.com", 443, L"/in"};
    BoothAlerts alerts;
    alerts.Configure(address, AlertService::Automatic, L"Booth", std::chrono::minutes(1), service.Post());
    AlertObservation unplugged{true, true, false, false};
    alerts.Observe(0ms, L"t0", unplugged);
    alerts.Observe(kMinute, L"t1", unplugged);
    ASSERT_TRUE(testing::WaitFor([&] { return service.Received().size() == 1; }));

    // OK in the settings
    alerts.Configure(address, AlertService::Automatic, L"Booth", std::chrono::minutes(5), service.Post());
    alerts.Observe(2 * kMinute, L"t2", unplugged);
    alerts.Observe(3 * kMinute, L"t3", AlertObservation{false, true, false, false});
    ASSERT_TRUE(testing::WaitFor([&] { return service.Received().size() == 2; }));
    EXPECT_EQ(nlohmann::json::parse(service.Received()[0]).at("state"), "raised");
    EXPECT_EQ(nlohmann::json::parse(service.Received()[1]).at("state"), "over");

    alerts.Configure(std::nullopt, AlertService::Automatic, L"Booth", std::chrono::minutes(5),
                     service.Post());
    EXPECT_FALSE(alerts.On());
}

// A self-hosted Google Chat gateway is no host the service is told by: the generic body is refused
// and the alert waits; once the operator chooses Google Chat, the alert waiting goes out in its
// format, and nothing else does.
TEST(BoothAlerts, AnAlertWaitingGoesOutInTheFormatOfTheServiceChosenMeanwhile) {
    testing::HttpReceiver chat(0, testing::HttpReceiver::Emulated::GoogleChat);
    std::string url = chat.Url("/v1/spaces/AAA/messages?key=K&token=SECRET");
    std::optional<NotificationAddress> address = ParseNotificationAddress(Utf8ToWide(url)).address;
    BoothAlerts alerts;
    alerts.Configure(address, AlertService::Automatic, L"Booth", std::chrono::minutes(1), PostHttpMessage);
    alerts.VendEndedAsFailed(L"t0", L"why");
    std::vector<std::wstring> notices;
    ASSERT_TRUE(testing::WaitFor([&] {
        for (const std::wstring& notice : alerts.TakeNotices())
            notices.push_back(notice);
        return !notices.empty();
    })) << "the refusal is told";
    EXPECT_NE(notices[0].find(L"Unknown name \"booth\""), std::wstring::npos) << WideToUtf8(notices[0]);
    alerts.Configure(address, AlertService::GoogleChat, L"Booth", std::chrono::minutes(1), PostHttpMessage);
    ASSERT_TRUE(
        testing::WaitFor([&] { return chat.Received().size() >= 2 && chat.Received().back().readable; }));
    std::vector<testing::HttpReceiver::Request> received = chat.Received();
    for (std::size_t i = 0; i + 1 < received.size(); ++i)
        EXPECT_EQ(received[i].status, 400) << received[i].body;
    EXPECT_EQ(
        received.back().shown,
        "Booth: a paid vend was ended as failed at t0 (why); the customer was not charged. Check the photo "
        "booth application.");
}

} // namespace
} // namespace cassivo
