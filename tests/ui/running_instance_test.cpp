// The one running Cassivo of a settings key: the named mutex and the marked main window, each
// instance played by a thread of the test (a mutex belongs to the thread that took it).
#include "platform/clock.h"
#include "ui/running_instance.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::WaitUntil;

const std::wstring kKey = L"SOFTWARE\\OrvaneSystems\\Cassivo\\RunningInstanceTest";

InstanceClaim ClaimOnAnotherThread(const std::wstring& key, std::chrono::milliseconds wait) {
    return std::async(std::launch::async, [&] { return InstanceLock(key).Claim(wait); }).get();
}

// A running instance's main window, minimised and marked, on a thread with its message loop.
class MarkedWindow {
public:
    MarkedWindow() {
        thread = std::thread([this] {
            HWND created =
                CreateWindowExW(0, L"STATIC", L"running instance", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                300, 200, nullptr, nullptr, nullptr, nullptr);
            ShowWindow(created, SW_MINIMIZE);
            MarkRunningInstanceWindow(created, kKey);
            threadId = GetCurrentThreadId();
            window = created;
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0)
                DispatchMessageW(&message);
            UnmarkRunningInstanceWindow(created, kKey);
            DestroyWindow(created);
        });
        WaitUntil([this] { return window.load() != nullptr; });
    }
    ~MarkedWindow() {
        PostThreadMessageW(threadId, WM_QUIT, 0, 0);
        thread.join();
    }
    std::atomic<HWND> window{nullptr};

private:
    DWORD threadId = 0;
    std::thread thread;
};

TEST(RunningInstance, SecondStartRestoresTheRunningWindowAndGivesWay) {
    InstanceLock running(kKey);
    ASSERT_EQ(running.Claim(), InstanceClaim::Taken);
    MarkedWindow mainWindow;
    ASSERT_TRUE(IsIconic(mainWindow.window));

    EXPECT_EQ(ClaimOnAnotherThread(kKey, 5s), InstanceClaim::ShownRunning);
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(mainWindow.window); })) << "restored";
    // A second look finds the same window: the start that gave way took nothing.
    EXPECT_EQ(ClaimOnAnotherThread(kKey, 5s), InstanceClaim::ShownRunning);
    // Another settings key is another program.
    EXPECT_EQ(ClaimOnAnotherThread(kKey + L"\\Other", 0ms), InstanceClaim::Taken);
}

// An instance that holds the mutex without a main window is starting or ending: a start waits
// for it and runs once it has gone, also when it went without letting the mutex go (killed).
TEST(RunningInstance, StartWaitsForAnInstanceWithoutWindow) {
    struct Case {
        const char* holder;
        // How long the holder keeps the mutex; none: beyond the wait.
        std::optional<std::chrono::milliseconds> hold;
        bool letsGo; // ends by letting it go; otherwise its thread ends holding it
        std::chrono::milliseconds wait;
        InstanceClaim expected;
    };
    const Case cases[] = {
        {"ends while waited for", 700ms, true, 10s, InstanceClaim::Taken},
        {"killed while holding it", 700ms, false, 10s, InstanceClaim::Taken},
        {"goes on without a window", std::nullopt, true, 800ms, InstanceClaim::RunningUnseen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        std::unique_ptr<InstanceLock> held = std::make_unique<InstanceLock>(kKey);
        std::atomic<bool> claimed{false}, done{false};
        std::thread holder([&] {
            claimed = held->Claim(0ms) == InstanceClaim::Taken;
            WaitUntil([&] { return done.load(); }, c.hold.value_or(60s));
            if (c.letsGo)
                held.reset();
        });
        ASSERT_TRUE(WaitUntil([&] { return claimed.load(); }));

        const std::chrono::milliseconds start = SystemClock().Now();
        {
            InstanceLock next(kKey);
            EXPECT_EQ(next.Claim(c.wait), c.expected);
            if (c.expected == InstanceClaim::Taken) {
                EXPECT_LT(SystemClock().Now() - start, c.wait) << "runs as soon as the holder has gone";
            }
            done = true;
            holder.join();
        }
        held.reset();
    }
}

} // namespace
} // namespace cassivo
