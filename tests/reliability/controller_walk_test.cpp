// Every sequence of inputs to the real controller on top of the reader protocol, to a depth: the
// adapter's status lines, the photo booth changing its status (a payment, a cancel), closing its
// window or refusing the next message, and the passing of time, each followed by a tick of the
// real PaymentController (action engine, the rule for a missing photo booth, the wait for an
// approved vend to be told) with the booth's standard actions and a fake desktop. The controller
// reaches the protocol through the reader seam, as it reaches the session; the payment ledger
// checks each step from the commands on the wire, the messages the photo booth received, the
// controller's cancels and withdrawals and the events the journal's rows are made of. The walk
// goes breadth-first over distinct states, from a reader waiting for its first customer and from
// one that has just completed a sale, and ends every state reached with a lost connection.
#include "controller/payment_controller.h"
#include "reliability/breadth_first_walk.h"
#include "reliability/desktop_ledger.h"
#include "reliability/protocol_world.h"
#include "support/booth_actions.h"
#include "support/fake_desktop.h"
#include "support/manual_clock.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::DesktopLedger;
using testing::FakeDesktop;
using testing::ManualClock;
using testing::RecordingView;
using testing::WalkFigures;

// The reader protocol behind the reader seam, connected on COM3: every intent goes to the protocol
// at once, every command it answers goes on the wire (the ledger), and its events reach the
// controller's news, and the ledger with them, when the controller takes them.
class ProtocolReader : public ReaderLink {
public:
    ProtocolReader(Clock& clock, DesktopLedger& ledger) : clock(clock), ledger(ledger) {}

    ReaderSnapshot Snapshot() const override {
        ReaderSnapshot snapshot = SnapshotOf(protocol.View(), clock.Now());
        snapshot.connected = true;
        snapshot.portName = L"COM3";
        return snapshot;
    }
    bool Intend(const ReaderIntent& intent) override {
        using Kind = ReaderIntent::Kind;
        if (intent.kind == Kind::Connect || intent.kind == Kind::Disconnect ||
            intent.kind == Kind::InstantReaction)
            return true; // the connection stays as it is
        if (intent.kind == Kind::Cancel || intent.kind == Kind::Withdraw)
            ledger.OnWithdrawn();
        return Apply(intent).accepted;
    }
    ReaderNews TakeNews() override {
        ReaderNews news;
        news.events = std::exchange(events, {});
        news.notices = std::exchange(notices, {});
        for (const PaymentEvent& event : news.events)
            ledger.OnPaymentEvent(event);
        return news;
    }

    ReaderResult Apply(const ReaderIntent& intent) {
        if (intent.kind == ReaderIntent::Kind::Line) {
            lastLine = clock.Now();
            ledger.OnAdapterLine(WideToUtf8(intent.text));
        }
        ReaderResult result = protocol.Apply(intent, clock.Now());
        for (const std::wstring& command : result.commands)
            ledger.OnCommand(WideToUtf8(command));
        events.insert(events.end(), result.events.begin(), result.events.end());
        notices.insert(notices.end(), result.notices.begin(), result.notices.end());
        return result;
    }

    ReaderProtocol protocol;
    std::chrono::milliseconds lastLine{0};

private:
    Clock& clock;
    DesktopLedger& ledger;
    std::vector<PaymentEvent> events;
    std::vector<std::wstring> notices;
};

// The main window, each event log line also read by the ledger (an action's line arms a request).
class LedgerView : public RecordingView {
public:
    explicit LedgerView(DesktopLedger& ledger) : ledger(ledger) {}
    void AppendLogLine(const std::wstring& line) override {
        RecordingView::AppendLogLine(line);
        ledger.OnLogLine(line);
    }

private:
    DesktopLedger& ledger;
};

