// The booth's alerts across the settings accepted again while a condition is told, or while an
// alert waits for a service that refuses its format.
#include "alerts/booth_alerts.h"
#include "alerts/http_post.h"
#include "journal/journal_file.h"
#include "journal/journal_row.h"
#include "platform/text.h"
#include "support/http_receiver.h"
#include "support/sample_row.h"
#include "support/temp_folder.h"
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

// A day at the booth on the manual clock: the booth open for its quiet hours without a sale is
// told once and the next sale ends it; at the report's time the day's takings arrive with the
// figures the sales summary reads from the same journal files; a start after an unexpected end is
// told once. Each reaches the service in order.
TEST(BoothAlerts, AQuietBoothTheDaysTakingsAndAStartAfterAnUnexpectedEndReachTheOperator) {
    testing::TempFolder folder;
    JournalFiles files(folder.path, "Booth");
    std::string rows = JournalFileStart();
    auto row = [](long long payment, PaymentEventKind event, int amount, const char* time) {
        return FormatJournalRow(testing::SampleRowAt(payment, event, amount, time));
    };
    rows += row(1, PaymentEventKind::Approved, 150, "2027-01-02 09:10:00 +01:00");
    rows += row(1, PaymentEventKind::Completed, 150, "2027-01-02 09:10:01 +01:00");
    rows += row(2, PaymentEventKind::Declined, 150, "2027-01-02 10:00:00 +01:00");
    rows += row(3, PaymentEventKind::Approved, 300, "2027-01-02 13:05:00 +01:00");
    rows += row(3, PaymentEventKind::Completed, 300, "2027-01-02 13:05:01 +01:00");
    testing::TempFolder::Write(JournalFilePath(files, "2027-01").wstring(), rows);

    Service service;
    BoothAlerts alerts;
    alerts.Configure(NotificationAddress{true, L"hooks.example.com", 443, L"/in"}, AlertService::Slack,
                     L"Booth", std::chrono::minutes(5), service.Post());
    alerts.ConfigureReports(std::chrono::hours(2), 21 * 60 + 30, files);
    alerts.StartedAgain(L"2027-01-02 03:40:00 +01:00", L"Payment 41, open then, is on record as lost");
    std::chrono::milliseconds now{0};
    auto minute = [&](int hour, int min, bool open, bool sold = false) {
        now += kMinute;
        alerts.ObserveDay(now, WallTime{2027, 1, 2, hour, min, 0, 60}, open, sold);
    };
    minute(9, 10, true, true);        // the sale of 9:10
    for (int m = 11; m < 60 * 4; ++m) // open until 13:00, closed for an hour in between
        minute(9 + m / 60, m % 60, m < 120 || m >= 180);
    minute(13, 5, true, true);
    for (int m = 13 * 60 + 6; m <= 21 * 60 + 30; ++m)
        minute(m / 60, m % 60, false);

    ASSERT_TRUE(testing::WaitFor([&] { return service.Received().size() == 4; }));
    std::vector<std::string> texts;
    for (const std::string& body : service.Received())
        texts.push_back(nlohmann::json::parse(body).value("text", ""));
    EXPECT_EQ(texts[0],
              WideToUtf8(L"Booth: Cassivo started again after it ended unexpectedly (the power, Windows "
                         L"or the process); it was last seen running at 2027-01-02 03:40:00 +01:00. "
                         L"Payment 41, open then, is on record as lost."));
    EXPECT_EQ(texts[1],
              "Booth: no sale since 2027-01-02 09:10:00 +01:00, although the booth has been open for "
              "2 h 0 min. Check that customers can reach the booth and that the card reader takes cards.");
    EXPECT_EQ(texts[2],
              "Booth: a sale again (there was none since 2027-01-02 09:10:00 +01:00, open for 2 h 49 min).");
    const SalesSummary summary = ReadSalesSummary(files, {2027, 1, 2});
    ASSERT_EQ(summary.today.approved, 2);
    EXPECT_EQ(texts[3],
              WideToUtf8(DailyReportText(L"Booth", {2027, 1, 2}, summary, std::chrono::minutes(169))));
    EXPECT_EQ(texts[3],
              "Booth, takings of 2027-01-02: 2 sales, 4.50; 1 declined; 0 vends ended as failed (not "
              "charged); last sale at 13:05; open 2 h 49 min.");
}

} // namespace
} // namespace cassivo
