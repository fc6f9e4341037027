// The controller tick with the session connected to an adapter that only answers the handshake:
// the session's state changes only when the test sets it, so every tick's texts are known.
#include "controller/payment_controller.h"
#include "support/fake_desktop.h"
#include "support/handshake_adapter.h"
#include "support/manual_clock.h"
#include "support/press_connect.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace cassivo {
namespace {

using testing::ComFolder;
using testing::FakeDesktop;
using testing::HandshakeAdapter;
using testing::ManualClock;
using testing::RecordingView;

// The view, noting with each log line whether the reader was enabled as the line was written.
struct NotingView : RecordingView {
    explicit NotingView(const CVUR2URA& session) : session(session) {}
    // The base call comes first and exactly one flag follows it, so entry i of enabledAsWritten
    // belongs to log line i. The index lookup in the missing status test relies on this pairing,
    // so both lists have to be cleared together before it.
    void AppendLogLine(const std::wstring& line) override {
        RecordingView::AppendLogLine(line);
        enabledAsWritten.push_back(session.Snapshot().readerEnabled);
    }
    const CVUR2URA& session;
    std::vector<bool> enabledAsWritten;
};

// The adapter sits on COM3, inside the range 1 to 5, so a connect attempt succeeds on a known
// port. Members are destroyed in reverse order: the controller goes first, then the view and the
// session, and the adapter and its folder last, so the adapter is still there while the session
// shuts down.
class ConnectedControllerTest : public ::testing::Test {
protected:
    ConnectedControllerTest() {
        settings.minComPort = 1;
        settings.maxComPort = 5;
        settings.alwaysIdle = false;
    }

    std::vector<std::wstring> LoggedStartingWith(const std::wstring& prefix) const {
        std::vector<std::wstring> found;
        for (const std::wstring& line : view.LogTexts())
            if (line.starts_with(prefix))
                found.push_back(line);
        return found;
    }

