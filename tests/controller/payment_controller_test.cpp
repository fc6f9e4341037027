// The controller tick: the automatic reconnect with its countdown on a real session that is not
// connected (its port range is empty, so a connect attempt fails at once without touching a
// port); the texts of the window, the photo booth status, the action list of the mode, the rule
// for a missing status, the reader's news and the close on a recording reader, whose state the
// test sets.
#include "controller/payment_controller.h"
#include "link/reader_session.h"
#include "support/booth_actions.h"
#include "support/fake_desktop.h"
#include "support/manual_clock.h"
#include "support/press_connect.h"
#include "support/recording_reader.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::FakeDesktop;
using testing::ManualClock;
using testing::RecordingReader;
using testing::RecordingView;

class DisconnectedControllerTest : public ::testing::Test {
protected:
    DisconnectedControllerTest() {
        settings.minComPort = settings.maxComPort = 1;
        settings.fotivoActions = testing::ActionsForAnotherTest();
    }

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
    ASSERT_TRUE(testing::WaitForScan(controller, session));
    EXPECT_EQ(std::vector<std::wstring>(view.history.begin() + static_cast<std::ptrdiff_t>(before),
                                        view.history.end()),
              (std::vector<std::wstring>{L"log: Unable to connect to VUR2URA interface",
                                         L"connect button: Connect"}));
    for (int second = 1; second <= 11; ++second) {
        clock.Advance(1s);
        controller.OnTimer();
        ASSERT_TRUE(testing::WaitForScan(controller, session));
    }
    std::vector<std::wstring> captions{L"Cassivo - Disconnected, auto reconnecting..."};
    for (int left = 10; left >= 1; --left)
        captions.push_back(L"Cassivo - Disconnected, auto reconnect in " + std::to_wstring(left) + L" secs");
    captions.push_back(L"Cassivo - Disconnected, auto reconnecting...");
    EXPECT_EQ(view.TextsSet(ViewText::Caption), captions);
    EXPECT_EQ(view.LogTexts(), std::vector<std::wstring>(2, L"Unable to connect to VUR2URA interface"));
}

// The view, noting with each log line how many intents the reader had been given as it was written.
struct NotingView : RecordingView {
    explicit NotingView(const RecordingReader& reader) : reader(reader) {}
    void AppendLogLine(const std::wstring& line) override {
        RecordingView::AppendLogLine(line);
        intentsAsWritten.push_back(reader.intents.size());
    }
    const RecordingReader& reader;
    std::vector<std::size_t> intentsAsWritten;
};

// The controller over a recording reader that starts as a session not connected shows itself.
class ControllerTest : public ::testing::Test {
protected:
    ControllerTest() {
        reader.snapshot.deviceInfo = L"MDB-USB Interface not connected";
        settings.fotivoActions = testing::ActionsForAnotherTest();
    }

    // Connected to an adapter on COM3 in authorization first mode.
    void Connect() {
        reader.snapshot.connected = true;
        reader.snapshot.thread = ReaderThreadState::Running;
        reader.snapshot.portName = L"COM3";
        reader.snapshot.deviceInfo = L"MDB-USB Interface F/W 3.0.4.2, H/W: 2.1";
    }

    ManualClock clock;
    RecordingReader reader;
    Settings settings;
    FakeDesktop desktop;
    NotingView view{reader};
    PaymentController controller{reader, settings, desktop, clock, view};
};

TEST_F(ControllerTest, WithoutAutoConnectNothingIsTriedAndUnchangedTextsAreNotSetAgain) {
    controller.OnTimer();
    clock.Advance(1min);
    controller.OnTimer();
    EXPECT_EQ(view.history, (std::vector<std::wstring>{
                                L"mdb status: Not connected to reader, status: OFF",
                                L"caption: Cassivo - Disconnected",
                                L"device info: MDB-USB Interface not connected",
                                L"booth status: Fotivo is not running",
                            }));
    EXPECT_TRUE(reader.Of(ReaderIntent::Kind::Connect).empty());

    // The not-connected line follows the state without ever being logged.
    reader.snapshot.readerState = ReaderState::INIT;
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::MdbStatus), L"Not connected to reader, status: INIT");
    EXPECT_TRUE(view.lines.empty());
    // The reader is enabled for a missing status only when connected.
    EXPECT_EQ(reader.Stated(), std::vector<std::string>{});
}

TEST_F(ControllerTest, TheStatusOfTheModesWindowRunsTheModesActions) {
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
    reader.snapshot.readerState = ReaderState::IDLE;

    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::BoothStatus), L"Kiosk status: Welcome");
    EXPECT_EQ(view.LogTexts(), (std::vector<std::wstring>{L"Action: 'Kiosk', IDLE, cmd: Payment accepted",
                                                          L"Sending photo booth command: Payment accepted"}));
    ASSERT_EQ(desktop.sent.size(), 1u);
    EXPECT_EQ(desktop.sent[0].target, kioskWindow);
}

