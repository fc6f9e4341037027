// The reader protocol in a world the tests make up: the adapter's status lines, the controller's
// intents as the action engine states them, the photo booth told of an approved vend, and the
// passing of time, each one step, with the payment ledger watching what passes on the wire, what
// the photo booth is told and the events the journal's rows are made of. The walk over every
// sequence of steps and the protocol's fuzz target share it.
#pragma once

#include "link/reader_protocol.h"
#include "platform/text.h"
#include "reliability/payment_ledger.h"
#include "support/booth_actions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace cassivo::testing {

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
    TellBooth,       // the photo booth is being sent "Payment accepted" for the vend that waits for it
    Acknowledge,     // it has taken the message: the acknowledgement of that vend arrives
    TellingFails,    // it did not answer: that vend is undeliverable
    TellingNoWindow, // its window went away: that vend was not told
    Undeliverable,
    FailureHandled,
    Reconnect,
    ShortWait, // 0.6 s
    LongWait,  // 5.1 s
};
inline constexpr Input kInputs[] = {
    Input::Init,          Input::Idle,           Input::Credit,       Input::Vend,
    Input::Approved,      Input::Declined,       Input::Reset,        Input::MasterOff,
    Input::Pay,           Input::PayOtherPrice,  Input::Cancel,       Input::Withdraw,
    Input::TellBooth,     Input::Acknowledge,    Input::TellingFails, Input::TellingNoWindow,
    Input::Undeliverable, Input::FailureHandled, Input::Reconnect,    Input::ShortWait,
    Input::LongWait};

inline const char* NameOf(Input input) {
    static const char* const names[] = {"INIT",
                                        "IDLE",
                                        "CREDIT",
                                        "VEND",
                                        "RESULT,1",
                                        "RESULT,-1",
                                        "RESET",
                                        "master off",
                                        "pay 1.50",
                                        "pay 2.00",
                                        "cancel",
                                        "withdraw",
                                        "telling the booth",
                                        "the booth took it",
                                        "the booth did not answer",
                                        "the booth's window went away",
                                        "undeliverable",
                                        "failure handled",
                                        "reconnect",
                                        "wait 0.6 s",
                                        "wait 5.1 s"};
    return names[static_cast<int>(input)];
}

