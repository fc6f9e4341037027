// The connect scan never holds the window: a COM port that takes long to open (as virtual ports
// of some Bluetooth and USB drivers do) is opened on the reader thread while the tick goes on,
// a second press of Connect starts no second scan, and the outcome is logged when the scan ends.
#include "controller/payment_controller.h"
#include "support/booth_actions.h"
#include "support/fake_desktop.h"
#include "support/manual_clock.h"
#include "support/press_connect.h"
#include "support/recording_view.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::FakeDesktop;
using testing::ManualClock;
using testing::RecordingView;

// COM1, slow to open: each open waits until the test lets it go (at most five seconds), then
// finds no device.
class SlowPort {
public:
    std::unique_ptr<SerialPort> Open() {
        std::unique_lock<std::mutex> guard(lock);
        ++opens;
        inside = true;
        changed.wait_for(guard, std::chrono::seconds(5), [this] { return released; });
        inside = false;
        return nullptr;
    }
    void Release() {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
    }
    bool Inside() const {
        std::lock_guard<std::mutex> guard(lock);
        return inside;
    }
    int Opens() const {
        std::lock_guard<std::mutex> guard(lock);
        return opens;
    }

private:
    mutable std::mutex lock;
    std::condition_variable changed;
    bool inside = false;
    bool released = false;
    int opens = 0;
};

TEST(ConnectScan, APortSlowToOpenNeverHoldsTheTickAndASecondPressStartsNoSecondScan) {
    SlowPort slow;
    ReaderSessionPlatform platform;
    platform.openPort = [&slow](int) { return slow.Open(); };
    ManualClock clock;
    CVUR2URA session(clock, platform);
    Settings settings;
    settings.autoConnect = true;
    settings.minComPort = 1;
    settings.maxComPort = 2;
    settings.fotivoActions = testing::ActionsForAnotherTest();
    FakeDesktop desktop;
    RecordingView view;
    PaymentController controller(session, settings, desktop, clock, view);

    controller.OnTimer(); // starts the automatic attempt
    ASSERT_TRUE(testing::WaitFor([&] { return slow.Inside(); }));
    for (int second = 1; second <= 3; ++second) {
        clock.Advance(1s);
        controller.OnTimer();
        controller.OnConnect(); // pressed again while the scan runs
        EXPECT_TRUE(slow.Inside()) << "the tick returned while the port was still opening";
        EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Disconnected, auto reconnecting...");
    }
    EXPECT_EQ(slow.Opens(), 1);
    EXPECT_TRUE(view.LogTexts().empty()) << "nothing is logged before the scan ends";

    slow.Release();
    ASSERT_TRUE(testing::WaitForScan(controller, session));
    EXPECT_EQ(view.LogTexts(), std::vector<std::wstring>{L"Unable to connect to VUR2URA interface"});
    EXPECT_EQ(slow.Opens(), 1);
    clock.Advance(1s);
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Disconnected, auto reconnect in 10 secs");
}

} // namespace
} // namespace cassivo
