// Every sequence of inputs to the reader protocol, to a depth, from a connected and idle reader:
// the adapter's status lines (a result said again, a result after another, a reset or master-off at
// any step, a line lost being simply a line that never comes), the controller's intents (pay, a
// changed price, cancel, withdraw, the photo booth told of the approved vend and the acknowledgement
// that follows it, an acknowledgement that arrives late, the vend given up as undeliverable, the
// failure handled, a reconnect) and the passing of time. The walk is breadth-first over distinct
// states (the protocol's, with its times counted back from now, and the ledger's), and the payment
// ledger checks every step from what passes on the wire, what the photo booth is told and the
// events the journal's rows are made of; every state reached is also ended by a lost connection
// and checked once more: every approved vend ends exactly once.
#include "link/reader_protocol.h"
#include "platform/text.h"
#include "reliability/payment_ledger.h"
#include "support/booth_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace cassivo {
namespace {

using testing::PaymentLedger;

const std::wstring kAccepted = L"Payment accepted";

// What the walk may do next.
enum class Input {
    Init,
    Idle,
    Credit,
    Vend,
    Approved,
    Declined,
    Reset,
    MasterOff,
    Pay,
    PayOtherPrice,
    Cancel,
    Withdraw,
    TellBooth,   // the photo booth is sent "Payment accepted" for the vend that waits for it
    Acknowledge, // the acknowledgement of the vend the photo booth was told of arrives
    Undeliverable,
    FailureHandled,
    Reconnect,
    ShortWait, // 0.6 s
    LongWait,  // 5.1 s
};
constexpr Input kInputs[] = {
    Input::Init,           Input::Idle,      Input::Credit,    Input::Vend,        Input::Approved,
    Input::Declined,       Input::Reset,     Input::MasterOff, Input::Pay,         Input::PayOtherPrice,
    Input::Cancel,         Input::Withdraw,  Input::TellBooth, Input::Acknowledge, Input::Undeliverable,
    Input::FailureHandled, Input::Reconnect, Input::ShortWait, Input::LongWait};

const char* NameOf(Input input) {
    static const char* const names[] = {"INIT",       "IDLE",        "CREDIT",        "VEND",
                                        "RESULT,1",   "RESULT,-1",   "RESET",         "master off",
                                        "pay 1.50",   "pay 2.00",    "cancel",        "withdraw",
                                        "booth told", "acknowledge", "undeliverable", "failure handled",
                                        "reconnect",  "wait 0.6 s",  "wait 5.1 s"};
    return names[static_cast<int>(input)];
}

ActionList Actions() {
    CPhotoBoothAction pay = testing::MakeAction(L"Pay", ReaderState::CREDIT, L"Pay");
    pay.amount = 150;
    pay.product = 3;
    CPhotoBoothAction other = testing::MakeAction(L"Pay more", ReaderState::CREDIT, L"Pay more");
    other.amount = 200;
    other.product = 4;
    return {pay, other};
}

// The reader's mode of operation and the lines it says it in.
struct Mode {
    const char* name;
    bool selectionFirst;
    std::wstring init;
    std::wstring idle;
};

struct World {
    explicit World(const Mode& mode) : mode(&mode), ledger(Actions(), kAccepted, L"Payment cancelled") {}

    const Mode* mode;
    ReaderProtocol protocol;
    PaymentLedger ledger;
    std::uint64_t now = 100000;
    std::uint64_t lastLine = 100000;
    VendId toldVend = 0; // the photo booth was told of it; its acknowledgement has not arrived
    std::vector<Input> path;

