// The reader's protocol as a closed machine: decisions without I/O. Its state (what is known of the
// reader, the vend in hand, the transaction status, the controller's request, the reader's
// configuration) is private and changes only through its inputs: the controller's intents (pay,
// cancel, withdraw, enable, disable, a vend acknowledged or undeliverable, failure handled), the
// connection's steps (connecting, connected, disconnected), each received line, an overlong line
// dropped, and the passing of time. Every input gives one result: the commands to send, whether the
// reader's state or the transaction status changed, whether a new request waits for the next poll,
// the payment events and the notices for the event log. It sends nothing, reads nothing, locks
// nothing and has no clock: its driver (the reader session) gives it each input with the time,
// writes the commands, queues the events and notices, and guards it with the session's lock.
//
// The vend (link/vend.h) is the one owner of a payment: it begins with the vend request that went
// out and decides which vend an approval belongs to, whether it may be completed, and how it ended.
// Every event the protocol reports names its vend. The transaction status is the view of it that
// the action engine's states and the main window show.
#pragma once

#include "link/adapter_protocol.h"
#include "link/payment_event.h"
#include "link/reader_snapshot.h"
#include "link/reader_types.h"
#include "link/vend.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cassivo {

// One input of the protocol.
struct ReaderIntent {
    enum class Kind {
        Pay,               // a payment of amount for product is asked for; the reader is enabled
        Cancel,            // the payment is to be cancelled (product is kept as given)
        Withdraw,          // the request is withdrawn; product is kept as given
        Enable,            // the reader is to be enabled at its next INIT status
        Disable,           // the reader is to be disabled at its next IDLE status
        Telling,           // the photo booth is being sent the acknowledgement of the approved vend
        Acknowledged,      // the photo booth has been told of the approved vend: "D,END" may go out
        VendUndeliverable, // the photo booth cannot be told of the approved vend: it is ended as failed
        NotTold,           // the acknowledgement did not reach the photo booth; it may be sent again
        FailureHandled,    // the controller has acted on the outcome: it is forgotten
        Connecting,        // a connect attempt starts (alwaysIdle chooses the reader's mode)
        Connected,         // an adapter answered the handshake on port (firmware, hardware)
        Stopping,          // the connection is being let go: the stop sequence goes out
        Disconnected,      // the connection has ended, on purpose or lost
        Line,              // one received line
        Overlong,          // a line longer than the framing's limit was dropped
        Time,              // the time has come (early: the poll is due at once)
        // The session's own, which the protocol does not see: a connect attempt over the ports
        // firstPort to endPort - 1 (flag: always idle), letting the connection go, and instant
        // reaction on or off (flag).
        Connect,
        Disconnect,
        InstantReaction,
    };

    Kind kind = Kind::Time;
    int amount = 0;
    int product = 0;
    bool flag = false;     // Connecting, Connect: always idle; Time: early; InstantReaction: on
    VendId vend = 0;       // Acknowledged, VendUndeliverable: the vend they are for
    int firstPort = 0;     // Connect
    int endPort = 0;       // Connect
    std::wstring text;     // Line: the line; Connected: the port's name
    std::wstring firmware; // Connected
    std::wstring hardware; // Connected

    static ReaderIntent Of(Kind kind, int amount = 0, int product = 0, bool flag = false) {
        ReaderIntent intent;
        intent.kind = kind;
        intent.amount = amount;
        intent.product = product;
        intent.flag = flag;
        return intent;
    }
    static ReaderIntent Pay(int amount, int product) { return Of(Kind::Pay, amount, product); }
    static ReaderIntent Cancel(int product = 0) { return Of(Kind::Cancel, -1, product); }
    static ReaderIntent Withdraw(int product = 0) { return Of(Kind::Withdraw, 0, product); }
    // An action's amount: a positive one pays, a negative one cancels, 0 withdraws.
    static ReaderIntent Request(int amount, int product) {
        return amount > 0 ? Pay(amount, product) : amount < 0 ? Cancel(product) : Withdraw(product);
    }
    static ReaderIntent Enable() { return Of(Kind::Enable); }
    static ReaderIntent Disable() { return Of(Kind::Disable); }
    static ReaderIntent Telling(VendId vend) { return ForVend(Kind::Telling, vend); }
    static ReaderIntent Acknowledged(VendId vend) { return ForVend(Kind::Acknowledged, vend); }
    static ReaderIntent VendUndeliverable(VendId vend) { return ForVend(Kind::VendUndeliverable, vend); }
    static ReaderIntent NotTold(VendId vend) { return ForVend(Kind::NotTold, vend); }
    static ReaderIntent FailureHandled() { return Of(Kind::FailureHandled); }
    static ReaderIntent Connecting(bool alwaysIdle) { return Of(Kind::Connecting, 0, 0, alwaysIdle); }
    static ReaderIntent Connected(std::wstring port, std::wstring firmware = {}, std::wstring hardware = {}) {
        ReaderIntent intent = Of(Kind::Connected);
        intent.text = std::move(port);
        intent.firmware = std::move(firmware);
        intent.hardware = std::move(hardware);
        return intent;
    }
    static ReaderIntent Stopping() { return Of(Kind::Stopping); }
    static ReaderIntent Disconnected() { return Of(Kind::Disconnected); }
    static ReaderIntent Line(std::wstring line) {
        ReaderIntent intent = Of(Kind::Line);
        intent.text = std::move(line);
        return intent;
    }
    static ReaderIntent Overlong() { return Of(Kind::Overlong); }
    static ReaderIntent Time(bool early = false) { return Of(Kind::Time, 0, 0, early); }
    static ReaderIntent Connect(int firstPort, int endPort, bool alwaysIdle) {
        ReaderIntent intent = Of(Kind::Connect, 0, 0, alwaysIdle);
        intent.firstPort = firstPort;
        intent.endPort = endPort;
        return intent;
    }
    static ReaderIntent Disconnect() { return Of(Kind::Disconnect); }
    static ReaderIntent InstantReaction(bool on) { return Of(Kind::InstantReaction, 0, 0, on); }

private:
    static ReaderIntent ForVend(Kind kind, VendId vend) {
        ReaderIntent intent = Of(kind);
        intent.vend = vend;
        return intent;
    }
};