TEST_F(ControllerTest, ARequestInCreditIsWithdrawnWhenThePhotoBoothWindowGoesAway) {
    WindowHandle booth = desktop.AddWindow(L"Orvane Systems Photobooth - Insert card");
    reader.snapshot.readerState = ReaderState::CREDIT;
    reader.snapshot.requestAmount = 250;
    reader.snapshot.productNumber = 7;
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::BoothStatus), L"Screen - Insert card");
    EXPECT_EQ(reader.Stated(), std::vector<std::string>{});

    desktop.Close(booth);
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::BoothStatus), L"Fotivo is not running");
    EXPECT_EQ(reader.Stated(), std::vector<std::string>{"Withdraw 0 for 0"});
}

TEST_F(ControllerTest, TheMdbStatusLineIsLoggedOncePerChange) {
    desktop.AddWindow(L"Orvane Systems Photobooth - Ready");
    Connect();
    controller.OnTimer(); // the label still holds "Initialising...": the first line is logged
    controller.OnTimer();
    reader.snapshot.requestAmount = 150;
    reader.snapshot.productNumber = 1;
    controller.OnTimer();
    controller.OnTimer();
    reader.snapshot.readerState = ReaderState::IDLE;
    controller.OnTimer();
    // A failed transaction withdraws the request.
    reader.snapshot.transactionStatus = TransactionFailed;
    reader.snapshot.requestAmount = 0;
    controller.OnTimer();
    controller.OnTimer();
    EXPECT_EQ(view.LogTextsStartingWith(L"MDB Status: "),
              (std::vector<std::wstring>{
                  L"MDB Status: OFF, request amount=0, TransactionNone",
                  L"MDB Status: OFF, request amount=150, TransactionNone",
                  L"MDB Status: IDLE, request amount=150, TransactionNone",
                  L"MDB Status: IDLE, request amount=0, TransactionFailed",
              }));
    EXPECT_EQ(view.GetText(ViewText::MdbStatus), L"MDB Status: IDLE, request amount=0, TransactionFailed");
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Connected to COM3, Authorization first/idle mode");
}