enum class Step {
    Credit,
    Vend,
    Approved,
    Declined,
    Idle,
    Reset,
    ShowReady,
    ShowStop,
    CloseBooth,
    Refuse,
    Wait
};
constexpr Step kSteps[] = {Step::Credit,     Step::Vend,   Step::Approved,  Step::Declined,
                           Step::Idle,       Step::Reset,  Step::ShowReady, Step::ShowStop,
                           Step::CloseBooth, Step::Refuse, Step::Wait};
const char* NameOf(Step step) {
    static const char* const names[] = {"CREDIT",       "VEND",          "RESULT,1",    "RESULT,-1",
                                        "IDLE",         "RESET",         "booth Ready", "booth Stop",
                                        "booth closed", "booth refuses", "wait 5.1 s"};
    return names[static_cast<int>(step)];
}

ActionList BoothActions() {
    const testing::PaymentBoothActions booth;
    CPhotoBoothAction stop = testing::MakeAction(L"Stop", ReaderState::CREDIT, L"Stop");
    stop.cancel = true;
    return {booth.enable, booth.charge, stop, booth.paid, booth.failed};
}

// The photo booth PC, connected and idle, after the steps of its path; rebuilt from its path for
// every step, since the controller holds its parts by reference.
class Booth {
public:
    Booth() {
        settings.alwaysIdle = false;
        settings.autoConnect = false;
        settings.fotivoActions = BoothActions();
        reader.Apply(ReaderIntent::Connecting(false));
        reader.Apply(ReaderIntent::Connected(L"COM3", L"3.0.4.2", L"2.1"));
        Line(L"d,STATUS,INIT,0,#,1,1978,1,2,30,0"); // the tick enables the reader
        Line(L"d,STATUS,IDLE,#,1,1978,1,2,30,0");
    }

    // A sale completed just now: its outcome is still on record when the next customer comes.
    void Sell() {
        Line(L"d,STATUS,CREDIT,4.00,-1");
        Line(L"d,STATUS,CREDIT,4.00,-1");
        Line(L"d,STATUS,VEND");
        Line(L"d,STATUS,RESULT,1,2.50"); // the tick tells the photo booth
        Line(L"d,STATUS,RESULT,1,2.50"); // "D,END"
        Line(L"d,STATUS,IDLE,");
    }

    void Do(Step step) {
        path.push_back(step);
        switch (step) {
        case Step::Credit:
            return Line(L"d,STATUS,CREDIT,4.00,-1");
        case Step::Vend:
            return Line(L"d,STATUS,VEND");
        case Step::Approved:
            return Line(L"d,STATUS,RESULT,1,2.50");
        case Step::Declined:
            return Line(L"d,STATUS,RESULT,-1");
        case Step::Idle:
            return Line(L"d,STATUS,IDLE,");
        case Step::Reset:
            return Line(L"d,STATUS,RESET,");
        case Step::ShowReady:
        case Step::ShowStop:
            Show(step == Step::ShowReady ? L"Ready" : L"Stop");
            return Tick();
        case Step::CloseBooth:
            if (window != 0)
                desktop.Close(window);
            window = 0;
            refusing = false;
            return Tick();
        case Step::Refuse:
            if (window != 0)
                desktop.RefuseMessages(window, kErrorTimeout);
            refusing = window != 0;
            return Tick();
        case Step::Wait:
            clock.Advance(5100ms);
            reader.Apply(ReaderIntent::Time());
            return Tick();
        }
    }

    // The adapter's line, then the tick that reacts to it.
    void Line(const std::wstring& line) {
        reader.Apply(ReaderIntent::Line(line));
        Tick();
    }

    void Tick() {
        controller.OnTimer();
        ledger.CatchUp();
        const Vend& vend = reader.protocol.View().vend;
        if (!vend.AwaitingBooth())
            awaitingSince.reset();
        else if (!awaitingSince)
            awaitingSince = clock.Now();
    }