// What one input came to.
struct ReaderResult {
    std::vector<std::wstring> commands; // to send, in order
    bool stateChanged = false;          // the reader's state is another one now
    bool statusChanged = false;         // the transaction status is another one now
    bool requestChanged = false;        // a new payment or cancel that the next poll carries
    bool accepted = true; // Telling, Acknowledged, VendUndeliverable: false unless the vend named waited
                          // for it (Acknowledged: and "D,END" may complete it)
    bool silent = false;  // Time: the adapter has stopped answering; the connection is given up
    std::vector<PaymentEvent> events;  // what happened to the payment, oldest first
    std::vector<std::wstring> notices; // lines for the event log, oldest first

    // Whether the driver has news for the window's thread besides the commands.
    bool Noticed() const { return !events.empty() || !notices.empty() || silent; }
};

// The protocol's state as its driver may read it.
struct ReaderView {
    ReaderState state = ReaderState::OFF;
    std::chrono::milliseconds stateChangeTime{0};
    TransactionStatus status = TransactionNone;
    int requestAmount = 0;
    int productNumber = 0;
    bool readerEnabled = false;
    bool alwaysIdleActive = false;
    adapter::ReaderConfiguration configuration;
    Vend vend; // the vend in hand, or the last one (see Vend::Open)
    std::chrono::milliseconds nextPollTime{0};
    std::wstring port; // of the connection, for the texts
    std::wstring firmware;
    std::wstring hardware;
};

// What the window's thread may know of the protocol's state at now: everything of the snapshot but
// the connection's own (connected, scanning, the thread, the port's name) and the adapter's
// description.
ReaderSnapshot SnapshotOf(const ReaderView& view, std::chrono::milliseconds now);

// The adapter's description for the main window: "not connected", or its versions and the
// reader's configuration once it has reported one.
std::wstring DeviceInfoText(const ReaderView& view, bool connected);

// Windows numbers its serial ports COM1 to COM256: a scan of first to end - 1 keeps to them, so that
// a port range from a damaged registry cannot keep it going for hours.
struct PortRange {
    int first;
    int end; // exclusive
};
PortRange ScanRange(int firstPort, int endPort);

class ReaderProtocol {
public:
    using Commands = std::vector<std::wstring>;

    ReaderResult Apply(const ReaderIntent& intent, std::chrono::milliseconds now);
    const ReaderView& View() const { return view; }

private:
    void Handle(const ReaderIntent& intent, std::chrono::milliseconds now);
    void Reset(bool alwaysIdleRequested);
    void Begin(const ReaderIntent& intent, std::chrono::milliseconds now);
    void OnTime(bool early, std::chrono::milliseconds now);
    void OnLine(const std::wstring& line, std::chrono::milliseconds now);
    void End();
    void SetRequest(int amount, int product);
    // Whether the outcome of telling the photo booth of vend id is taken (the result says so, and
    // the telling is over): only for the approved vend not yet told, held by the reader or given up
    // while it was being told.
    bool TakeOutcome(VendId id);
    void StartTelling(VendId id);
    void AcknowledgeVend(VendId id);
    void EndVendAsFailed(VendId id);
    void NotTold(VendId id);
    // An approved vend not told ends: at once, or, while the photo booth is being told, once the
    // outcome is known.
    void EndUntold(PaymentEventKind kind);
    void SetState(ReaderState state, std::chrono::milliseconds now);
    void SetStatus(TransactionStatus status);
    std::chrono::milliseconds TimeInState(std::chrono::milliseconds now) const {
        return now - view.stateChangeTime;
    }
    // The reader reset or its master went off: an open vend ends with it.
    void OnReaderReset();
    // A status line other than a result or a reset moves the reader to state; the vend ends when
    // the reader has left it.
    void MoveTo(ReaderState state, std::chrono::milliseconds now);
    void LeaveVend(ReaderState from);
    void OnIdle(std::chrono::milliseconds now);
    void OnCredit();
    void OnVend();
    void OnApproval();
    void OnOtherResult();
    // Sends the vend request: the open vend's again, or, with none open, the controller's request
    // as a new vend.
    void SendVendRequest();
    void EndVend(PaymentEventKind kind);
    // "250 for product 7": the vend in hand, for the event log.
    std::wstring VendText() const;
    // The event log is told of an approval that came after the vend was withdrawn or had ended.
    void NoticeLateApproval();
    void Report(PaymentEventKind kind);

    ReaderView view;
    bool alwaysIdleRequested = true;
    std::chrono::milliseconds lastLineTime{0};
    VendId lastVendId = 0;
    bool unformedRequestNoticed = false; // the notice of a request that cannot be formed, this vend
    bool strayApprovalNoticed = false;   // the notice of an approval of no vend, this reader session
    bool overlongNoticed = false;        // the event log has been told, this connection
    ReaderResult* out = nullptr;         // the result of the input being applied
};

} // namespace cassivo
