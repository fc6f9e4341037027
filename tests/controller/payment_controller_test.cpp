// The controller tick while the session is not connected: the automatic reconnect with its
// countdown, the texts of the window, the photo booth status and the action list of the mode.
// The port range is empty, so a connect attempt fails at once without touching a port.
#include "controller/payment_controller.h"
#include "support/fake_desktop.h"
#include "support/manual_clock.h"
#include "support/press_connect.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::FakeDesktop;
using testing::ManualClock;
using testing::RecordingView;

// The session and the controller share one manual clock, so for both of them time moves only when
// a test advances it. The clock is declared first and therefore outlives them.
class DisconnectedControllerTest : public ::testing::Test {
protected:
    // Equal bounds are what leaves no port to try, so an attempt in these tests ends with the
    // "Unable to connect" line.
    DisconnectedControllerTest() { settings.minComPort = settings.maxComPort = 1; }

    ManualClock clock;
    CVUR2URA session{clock};
    Settings settings;
    FakeDesktop desktop;
    RecordingView view;
    PaymentController controller{session, settings, desktop, clock, view};
};

TEST_F(DisconnectedControllerTest, AutoConnectTriesAtTheFirstTickThenCountsDownTenSeconds) {
    settings.autoConnect = true;
    controller.OnTimer();
    // The caption shows the attempt while it runs; the tick does not wait for it.
    EXPECT_EQ(view.history, (std::vector<std::wstring>{
                                L"mdb status: Not connected to reader, status: OFF",
                                L"caption: Cassivo - Disconnected, auto reconnecting...",
                                L"connect button: Connect",
                                L"device info: MDB-USB Interface not connected",
                                L"booth status: Fotivo is not running",
                            }));
    // Its outcome is logged when it ends.
    const std::size_t before = view.history.size();
    // The log line and the second button text arrive during this wait, not during the tick, so the
    // history is cut at its size before the wait to look at them alone.
    ASSERT_TRUE(testing::WaitForScan(controller, session));
    EXPECT_EQ(std::vector<std::wstring>(view.history.begin() + static_cast<std::ptrdiff_t>(before),
                                        view.history.end()),
              (std::vector<std::wstring>{L"log: Unable to connect to VUR2URA interface",
                                         L"connect button: Connect"}));
    // These ticks come 1000 to 11000 ms after the first attempt. Up to 10000 ms they only count
    // down; the one at 11000 ms is past the wait and tries again. Waiting after each tick lets
    // that second attempt log its failure before the final check; with no attempt running, the
    // wait simply succeeds.
    for (int second = 1; second <= 11; ++second) {
        clock.Advance(1000);
        controller.OnTimer();
        ASSERT_TRUE(testing::WaitForScan(controller, session));
    }
    std::vector<std::wstring> captions{L"Cassivo - Disconnected, auto reconnecting..."};
    // The value is 10 at 1000 ms and 1 at 10000 ms. With an attempt at either end, twelve captions
    // are expected.
    for (int left = 10; left >= 1; --left)
        captions.push_back(L"Cassivo - Disconnected, auto reconnect in " + std::to_wstring(left) + L" secs");
    captions.push_back(L"Cassivo - Disconnected, auto reconnecting...");
    EXPECT_EQ(view.TextsSet(ViewText::Caption), captions);
    EXPECT_EQ(view.LogTexts(), std::vector<std::wstring>(2, L"Unable to connect to VUR2URA interface"));
}

TEST_F(DisconnectedControllerTest, WithoutAutoConnectNothingIsTriedAndUnchangedTextsAreNotSetAgain) {
    controller.OnTimer();
    // A minute is far beyond the ten seconds between attempts, so a reconnect that ignored the
    // setting would show up in the history.
    clock.Advance(60000);
    controller.OnTimer();
    // Two ticks leave one entry for each label. The connect button is absent because no attempt
    // was made; in the auto connect test its text is set as an attempt starts and again as it
    // ends.
    EXPECT_EQ(view.history, (std::vector<std::wstring>{
                                L"mdb status: Not connected to reader, status: OFF",
                                L"caption: Cassivo - Disconnected",
                                L"device info: MDB-USB Interface not connected",
                                L"booth status: Fotivo is not running",
                            }));

    // The not-connected line follows the state without ever being logged.
    session.SetReaderState(ReaderState::INIT);
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::MdbStatus), L"Not connected to reader, status: INIT");
    EXPECT_TRUE(view.lines.empty());
    // The reader is enabled for a missing status only when connected.
    EXPECT_FALSE(session.Snapshot().readerEnabled);
}

// Both modes have a window with the status "Welcome" and an action with that pattern, so only
// connectionMode can decide which window is read and which list runs.
TEST_F(DisconnectedControllerTest, TheStatusOfTheModesWindowRunsTheModesActions) {
    settings.connectionMode = ConnectionMode::Kiosk;
    CPhotoBoothAction fotivo;
    fotivo.name = L"Fotivo";
    fotivo.pattern = L"Welcome";
    CPhotoBoothAction kiosk = fotivo;
    kiosk.name = L"Kiosk";
    kiosk.command = L"Payment accepted";
    settings.fotivoActions = {fotivo};
    settings.kioskActions = {kiosk};
    desktop.AddWindow(L"Orvane Systems Photobooth - Welcome");
    WindowHandle kioskWindow = desktop.AddWindow(L"Orvane Kiosk - Welcome");
    // The session starts in OFF. The kiosk action keeps its default state, which its log line
    // shows as IDLE, so the reader has to be there for it to match.
    session.SetReaderState(ReaderState::IDLE);

    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::BoothStatus), L"Kiosk status: Welcome");
    // The whole log is compared to catch a line from the Fotivo action. That action is given no
    // command, so the sent messages alone would not reveal that it ran.
    EXPECT_EQ(view.LogTexts(), (std::vector<std::wstring>{L"Action: 'Kiosk', IDLE, cmd: Payment accepted",
                                                          L"Sending photo booth command: Payment accepted"}));
    ASSERT_EQ(desktop.sent.size(), 1u);
    EXPECT_EQ(desktop.sent[0].target, kioskWindow);
}

TEST_F(DisconnectedControllerTest, ARequestInCreditIsWithdrawnWhenThePhotoBoothWindowGoesAway) {
    WindowHandle booth = desktop.AddWindow(L"Orvane Systems Photobooth - Insert card");
    session.SetReaderState(ReaderState::CREDIT);
    session.SetRequest(250, 7);
    // With the window open, a tick leaves the request as it is. This makes the closed window the
    // cause of the zero amount after the next tick.
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::BoothStatus), L"Screen - Insert card");
    EXPECT_EQ(session.GetRequestAmount(), 250);

    desktop.Close(booth);
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::BoothStatus), L"Fotivo is not running");
    EXPECT_EQ(session.GetRequestAmount(), 0);
    // The product number goes with the amount: 250 and 7 both return to 0, so no half of the
    // request stays behind.
    EXPECT_EQ(session.Snapshot().productNumber, 0);
}

} // namespace
} // namespace cassivo