    // Whether the adapter was given up as silent.
    bool Apply(const ReaderIntent& intent) {
        if (intent.kind == ReaderIntent::Kind::Line) {
            lastLine = now;
            ledger.OnAdapterLine(WideToUtf8(intent.text));
        }
        ReaderResult result = protocol.Apply(intent, now);
        for (const std::wstring& command : result.commands)
            ledger.OnCommand(WideToUtf8(command));
        for (const PaymentEvent& event : result.events)
            ledger.OnPaymentEvent(event);
        return result.silent;
    }
    void Line(const std::wstring& line) { Apply(ReaderIntent::Line(line)); }
    void Log(const std::wstring& line) { ledger.OnLogLine(line); }
    void Connect() {
        Apply(ReaderIntent::Connecting(mode->selectionFirst));
        Apply(ReaderIntent::Connected(L"COM3", L"3.0.4.2", L"2.1"));
        Line(mode->init);
        Line(mode->idle);
    }

    // The vends the ledger holds before the last have ended: each is checked and folded away.
    void Settle() {
        if (ledger.Vends().size() > 1) {
            ledger.Finish(false);
            ledger.Fold();
        }
    }

    void Step(Input input) {
        path.push_back(input);
        const Vend& vend = protocol.View().vend;
        switch (input) {
        case Input::Init:
            Line(mode->init);
            break;
        case Input::Idle:
            Line(mode->idle);
            break;
        case Input::Credit:
            Line(L"d,STATUS,CREDIT,4.00,-1");
            break;
        case Input::Vend:
            Line(L"d,STATUS,VEND");
            break;
        case Input::Approved:
            Line(L"d,STATUS,RESULT,1,1.50");
            break;
        case Input::Declined:
            Line(L"d,STATUS,RESULT,-1");
            break;
        case Input::Reset:
            Line(L"d,STATUS,RESET,");
            break;
        case Input::MasterOff:
            Line(L"D,ERR,\"cashless master is off\"");
            break;
        case Input::Pay:
            Log(L"Action: 'Pay', CREDIT set amount to 150");
            Apply(ReaderIntent::Pay(150, 3));
            break;
        case Input::PayOtherPrice:
            Log(L"Action: 'Pay more', CREDIT set amount to 200");
            Apply(ReaderIntent::Pay(200, 4));
            break;
        case Input::Cancel:
        case Input::Withdraw:
            ledger.OnWithdrawn();
            Apply(input == Input::Cancel ? ReaderIntent::Cancel() : ReaderIntent::Withdraw());
            break;
        case Input::TellBooth:
            // As the engine: only a vend the snapshot shows waiting for the photo booth, once.
            if (vend.AwaitingBooth() && toldVend != vend.id) {
                ledger.OnBoothMessage(kAccepted);
                toldVend = vend.id;
            }
            break;
        case Input::Acknowledge:
            if (toldVend != 0)
                Apply(ReaderIntent::Acknowledged(std::exchange(toldVend, 0)));
            break;
        case Input::Undeliverable:
            if (vend.AwaitingBooth() && toldVend != vend.id)
                Apply(ReaderIntent::VendUndeliverable(vend.id));
            break;
        case Input::FailureHandled:
            Apply(ReaderIntent::FailureHandled());
            break;
        case Input::Reconnect:
            Apply(ReaderIntent::Disconnected());
            toldVend = 0;
            Connect();
            break;
        case Input::ShortWait:
        case Input::LongWait:
            now += input == Input::ShortWait ? 600 : 5100;
            if (Apply(ReaderIntent::Time())) { // given up as unplugged; the next attempt finds it
                Apply(ReaderIntent::Disconnected());
                toldVend = 0;
                Connect();
            }
            break;
        }
        Settle();
    }

