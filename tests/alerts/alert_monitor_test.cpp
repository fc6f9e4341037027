// Which conditions are told, when, and once.
#include "alerts/alert_monitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kMinute = std::chrono::minutes{1};

// "kind raised|over since" for each alert.
std::vector<std::string> Told(const std::vector<Alert>& alerts) {
    std::vector<std::string> told;
    for (const Alert& alert : alerts)
        told.push_back(std::to_string(static_cast<int>(alert.kind)) + (alert.over ? " over " : " raised ") +
                       std::string(alert.since.begin(), alert.since.end()));
    return told;
}

struct Moment {
    int minute;
    AlertObservation seen;
    std::vector<std::string> told;
};

TEST(AlertMonitor, TellsAConditionOnceItHasLastedAndOnceWhenItIsOver) {
    AlertObservation fine{false, true, true, false};
    AlertObservation unplugged{true, true, true, false};
    AlertObservation boothGone{false, false, true, false};
    AlertObservation boothGoneReaderOff{false, false, false, false};
    AlertObservation journalLocked{false, true, true, true};
    const std::vector<Moment> moments = {
        {0, fine, {}},
        {1, unplugged, {}}, // not long enough yet
        {5, unplugged, {}},
        {6, unplugged, {"0 raised 1"}}, // five minutes since minute 1
        {7, unplugged, {}},             // told once
        {8, fine, {"0 over 1"}},
        {9, unplugged, {}},
        {10, fine, {}},               // over before it lasted: never told
        {20, boothGoneReaderOff, {}}, // nobody can pay: nothing to tell
        {30, boothGoneReaderOff, {}},
        {31, boothGone, {}},
        {36, boothGone, {"1 raised 31"}},
        {37, boothGoneReaderOff, {}}, // still not found: not over
        {38, fine, {"1 over 31"}},
        {40, journalLocked, {}},
        {45, journalLocked, {"2 raised 40"}},
        {46, fine, {"2 over 40"}},
    };
    AlertMonitor monitor(std::chrono::minutes(5));
    for (const Moment& moment : moments) {
        std::wstring now = std::to_wstring(moment.minute);
        EXPECT_EQ(Told(monitor.Observe(moment.minute * kMinute, now, moment.seen)), moment.told)
            << "minute " << moment.minute;
    }
}

TEST(AlertMonitor, ConditionsAreToldEachOnItsOwn) {
    AlertMonitor monitor(std::chrono::minutes(1));
    AlertObservation everything{true, false, true, true};
    EXPECT_TRUE(monitor.Observe(0ms, L"0", everything).empty());
    EXPECT_EQ(Told(monitor.Observe(kMinute, L"1", everything)),
              (std::vector<std::string>{"0 raised 0", "1 raised 0", "2 raised 0"}));
    AlertObservation adapterBack = everything;
    adapterBack.adapterMissing = false;
    EXPECT_EQ(Told(monitor.Observe(2 * kMinute, L"2", adapterBack)), (std::vector<std::string>{"0 over 0"}));
}

} // namespace
} // namespace cassivo