    ComFolder folder;
    HandshakeAdapter adapter{folder, 3};
    ManualClock clock; // the controller's; the session keeps the system clock for its reader thread
    CVUR2URA session;
    Settings settings;
    FakeDesktop desktop;
    NotingView view{session};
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

TEST_F(ConnectedControllerTest, TheMdbStatusLineIsLoggedOncePerChange) {
    desktop.AddWindow(L"Orvane Systems Photobooth - Ready");
    ASSERT_TRUE(testing::PressConnect(controller, session));
    ASSERT_TRUE(session.IsConnected());
    controller.OnTimer(); // the label still holds "Initialising...": the first line is logged
    controller.OnTimer();
    session.SetRequest(150, 1);
    controller.OnTimer();
    controller.OnTimer();
    session.SetReaderState(ReaderState::IDLE);
    controller.OnTimer();
    // The amount shown drops from 150 to 0 along with the failed status, so two parts of the line
    // change at the next tick, yet only one entry is added.
    session.SetTransactionStatus(TransactionFailed);
    controller.OnTimer();
    controller.OnTimer();
    // Seven ticks give four entries: the repeated ticks after the first line, after the request
    // and after the failure add none. The prefix keeps the connect line out of the comparison.
    EXPECT_EQ(LoggedStartingWith(L"MDB Status: "),
              (std::vector<std::wstring>{
                  L"MDB Status: OFF, request amount=0, TransactionNone",
                  L"MDB Status: OFF, request amount=150, TransactionNone",
                  L"MDB Status: IDLE, request amount=150, TransactionNone",
                  L"MDB Status: IDLE, request amount=0, TransactionFailed",
              }));
    EXPECT_EQ(view.GetText(ViewText::MdbStatus), L"MDB Status: IDLE, request amount=0, TransactionFailed");
}

// The reader is switched in every case, but the log depends on its state: enabling is logged in
// INIT and not in IDLE, disabling in IDLE and not in INIT.
TEST_F(ConnectedControllerTest, AMissingPhotoBoothStatusEnablesOrDisablesTheReader) {
    ASSERT_TRUE(testing::PressConnect(controller, session));
    ASSERT_TRUE(session.IsConnected());
    const struct {
        bool disable;
        ReaderState state;
        std::wstring shown;
        std::wstring logged; // empty: nothing logged
        bool enabled;
    } cases[] = {
        {false, ReaderState::INIT, L"Fotivo is not running", L"Fotivo is not running, enable reader", true},
        {false, ReaderState::IDLE, L"Fotivo is not running", L"", true},
        {true, ReaderState::IDLE, L"Fotivo is not running, disable reader",
         L"Fotivo is not running, disable reader", false},
        {true, ReaderState::INIT, L"Fotivo is not running, disable reader", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        settings.disableWhenNotInPhotoBoothMode = c.disable;
        // Starting from the opposite value forces the tick to do the switching. Otherwise the
        // cases that log nothing would also pass with a tick that leaves the reader alone.
        session.SetReaderEnabled(!c.enabled);
        session.SetReaderState(c.state);
        view.lines.clear();
        view.enabledAsWritten.clear();
        controller.OnTimer();
        // The line is in the log before the reader is asked: its thread may send the command at once.
        if (!c.logged.empty()) {
            std::vector<std::wstring> texts = view.LogTexts();
            auto line = std::find(texts.begin(), texts.end(), c.logged);
            ASSERT_NE(line, texts.end());
            // In case 0 the flag must still be false as the enable line is written, although it is
            // true once the tick is over. The assertion above keeps a missing line from giving an
            // index past the end.
            EXPECT_EQ(view.enabledAsWritten[static_cast<std::size_t>(line - texts.begin())], !c.enabled);
        }
        view.lines.clear(); // the MDB status line of the new state
        // The second tick is expected to log the line again although the reader already has the
        // wanted value. Unlike the MDB status line, this one is not held back until something
        // changes.
        controller.OnTimer();
        EXPECT_EQ(view.GetText(ViewText::BoothStatus), c.shown);
        EXPECT_EQ(view.LogTexts(), c.logged.empty() ? std::vector<std::wstring>{} : std::vector{c.logged});
        EXPECT_EQ(session.Snapshot().readerEnabled, c.enabled);
    }
}

TEST_F(ConnectedControllerTest, AfterADisconnectClickAutoConnectWaitsForTenSecondsAfterItsLastAttempt) {
    settings.autoConnect = true;
    controller.OnTimer();
    // The attempt runs outside the tick, so its result can be checked only after this wait. The
    // manual clock stands still meanwhile, which puts the attempt at 0 ms for the countdown below.
    ASSERT_TRUE(testing::WaitForScan(controller, session));
    ASSERT_TRUE(session.IsConnected());
    EXPECT_EQ(view.LogTexts(), std::vector<std::wstring>{L"Connected to VUR2URA interface on COM3"});
    clock.Advance(1000);
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Connected to COM3, Authorization first/idle mode");

    controller.OnConnect();
    clock.Advance(1000);
    // This is 2000 ms after the attempt and 1000 ms after the click. Counted from the attempt,
    // 8000 ms are left, shown as 9; counted from the click it would be 10. The number is the whole
    // seconds left plus one, so at exactly 10000 ms it is 1 and not 0.
    controller.OnTimer();
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Disconnected, auto reconnect in 9 secs");
    clock.Advance(8000);
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Disconnected, auto reconnect in 1 secs");
    // The wait must be exceeded, not just reached: at 10000 ms the caption still counts, at 10001
    // ms the tick starts a new attempt.
    clock.Advance(1);
    controller.OnTimer();
    ASSERT_TRUE(testing::WaitForScan(controller, session));
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(LoggedStartingWith(L"Connected to "),
              std::vector<std::wstring>(2, L"Connected to VUR2URA interface on COM3"));
}

} // namespace
} // namespace cassivo
