// The booth's alerts across the settings accepted again while a condition is told.
#include "alerts/booth_alerts.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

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
        return [this](const NotificationAddress&, const std::string& body) {
            std::lock_guard<std::mutex> hold(lock);
            received.push_back(body);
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
    alerts.Configure(address, L"Booth", std::chrono::minutes(1), service.Post());
    AlertObservation unplugged{true, true, false, false};
    alerts.Observe(0ms, L"t0", unplugged);
    alerts.Observe(kMinute, L"t1", unplugged);
    ASSERT_TRUE(testing::WaitFor([&] { return service.Received().size() == 1; }));

    alerts.Configure(address, L"Booth", std::chrono::minutes(5), service.Post()); // OK in the settings
    alerts.Observe(2 * kMinute, L"t2", unplugged);
    alerts.Observe(3 * kMinute, L"t3", AlertObservation{false, true, false, false});
    ASSERT_TRUE(testing::WaitFor([&] { return service.Received().size() == 2; }));
    EXPECT_NE(service.Received()[0].find("\"state\":\"raised\""), std::string::npos);
    EXPECT_NE(service.Received()[1].find("\"state\":\"over\""), std::string::npos);

    alerts.Configure(std::nullopt, L"Booth", std::chrono::minutes(5), service.Post());
    EXPECT_FALSE(alerts.On());
}

} // namespace
} // namespace cassivo
