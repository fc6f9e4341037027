// The heartbeat on its own thread: calls while the booth can take payments, none while it cannot,
// the failure reported once to the services that take one, and the address's secret in no notice.
#include "alerts/heartbeat.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cassivo {
namespace {

using testing::WaitFor;

// A monitoring service that records the paths it was called at, and is down while told so.
struct Monitor {
    PostOutcome Call(const NotificationAddress& address) {
        std::lock_guard<std::mutex> hold(lock);
        ++attempts;
        if (down)
            return {false, L"the host " + address.host + L" could not be reached"};
        paths.push_back(address.path);
        return {true, {}};
    }
    std::vector<std::wstring> Paths() {
        std::lock_guard<std::mutex> hold(lock);
        return paths;
    }
    std::size_t Count() { return Paths().size(); }
    int Attempts() {
        std::lock_guard<std::mutex> hold(lock);
        return attempts;
    }
    void SetDown(bool isDown) {
        std::lock_guard<std::mutex> hold(lock);
        down = isDown;
    }

    std::mutex lock;
    bool down = false;
    int attempts = 0;
    std::vector<std::wstring> paths;
};

NotificationAddress Ping() {
    return {true, L"hc-ping.com", 443, L"/SECRET-UUID"};
}

TEST(Heartbeat, CallsWhileTheBoothCanTakePaymentsAndReportsTheFailureOnceWhenItCannot) {
    Monitor monitor;
    std::vector<std::wstring> notices;
    {
        Heartbeat heartbeat(Ping(), std::chrono::milliseconds(40),
                            [&](const NotificationAddress& address) { return monitor.Call(address); });
        // Starting, the adapter not yet there: no call and no failure.
        heartbeat.Observe(L"the card reader is not connected");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(monitor.Count(), 0u);

        heartbeat.Observe(L"");
        ASSERT_TRUE(WaitFor([&] { return monitor.Count() >= 3; })) << "a call every interval";

        heartbeat.Observe(L"the photo booth application is not found");
        ASSERT_TRUE(WaitFor(
            [&] { return !monitor.Paths().empty() && monitor.Paths().back() == L"/SECRET-UUID/fail"; }));
        const std::size_t stopped = monitor.Count();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(monitor.Count(), stopped)
            << "no call while the booth cannot take payments, the failure once";

        heartbeat.Observe(L"");
        ASSERT_TRUE(WaitFor([&] { return monitor.Count() > stopped; })) << "at once when it can again";
        EXPECT_EQ(monitor.Paths()[stopped], L"/SECRET-UUID");

        monitor.SetDown(true);
        const int before = monitor.Attempts();
        ASSERT_TRUE(WaitFor([&] { return monitor.Attempts() >= before + 2; }))
            << "tried while the service is down";
        monitor.SetDown(false);
        const std::size_t back = monitor.Count();
        ASSERT_TRUE(WaitFor([&] { return monitor.Count() > back; }));
        notices = heartbeat.TakeNotices();
    }
    EXPECT_EQ(
        notices,
        (std::vector<std::wstring>{
            L"Heartbeat to hc-ping.com stops: the photo booth application is not found (the failure is "
            L"reported at once)",
            L"Heartbeat to hc-ping.com goes on: the booth can take payments again",
            L"Heartbeat could not reach hc-ping.com: the host hc-ping.com could not be reached. It is tried "
            L"again at the next interval",
            L"Heartbeat reaches hc-ping.com again"}));
    for (const std::wstring& notice : notices)
        EXPECT_EQ(notice.find(L"SECRET"), std::wstring::npos);
}

TEST(Heartbeat, TheFailureGoesToTheServicesThatTakeOne) {
    const struct {
        const wchar_t* host;
        const wchar_t* path;
        const wchar_t* failure; // empty: none
    } cases[] = {
        {L"hc-ping.com", L"/0f1e2d3c", L"/0f1e2d3c/fail"},
        {L"hc-ping.com", L"/ping-key/booth-1/", L"/ping-key/booth-1/fail"},
        {L"hc-ping.com", L"/0f1e2d3c?rid=7", L"/0f1e2d3c/fail?rid=7"},
        {L"uptime.betterstack.com", L"/api/v1/heartbeat/TOKEN", L"/api/v1/heartbeat/TOKEN/fail"},
        {L"kuma.example.net", L"/api/push/TOKEN?status=up&msg=OK&ping=",
         L"/api/push/TOKEN?status=down&msg=OK&ping="},
        {L"kuma.example.net", L"/api/push/TOKEN", L"/api/push/TOKEN?status=down"},
        {L"cronitor.link", L"/p/KEY/booth", L""},
        {L"hc-ping.com.example.org", L"/x", L""},
    };
    for (const auto& c : cases) {
        std::optional<NotificationAddress> failure = FailureAddressOf({true, c.host, 443, c.path});
        if (*c.failure == L'\0') {
            EXPECT_FALSE(failure) << c.path;
            continue;
        }
        ASSERT_TRUE(failure) << c.path;
        EXPECT_EQ(failure->host, c.host);
        EXPECT_EQ(failure->path, c.failure);
    }
}

} // namespace
} // namespace cassivo