inline ActionList Actions() {
    CPhotoBoothAction pay = MakeAction(L"Pay", ReaderState::CREDIT, L"Pay");
    pay.amount = 150;
    pay.product = 3;
    CPhotoBoothAction other = MakeAction(L"Pay more", ReaderState::CREDIT, L"Pay more");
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

// The protocol's state at now, with every time counted back from now as far as it can still
// matter (the rules of 1, 5 and 10 s), and the vend's number left out: two protocols with the same
// key answer every further input alike.
inline std::string ProtocolKey(const ReaderProtocol& protocol, std::chrono::milliseconds now,
                               std::chrono::milliseconds lastLine) {
    const ReaderView& view = protocol.View();
    const Vend& vend = view.vend;
    auto since = [&](std::chrono::milliseconds time, std::chrono::milliseconds cap) {
        return static_cast<long long>(std::min(now - time, cap).count());
    };
    char text[512];
    std::snprintf(
        text, sizeof text, "%d %d %d %d %d %d %d|%lld %lld %lld|%d %d %d %d %d %d %d %d %d %d %d %d|",
        static_cast<int>(view.state), view.status, view.requestAmount, view.productNumber, view.readerEnabled,
        view.alwaysIdleActive, view.configuration.decimalPlaces,
        since(view.stateChangeTime, std::chrono::milliseconds{5001}),
        static_cast<long long>(
            (view.nextPollTime > now ? view.nextPollTime - now : std::chrono::milliseconds{0}).count()),
        since(lastLine, std::chrono::milliseconds{10000}), vend.Exists(), vend.amount, vend.product,
        vend.vending, vend.withdrawn, vend.approved, vend.told, vend.failing, vend.left, vend.telling,
        vend.heldEnd ? static_cast<int>(*vend.heldEnd) : -1, vend.end ? static_cast<int>(*vend.end) : -1);
    return text;
}

inline const Mode kAuthorizationFirst{"authorization first", false, L"d,STATUS,INIT,0,#,1,1978,1,2,30,0",
                                      L"d,STATUS,IDLE,#,1,1978,1,2,30,0"};
inline const Mode kSelectionFirst{"selection first", true, L"d,STATUS,INIT,1,#,3,1978,1,2,30,0",
                                  L"d,STATUS,IDLE,#,3,1978,1,2,30,0"};

struct World {
    explicit World(const Mode& mode) : mode(&mode), ledger(Actions(), kAccepted, L"Payment cancelled") {}

    const Mode* mode;
    ReaderProtocol protocol;
    PaymentLedger ledger;
    std::chrono::milliseconds now = std::chrono::seconds{100};
    std::chrono::milliseconds lastLine = std::chrono::seconds{100};
    VendId toldVend = 0; // the photo booth is being told of it; the outcome has not arrived
    std::vector<Input> path;
    // Of the last step: every command it sent, the result of its last input to the protocol, and
    // whether it gave the protocol exactly one input.
    std::vector<std::wstring> lastCommands;
    ReaderResult lastResult;
    bool lastSingle = false;
    int applied = 0;

    ReaderResult Apply(const ReaderIntent& intent) {
        if (intent.kind == ReaderIntent::Kind::Line) {
            lastLine = now;
            ledger.OnAdapterLine(WideToUtf8(intent.text));
        }
        ReaderResult result = protocol.Apply(intent, now);
        ++applied;
        lastCommands.insert(lastCommands.end(), result.commands.begin(), result.commands.end());
        lastResult = result;
        for (const std::wstring& command : result.commands)
            ledger.OnCommand(WideToUtf8(command));
        for (const PaymentEvent& event : result.events)
            ledger.OnPaymentEvent(event);
        return result;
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

    // While the photo booth is being told, the window's thread waits for it to take the message
    // (2 s at most): only the reader's lines and a moment's time can come before the outcome.
    bool Possible(Input input) const {
        if (toldVend == 0)
            return true;
        switch (input) {
        case Input::Pay:
        case Input::PayOtherPrice:
        case Input::Cancel:
        case Input::Withdraw:
        case Input::TellBooth:
        case Input::Undeliverable:
        case Input::FailureHandled:
        case Input::Reconnect:
        case Input::LongWait:
            return false;
        default:
            return true;
        }
    }

    void Step(Input input) {
        path.push_back(input);
        lastCommands.clear();
        applied = 0;
        if (!Possible(input)) {
            lastSingle = false;
            return;
        }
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
            // As the engine: only a vend the snapshot shows waiting for the photo booth, one at a time.
            if (vend.AwaitingBooth() && toldVend == 0 && Apply(ReaderIntent::Telling(vend.id)).accepted)
                toldVend = vend.id;
            break;
        case Input::Acknowledge:
            if (toldVend != 0) {
                ledger.OnBoothMessage(kAccepted);
                Apply(ReaderIntent::Acknowledged(std::exchange(toldVend, 0)));
            }
            break;
        case Input::TellingFails:
            if (toldVend != 0)
                Apply(ReaderIntent::VendUndeliverable(std::exchange(toldVend, 0)));
            break;
        case Input::TellingNoWindow:
            if (toldVend != 0)
                Apply(ReaderIntent::NotTold(std::exchange(toldVend, 0)));
            break;
        case Input::Undeliverable: // the wait for the photo booth is over
            if (vend.AwaitingBooth() && toldVend == 0)
                Apply(ReaderIntent::VendUndeliverable(vend.id));
            break;
        case Input::FailureHandled:
            Apply(ReaderIntent::FailureHandled());
            break;
        case Input::Reconnect: // the telling under way, if any, has its outcome afterwards
            Apply(ReaderIntent::Disconnected());
            Connect();
            break;
        case Input::ShortWait:
        case Input::LongWait:
            now +=
                input == Input::ShortWait ? std::chrono::milliseconds{600} : std::chrono::milliseconds{5100};
            if (Apply(ReaderIntent::Time()).silent) { // given up as unplugged; the next attempt finds it
                Apply(ReaderIntent::Disconnected());
                Connect();
            }
            break;
        }
        lastSingle = applied == 1;
        Settle();
    }

    // The state, with every time counted back from now as far as it can still matter.
    std::string Key() const {
        return ProtocolKey(protocol, now, lastLine) +
               (toldVend == 0                         ? "-"
                : toldVend == protocol.View().vend.id ? "t"
                                                      : "o") +
               std::to_string(ledger.breaches.size()) + ledger.Fingerprint();
    }

    std::string Path() const {
        std::string text;
        for (Input input : path)
            text += std::string(text.empty() ? "" : ", ") + NameOf(input);
        return text;
    }
};

} // namespace cassivo::testing
