// The controller tick with the session connected to an adapter that only answers the handshake:
// the session's state changes only with what the test has the adapter send, so every tick's texts
// are known.
#include "controller/payment_controller.h"
#include "link/reader_session.h"
#include "support/booth_actions.h"
#include "support/fake_desktop.h"
#include "support/handshake_adapter.h"
#include "support/manual_clock.h"
#include "support/press_connect.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::ComFolder;
using testing::FakeDesktop;
using testing::HandshakeAdapter;
using testing::ManualClock;
using testing::RecordingView;

class ConnectedControllerTest : public ::testing::Test {
protected:
    ConnectedControllerTest() {
        settings.minComPort = 1;
        settings.maxComPort = 5;
        settings.alwaysIdle = false;
        settings.fotivoActions = testing::ActionsForAnotherTest();
    }

    ComFolder folder;
    HandshakeAdapter adapter{folder, 3};
    ManualClock clock; // the controller's; the session keeps the system clock for its reader thread
    CVUR2URA session;
    Settings settings;
    FakeDesktop desktop;
    RecordingView view;
    PaymentController controller{session, settings, desktop, clock, view};
};

TEST_F(ConnectedControllerTest, ConnectAndDisconnectThroughTheButton) {
    ASSERT_TRUE(testing::PressConnect(controller, session));
    ASSERT_TRUE(session.IsConnected());
    EXPECT_EQ(view.LogTexts(), std::vector<std::wstring>{L"Connected to VUR2URA interface on COM3"});
    EXPECT_EQ(view.GetText(ViewText::ConnectButton), L"Disconnect");

    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Connected to COM3, Authorization first/idle mode");
    EXPECT_EQ(view.GetText(ViewText::DeviceInfo), L"MDB-USB Interface F/W 3.0.4.2, H/W: 2.1");

    // The caption tells the mode the adapter reported, not the setting.
    adapter.Send("d,STATUS,INIT,1");
    // The reader thread takes in the line in its own time, so this polls for about 2 seconds at
    // most (200 waits of 10 ms). If the mode has not changed by then, the caption check after the
    // tick fails.
    for (int i = 0; i < 200 && !session.IsAlwaysIdleActive(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::Caption),
              L"Cassivo - Connected to COM3, Selection first/always idle mode");

    view.Forget();
    // The handler that connected now disconnects, and has done so when it returns: the state, the
    // log line and the button text are checked with no tick in between. The other labels are
    // checked after the next tick.
    controller.OnConnect();
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(view.history, (std::vector<std::wstring>{L"log: Disconnect from VUR2URA interface",
                                                       L"connect button: Connect"}));
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::MdbStatus), L"Not connected to reader, status: OFF");
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Disconnected");
    EXPECT_EQ(view.GetText(ViewText::DeviceInfo), L"MDB-USB Interface not connected");
}

TEST_F(ConnectedControllerTest, AfterADisconnectClickAutoConnectWaitsForTenSecondsAfterItsLastAttempt) {
    settings.autoConnect = true;
    controller.OnTimer();
    ASSERT_TRUE(testing::WaitForScan(controller, session));
    ASSERT_TRUE(session.IsConnected());
    EXPECT_EQ(view.LogTexts(), std::vector<std::wstring>{L"Connected to VUR2URA interface on COM3"});
    clock.Advance(1s);
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Connected to COM3, Authorization first/idle mode");

    controller.OnConnect();
    clock.Advance(1s);
    controller.OnTimer();
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Disconnected, auto reconnect in 9 secs");
    clock.Advance(8s);
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Disconnected, auto reconnect in 1 secs");
    clock.Advance(1ms);
    controller.OnTimer();
    ASSERT_TRUE(testing::WaitForScan(controller, session));
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(view.LogTextsStartingWith(L"Connected to "),
              std::vector<std::wstring>(2, L"Connected to VUR2URA interface on COM3"));
}

} // namespace
} // namespace cassivo