TEST_F(ControllerTest, AMissingPhotoBoothStatusEnablesOrDisablesTheReader) {
    Connect();
    const struct {
        bool disable;
        ReaderState state;
        std::wstring shown;
        std::wstring logged; // empty: nothing logged
        std::string asked;
    } cases[] = {
        {false, ReaderState::INIT, L"Fotivo is not running", L"Fotivo is not running, enable reader",
         "Enable"},
        {false, ReaderState::IDLE, L"Fotivo is not running", L"", "Enable"},
        {true, ReaderState::IDLE, L"Fotivo is not running, disable reader",
         L"Fotivo is not running, disable reader", "Disable"},
        {true, ReaderState::INIT, L"Fotivo is not running, disable reader", L"", "Disable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        settings.disableWhenNotInPhotoBoothMode = c.disable;
        reader.snapshot.readerState = c.state;
        reader.intents.clear();
        view.lines.clear();
        view.intentsAsWritten.clear();
        controller.OnTimer();
        // The line is in the log before the reader is asked: its thread may send the command at once.
        if (!c.logged.empty()) {
            std::vector<std::wstring> texts = view.LogTexts();
            auto line = std::find(texts.begin(), texts.end(), c.logged);
            ASSERT_NE(line, texts.end());
            EXPECT_EQ(reader.Stated(), std::vector<std::string>{c.asked});
            const std::size_t written = view.intentsAsWritten[static_cast<std::size_t>(line - texts.begin())];
            ASSERT_LT(written, reader.intents.size());
            EXPECT_EQ(reader.intents.at(written).kind,
                      c.disable ? ReaderIntent::Kind::Disable : ReaderIntent::Kind::Enable);
        }
        view.lines.clear(); // the MDB status line of the new state
        reader.intents.clear();
        controller.OnTimer();
        EXPECT_EQ(view.GetText(ViewText::BoothStatus), c.shown);
        EXPECT_EQ(view.LogTexts(), c.logged.empty() ? std::vector<std::wstring>{} : std::vector{c.logged});
        EXPECT_EQ(reader.Stated(), std::vector<std::string>{c.asked});
    }
}

// What the reader thread has to tell reaches the event log when the window hears of it; the end
// of a connect attempt is told with the port and sets the button.
TEST_F(ControllerTest, TheReadersNewsIsLoggedWhenTheWindowHearsOfIt) {
    const std::wstring silent = L"The MDB-USB interface has stopped answering";
    const std::wstring unformed = L"The vend request cannot be formed";
    const struct {
        const char* name;
        std::vector<std::wstring> notices;
        std::optional<bool> scanOutcome;
        bool connected;
        std::vector<std::wstring> logged;
        std::optional<std::wstring> button; // the Connect button's text, when set
    } cases[] = {
        {"notices", {silent, unformed}, std::nullopt, false, {silent, unformed}, std::nullopt},
        {"an adapter found", {}, true, true, {L"Connected to VUR2URA interface on COM3"}, L"Disconnect"},
        {"no adapter found", {}, false, false, {L"Unable to connect to VUR2URA interface"}, L"Connect"},
        {"a notice from the attempt, then its outcome",
         {silent},
         false,
         false,
         {silent, L"Unable to connect to VUR2URA interface"},
         L"Connect"},
        // The port is the one the scan found, also when the connection is gone again by then.
        {"an adapter found and lost before the window heard",
         {},
         true,
         false,
         {L"Connected to VUR2URA interface on COM3"},
         L"Connect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReader caseReader;
        RecordingView caseView;
        PaymentController caseController{caseReader, settings, desktop, clock, caseView};
        if (c.connected) {
            caseReader.snapshot.connected = true;
            caseReader.snapshot.portName = L"COM3";
        }
        caseReader.news.notices = c.notices;
        caseReader.news.scanOutcome = c.scanOutcome;
        if (c.scanOutcome.value_or(false))
            caseReader.news.foundPort = L"COM3";

        caseController.OnReaderChange();
        EXPECT_EQ(caseView.LogTexts(), c.logged);
        std::vector<std::wstring> buttons = caseView.TextsSet(ViewText::ConnectButton);
        EXPECT_EQ(buttons, c.button ? std::vector{*c.button} : std::vector<std::wstring>{});
    }
}

// The next automatic attempt is counted from the end of the last one, however long its port scan
// took; each asks for the settings' ports and mode.
TEST_F(ControllerTest, AnAutomaticAttemptIsTimedFromItsEnd) {
    settings.autoConnect = true;
    settings.minComPort = 2;
    settings.maxComPort = 9;
    settings.alwaysIdle = false;
    reader.answer = [this](const ReaderIntent& intent) {
        if (intent.kind == ReaderIntent::Kind::Connect)
            reader.snapshot.scanning = true;
        return true;
    };
    controller.OnTimer();
    EXPECT_EQ(reader.Stated(), std::vector<std::string>{"Connect 2 to 9, idle"});
    clock.Advance(30s); // a long scan: the ticks go on meanwhile
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Disconnected, auto reconnecting...");

    reader.snapshot.scanning = false;
    reader.news.scanOutcome = false;
    controller.OnReaderChange();
    clock.Advance(1s);
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Disconnected, auto reconnect in 10 secs");
    clock.Advance(9s);
    controller.OnTimer();
    EXPECT_EQ(reader.Of(ReaderIntent::Kind::Connect).size(), 1u);
    clock.Advance(1ms);
    controller.OnTimer();
    EXPECT_EQ(reader.Stated(), std::vector<std::string>(2, "Connect 2 to 9, idle"));
    EXPECT_EQ(view.LogTexts(), std::vector<std::wstring>{L"Unable to connect to VUR2URA interface"});
}

// While Find the adapter runs, the automatic reconnect starts no attempt, whatever its countdown
// says, and lets one already running end; released, it tries at the next tick.
TEST_F(ControllerTest, AHeldReconnectStartsNoAttemptUntilReleased) {
    settings.autoConnect = true;
    settings.minComPort = 7;
    settings.maxComPort = 8;
    controller.OnTimer(); // the first attempt, which fails at once
    ASSERT_EQ(reader.Stated(), std::vector<std::string>{"Connect 7 to 8, always idle"});
    reader.snapshot.scanning = true; // say a scan runs as the hold begins
    clock.Advance(1s);
    controller.HoldReconnect(true);
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Disconnected, auto reconnecting...");
    reader.snapshot.scanning = false;
    for (int second = 0; second < 30; ++second) {
        clock.Advance(1s);
        controller.OnTimer();
    }
    EXPECT_EQ(reader.Of(ReaderIntent::Kind::Connect).size(), 1u) << "no attempt while held";
    EXPECT_EQ(view.GetText(ViewText::Caption), L"Cassivo - Disconnected, finding the adapter...");

    clock.Advance(500ms);
    controller.HoldReconnect(false);
    clock.Advance(1s);
    controller.OnTimer();
    EXPECT_EQ(reader.Stated(), std::vector<std::string>(2, "Connect 7 to 8, always idle"));

    // Held and released within the countdown of that attempt: the next is not left to wait it out.
    clock.Advance(1s);
    controller.HoldReconnect(true);
    controller.OnTimer();
    controller.HoldReconnect(false);
    clock.Advance(1s);
    controller.OnTimer();
    EXPECT_EQ(reader.Stated(), std::vector<std::string>(3, "Connect 7 to 8, always idle"));
}

// Closing waits for the vend the reader works on, has approved or has still to complete, whatever
// the transaction status says; a card presented for a vend the reader has not taken is not waited
// for. The event log says why before the reader is disabled.
TEST_F(ControllerTest, AskedToCloseTheProgramWaitsForTheVendInHandOnly) {
    auto vendOf = [](bool vending, bool approved, bool told, std::optional<PaymentEventKind> end) {
        Vend vend;
        vend.id = 5;
        vend.amount = 250;
        vend.product = 7;
        vend.vending = vending;
        vend.approved = approved;
        vend.told = told;
        vend.end = end;
        return vend;
    };
    const std::wstring nothing = L"Cassivo closes: asked to close, no payment in hand";
    const std::wstring waiting =
        L"Asked to close while a payment is in hand: closing once it has ended, in 5 s at most";
    const struct {
        const char* name;
        ReaderState state;
        TransactionStatus status;
        Vend vend;
        bool inHand;
    } cases[] = {
        {"no vend", ReaderState::IDLE, TransactionNone, Vend{}, false},
        {"a card presented, the request not taken", ReaderState::CREDIT, TransactionPending,
         vendOf(false, false, false, std::nullopt), false},
        {"the reader works on the vend", ReaderState::VEND, TransactionPending,
         vendOf(true, false, false, std::nullopt), true},
        {"approved, the photo booth not told", ReaderState::RESULT, TransactionSucceeded,
         vendOf(true, true, false, std::nullopt), true},
        {"told, the sale not yet completed", ReaderState::RESULT, TransactionSucceeded,
         vendOf(true, true, true, std::nullopt), true},
        {"completed, the status not yet moved on", ReaderState::RESULT, TransactionSucceeded,
         vendOf(true, true, true, PaymentEventKind::Completed), false},
        {"ended as failed", ReaderState::IDLE, TransactionFailed,
         vendOf(true, true, false, PaymentEventKind::VendFailed), false},
    };
    for (const auto& c : cases) {
        for (bool ends : {true, false}) {
            if (!c.inHand && !ends)
                continue;
            SCOPED_TRACE(::testing::Message() << c.name << (c.inHand && !ends ? ", does not end" : ""));
            RecordingReader caseReader;
            NotingView caseView{caseReader};
            PaymentController caseController{caseReader, settings, desktop, clock, caseView};
            caseReader.snapshot = ReaderSnapshot(c.state, c.status);
            caseReader.snapshot.vend = c.vend;

            EXPECT_EQ(caseController.RequestClose(), !c.inHand);
            EXPECT_EQ(caseView.LogTexts(), std::vector<std::wstring>{c.inHand ? waiting : nothing});
            EXPECT_EQ(caseView.intentsAsWritten, std::vector<std::size_t>{0});
            EXPECT_EQ(caseReader.Stated(), std::vector<std::string>{"Disable"});
            if (!c.inHand)
                continue;
            caseView.lines.clear();
            clock.Advance(kCloseWait - 1ms);
            EXPECT_FALSE(caseController.ReadyToClose());
            EXPECT_TRUE(caseView.lines.empty());
            if (ends) {
                caseReader.snapshot.vend.end = PaymentEventKind::Completed;
            } else {
                clock.Advance(1ms);
            }
            EXPECT_TRUE(caseController.ReadyToClose());
            EXPECT_EQ(caseView.LogTexts(),
                      std::vector<std::wstring>{
                          ends ? L"Cassivo closes: the payment in hand has ended"
                               : L"Cassivo closes: the payment in hand did not end within 5 s; "
                                 L"the reader ends it on the way out without a sale"});
        }
    }
}

// A first start: the mode has no actions, so the status line says what to do instead of the
// booth's status, and the event log says it once; once the mode has actions, the booth's status
// is shown again.
TEST_F(ControllerTest, AModeWithoutActionsGuidesTheOperator) {
    const std::wstring guide = L"No actions for Orvane Kiosk yet: Settings..., Standard actions...";
    settings.connectionMode = ConnectionMode::Kiosk;
    desktop.AddWindow(L"Orvane Kiosk - Ready - prints");
    for (int tick = 0; tick < 3; ++tick)
        controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::BoothStatus), guide);
    std::vector<std::wstring> texts = view.LogTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), guide), 1);

    settings.kioskActions = testing::ActionsForAnotherTest();
    controller.OnTimer();
    EXPECT_EQ(view.GetText(ViewText::BoothStatus), L"Kiosk status: Ready - prints");
    settings.kioskActions.clear();
    controller.OnTimer();
    texts = view.LogTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), guide), 2);
}

} // namespace
} // namespace cassivo