    // The state, with every time counted back from now as far as it can still matter.
    std::string Key() const {
        const ReaderView& view = protocol.View();
        const Vend& vend = view.vend;
        auto since = [&](std::uint64_t time, std::uint64_t cap) {
            return std::min<std::uint64_t>(now - time, cap);
        };
        char text[512];
        std::snprintf(text, sizeof text,
                      "%d %d %d %d %d %d %d|%llu %llu %llu|%d %d %d %d %d %d %d %d %d %d %d %d|%d|", //
                      static_cast<int>(view.state), view.status, view.requestAmount, view.productNumber,
                      view.readerEnabled, view.alwaysIdleActive, view.configuration.decimalPlaces,
                      static_cast<unsigned long long>(since(view.stateChangeTime, 5001)),
                      static_cast<unsigned long long>(view.nextPollTime > now ? view.nextPollTime - now : 0),
                      static_cast<unsigned long long>(since(lastLine, 10000)), vend.Exists(), vend.amount,
                      vend.product, vend.vending, vend.withdrawn, vend.approved, vend.told, vend.failing,
                      vend.left, vend.end ? static_cast<int>(*vend.end) : -1, toldVend != 0,
                      toldVend != 0 && toldVend == vend.id, static_cast<int>(ledger.breaches.size()));
        return text + ledger.Fingerprint();
    }

    std::string Path() const {
        std::string text;
        for (Input input : path)
            text += std::string(text.empty() ? "" : ", ") + NameOf(input);
        return text;
    }
};

struct WalkFigures {
    long long sequences = 0; // inputs tried from every distinct state
    long long states = 0;
    int depth = 0;
    bool closed = false; // every state reachable was reached before the depth
};

// Breadth-first to depth; the first breach found stops the walk with its path.
WalkFigures Walk(const Mode& mode, int depth, std::string& breach) {
    WalkFigures figures;
    auto start = std::make_unique<World>(mode);
    start->Connect();
    std::unordered_set<std::string> seen{start->Key()};
    std::vector<std::unique_ptr<World>> frontier;
    frontier.push_back(std::move(start));
    auto check = [&](const World& world) {
        if (!world.ledger.breaches.empty()) {
            breach = world.ledger.breaches.front() + " after: " + world.Path();
            return false;
        }
        World ended = world; // the connection lost here: every vend has ended
        ended.Apply(ReaderIntent::Disconnected());
        ended.ledger.Finish(true);
        if (!ended.ledger.breaches.empty()) {
            breach = ended.ledger.breaches.front() + " once the connection ended after: " + world.Path();
            return false;
        }
        return true;
    };
    for (int level = 0; level < depth && !frontier.empty(); ++level) {
        std::vector<std::unique_ptr<World>> next;
        for (const std::unique_ptr<World>& world : frontier) {
            for (Input input : kInputs) {
                auto stepped = std::make_unique<World>(*world);
                stepped->Step(input);
                ++figures.sequences;
                if (!check(*stepped))
                    return figures;
                if (seen.insert(stepped->Key()).second)
                    next.push_back(std::move(stepped));
            }
        }
        frontier = std::move(next);
        figures.depth = level + 1;
    }
    figures.closed = frontier.empty();
    figures.states = static_cast<long long>(seen.size());
    return figures;
}

TEST(ProtocolWalk, EverySequenceOfInputsKeepsTheMoneyRule) {
    const Mode modes[] = {
        {"authorization first", false, L"d,STATUS,INIT,0,#,1,1978,1,2,30,0",
         L"d,STATUS,IDLE,#,1,1978,1,2,30,0"},
        {"selection first", true, L"d,STATUS,INIT,1,#,3,1978,1,2,30,0", L"d,STATUS,IDLE,#,3,1978,1,2,30,0"},
    };
    const char* depthSetting = std::getenv("CASSIVO_WALK_DEPTH");
    const int depth = depthSetting ? std::atoi(depthSetting) : 10;
    for (const Mode& mode : modes) {
        std::string breach;
        WalkFigures figures = Walk(mode, depth, breach);
        std::printf("protocol walk, %s: %lld sequences tried, %lld distinct states, depth %d%s\n", mode.name,
                    figures.sequences, figures.states, figures.depth,
                    figures.closed ? " (every reachable state)" : "");
        EXPECT_EQ(breach, "") << mode.name;
        EXPECT_TRUE(figures.depth == depth || figures.closed) << mode.name;
    }
}

} // namespace
} // namespace cassivo