    // The state as far as it decides what comes next.
    std::string Key() {
        std::chrono::milliseconds now = clock.Now();
        return testing::ProtocolKey(reader.protocol, now, reader.lastLine) + WideToUtf8(shown) +
               (window != 0 ? "w" : "-") + (refusing ? "r" : "-") +
               (awaitingSince ? std::to_string(std::min(now - *awaitingSince, 15001ms).count()) : "-") +
               std::to_string(ledger.breaches.size()) + ledger.Fingerprint();
    }

    std::string Path() const {
        std::string text;
        for (Step step : path)
            text += std::string(text.empty() ? "" : ", ") + NameOf(step);
        return text;
    }

    void Show(const std::wstring& status) {
        shown = status;
        if (window == 0)
            window = desktop.AddWindow(std::wstring(testing::kBoothCaption) + status);
        else
            desktop.SetText(window, std::wstring(testing::kBoothCaption) + status);
    }

    Settings settings;
    ManualClock clock;
    FakeDesktop desktop;
    WindowHandle window = desktop.AddWindow(std::wstring(testing::kBoothCaption) + L"Ready");
    std::wstring shown = L"Ready";
    bool refusing = false;
    DesktopLedger ledger{desktop, BoothActions(), testing::kAccepted, testing::kCancelled};
    LedgerView view{ledger};
    ProtocolReader reader{clock, ledger};
    PaymentController controller{reader, settings, desktop, clock, view};
    std::optional<std::chrono::milliseconds> awaitingSince; // a tick saw the approved vend waiting since then
    std::vector<Step> path;
};

std::unique_ptr<Booth> Replay(bool sold, const std::vector<Step>& path) {
    auto booth = std::make_unique<Booth>();
    if (sold)
        booth->Sell();
    for (Step step : path)
        booth->Do(step);
    return booth;
}

// From a reader waiting for its first customer, or within 5 s after a sale; a booth is rebuilt
// from its path for each step.
WalkFigures Walk(bool sold, int depth, std::string& breach) {
    std::unique_ptr<Booth> start = Replay(sold, {});
    if (!start->ledger.breaches.empty()) {
        breach = "the start: " + start->ledger.breaches.front();
        return {};
    }
    auto step = [sold](const std::vector<Step>& path, std::size_t input, std::string& key,
                       std::string& breach) {
        std::vector<Step> longer = path;
        longer.push_back(kSteps[input]);
        std::unique_ptr<Booth> booth = Replay(sold, longer);
        key = booth->Key();
        if (!booth->ledger.breaches.empty()) {
            breach = booth->ledger.breaches.front() + " after: " + booth->Path();
            return longer;
        }
        booth->reader.Apply(ReaderIntent::Disconnected());
        booth->controller.OnTimer(); // the loss reaches the journal's rows
        booth->ledger.Finish(true);
        if (!booth->ledger.breaches.empty())
            breach = booth->ledger.breaches.front() + " once the connection ended after: " + booth->Path();
        return longer;
    };
    return testing::WalkBreadthFirst(std::vector<Step>{}, start->Key(), depth, std::size(kSteps), step,
                                     breach);
}

TEST(ControllerWalk, EverySequenceOfInputsKeepsTheMoneyRule) {
    const char* depthSetting = std::getenv("CASSIVO_CONTROLLER_WALK_DEPTH");
    const int depth = depthSetting ? std::atoi(depthSetting) : 7;
    for (bool sold : {false, true}) {
        std::string breach;
        WalkFigures figures = Walk(sold, depth, breach);
        const char* from = sold ? "within 5 s after a sale" : "the first customer";
        std::printf("controller walk, %s: %lld sequences tried, %lld distinct states, depth %d%s\n", from,
                    figures.sequences, figures.states, figures.depth,
                    figures.closed ? " (every reachable state)" : "");
        EXPECT_EQ(breach, "") << from;
        EXPECT_TRUE(figures.depth == depth || figures.closed) << from;
    }
}

} // namespace
} // namespace cassivo
