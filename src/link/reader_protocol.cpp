#include "link/reader_protocol.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace cassivo {

using namespace std::chrono_literals;

namespace {
constexpr std::chrono::milliseconds kPollInterval = 1s;
constexpr std::chrono::milliseconds kPollAfterResult = 500ms;
constexpr std::chrono::milliseconds kStaleOutcome = 5s;
constexpr std::chrono::milliseconds kIdleBeforeRequest = 1s;
// A working adapter answers every poll within one read time-out; ten polls in a row without a
// single line (not even an error) is an adapter that has stopped working.
constexpr std::chrono::milliseconds kSilenceLimit = 10 * kPollInterval;
constexpr int kLowestPort = 1;
constexpr int kHighestPort = 256;
} // namespace

std::wstring DeviceInfoText(const ReaderView& view, bool connected) {
    if (!connected)
        return L"MDB-USB Interface not connected";
    std::wstring info = L"MDB-USB Interface F/W " + view.firmware + L", H/W: " + view.hardware;
    const adapter::ReaderConfiguration& c = view.configuration;
    if (c.featureLevel > 0) {
        wchar_t text[256];
        std::swprintf(text, 256,
                      L"\nFeature level=%d, currency=%d, scale factor=%d, decimal places=%d, timeout=%d, "
                      L"flags=0x%02X",
                      c.featureLevel, c.currencyCode, c.scaleFactor, c.decimalPlaces, c.responseTimeout,
                      static_cast<unsigned>(c.optionFlags));
        info += text;
    }
    return info;
}

ReaderSnapshot SnapshotOf(const ReaderView& view, std::chrono::milliseconds now) {
    ReaderSnapshot snapshot;
    snapshot.readerState = view.state;
    snapshot.transactionStatus = view.status;
    snapshot.timeInState = now - view.stateChangeTime;
    snapshot.requestAmount = view.requestAmount;
    snapshot.productNumber = view.productNumber;
    snapshot.readerEnabled = view.readerEnabled;
    snapshot.alwaysIdleActive = view.alwaysIdleActive;
    snapshot.configuration = view.configuration;
    snapshot.vend = view.vend;
    snapshot.firmware = view.firmware;
    snapshot.hardware = view.hardware;
    return snapshot;
}

PortRange ScanRange(int firstPort, int endPort) {
    return {std::max(firstPort, kLowestPort), std::min(endPort, kHighestPort + 1)};
}

ReaderResult ReaderProtocol::Apply(const ReaderIntent& intent, std::chrono::milliseconds now) {
    ReaderResult result;
    ReaderState stateBefore = view.state;
    TransactionStatus statusBefore = view.status;
    out = &result;
    Handle(intent, now);
    out = nullptr;
    result.stateChanged = view.state != stateBefore;
    result.statusChanged = view.status != statusBefore;
    return result;
}

void ReaderProtocol::Handle(const ReaderIntent& intent, std::chrono::milliseconds now) {
    using Kind = ReaderIntent::Kind;
    switch (intent.kind) {
    case Kind::Pay:
        SetRequest(intent.amount > 0 ? intent.amount : 0, intent.product);
        return;
    case Kind::Cancel:
        SetRequest(-1, intent.product);
        return;
    case Kind::Withdraw:
        SetRequest(0, intent.product);
        return;
    case Kind::Enable:
        view.readerEnabled = true;
        return;
    case Kind::Disable:
        view.readerEnabled = false;
        return;
    case Kind::Telling:
        StartTelling(intent.vend);
        return;
    case Kind::Acknowledged:
        AcknowledgeVend(intent.vend);
        return;
    case Kind::VendUndeliverable:
        EndVendAsFailed(intent.vend);
        return;
    case Kind::NotTold:
        NotTold(intent.vend);
        return;
    case Kind::FailureHandled:
        SetStatus(TransactionNone);
        return;
    case Kind::Connecting:
        Reset(intent.flag);
        return;
    case Kind::Connected:
        Begin(intent, now);
        return;
    case Kind::Stopping:
        // Whatever the reader is doing: a request cancelled, any session ended without a sale, the
        // reader disabled, the cashless master off.
        out->commands.assign(std::begin(adapter::kStopSequence), std::end(adapter::kStopSequence));
        return;
    case Kind::Disconnected:
        End();
        return;
    case Kind::Line:
        OnLine(intent.text, now);
        return;
    case Kind::Overlong:
        if (!overlongNoticed)
            out->notices.push_back(L"MDB-USB interface on " + view.port + L" sent a line of more than " +
                                   std::to_wstring(adapter::LineAssembler::kLineLimit) +
                                   L" characters, dropped");
        overlongNoticed = true;
        return;
    case Kind::Time:
        OnTime(intent.flag, now);
        return;
    case Kind::Connect:
    case Kind::Disconnect:
    case Kind::InstantReaction:
        return; // the session's own
    }
}

// A connect attempt starts: the last connection's configuration, request and outcome are
// forgotten and the reader is OFF. The reader's mode of operation is asked for with master on.
void ReaderProtocol::Reset(bool alwaysIdle) {
    view.configuration = {};
    End();
    alwaysIdleRequested = alwaysIdle;
}

// The connection has ended, on purpose or lost: the reader is OFF, and the vend in hand, whatever
// its state, is lost with it. Nothing is left that could be acknowledged or completed.
void ReaderProtocol::End() {
    if (view.vend.Open())
        EndVend(view.vend.heldEnd.value_or(PaymentEventKind::LostWithAdapter));
    view.vend.failing = view.vend.telling = false;
    view.state = ReaderState::OFF;
    view.status = TransactionNone;
    view.requestAmount = 0;
}

bool ReaderProtocol::TakeOutcome(VendId id) {
    Vend& vend = view.vend;
    out->accepted = id != 0 && vend.id == id && vend.Open() && vend.approved && !vend.told;
    if (out->accepted)
        vend.telling = false;
    return out->accepted;
}

// The photo booth is about to be sent the acknowledgement: a reader that leaves the vend meanwhile
// ends it only once the outcome is known. Not accepted when the vend no longer waits for it.
void ReaderProtocol::StartTelling(VendId id) {
    out->accepted = id != 0 && view.vend.id == id && view.vend.AwaitingBooth();
    if (out->accepted)
        view.vend.telling = true;
}

// The photo booth has been told of the approved vend: "D,END" may complete it. Had the reader given
// the vend up while it was being told, the photo booth has it all the same, and nothing can be
// completed: given up by the reader. Not accepted unless "D,END" may go out.
void ReaderProtocol::AcknowledgeVend(VendId id) {
    Vend& vend = view.vend;
    if (!TakeOutcome(id))
        return;
    vend.told = true;
    Report(PaymentEventKind::BoothTold);
    SetStatus(TransactionComplete);
    if (vend.heldEnd) {
        EndVend(PaymentEventKind::ReaderGaveUp);
        out->accepted = false;
    }
}

// The photo booth cannot be told of the approved vend: it ends as failed, and "D,END,-1" goes out
// at each approval line of it while the reader stays in RESULT, so that the customer is not
// charged; one the reader gave up meanwhile ends as the reader ended it.
void ReaderProtocol::EndVendAsFailed(VendId id) {
    Vend& vend = view.vend;
    if (!TakeOutcome(id))
        return;
    if (vend.heldEnd) {
        EndVend(*vend.heldEnd);
    } else {
        vend.failing = true;
        EndVend(PaymentEventKind::VendFailed);
    }
    SetStatus(TransactionFailed);
}

// The acknowledgement did not reach the photo booth (its window went away): it may be sent again,
// unless the reader gave the vend up meanwhile, which then ends as the reader ended it.
void ReaderProtocol::NotTold(VendId id) {
    Vend& vend = view.vend;
    if (!TakeOutcome(id))
        return;
    if (vend.heldEnd) {
        EndVend(*vend.heldEnd);
        SetStatus(TransactionFailed);
    }
}

void ReaderProtocol::EndUntold(PaymentEventKind kind) {
    if (view.vend.telling) {
        view.vend.heldEnd = kind;
        return;
    }
    EndVend(kind);
    SetStatus(TransactionFailed);
}

// An adapter answered the handshake: master off goes out and the first poll is due now.
void ReaderProtocol::Begin(const ReaderIntent& intent, std::chrono::milliseconds now) {
    SetState(ReaderState::OFF, now);
    view.nextPollTime = now;
    view.port = intent.text;
    view.firmware = intent.firmware;
    view.hardware = intent.hardware;
    lastLineTime = now;
    overlongNoticed = false;
    strayApprovalNoticed = false;
    out->commands.push_back(adapter::kMasterOff);
}

// The poll, when it is due, and the time of the next one; or, when nothing at all (not even an
// error line) has come from the adapter for ten poll intervals, the connection given up: the
// adapter has stopped answering, and is as good as unplugged.
void ReaderProtocol::OnTime(bool early, std::chrono::milliseconds now) {
    if (now >= lastLineTime + kSilenceLimit) {
        out->silent = true;
        out->notices.push_back(L"MDB-USB interface not answering on " + view.port + L", disconnected");
        return;
    }
    if (!early && now < view.nextPollTime)
        return;
    view.nextPollTime = now + kPollInterval;
    out->commands.push_back(adapter::kPoll);
}

void ReaderProtocol::SetState(ReaderState state, std::chrono::milliseconds now) {
    if (state != view.state) {
        view.state = state;
        view.stateChangeTime = now;
    }
}

void ReaderProtocol::Report(PaymentEventKind kind) {
    const Vend& vend = view.vend;
    out->events.push_back({kind, vend.amount, vend.product, vend.decimalPlaces, vend.id});
}

void ReaderProtocol::EndVend(PaymentEventKind kind) {
    view.vend.end = kind;
    Report(kind);
    if (kind == PaymentEventKind::ReaderGaveUp)
        out->notices.push_back(L"The reader ended the vend of " + VendText() +
                               L" on its own after the photo booth was told of it: whether the customer was "
                               L"charged, the card processor's records say");
}

std::wstring ReaderProtocol::VendText() const {
    return std::to_wstring(view.vend.amount) + L" for product " + std::to_wstring(view.vend.product);
}

// A new status also withdraws the request.
void ReaderProtocol::SetStatus(TransactionStatus status) {
    if (status != view.status) {
        view.status = status;
        view.requestAmount = 0;
        unformedRequestNoticed = false;
    }
}

// A positive amount requests a payment and enables the reader; -1 cancels; 0 withdraws. A new
// payment or cancel is carried by the next poll; a driver that reacts at once polls now. A cancel
// or a withdrawal after the vend request went out withdraws that vend: an approval that crosses it
// is ended as failed. A payment asked for again once its vend is approved is that vend's.
void ReaderProtocol::SetRequest(int amount, int product) {
    Vend& vend = view.vend;
    if (amount > 0)
        view.readerEnabled = true;
    if (amount > 0 && vend.Open() && vend.approved)
        return;
    bool withdrawing = amount <= 0 && vend.Open() && !vend.approved && !vend.withdrawn;
    if (withdrawing)
        vend.withdrawn = true;
    bool changed = amount != view.requestAmount || product != view.productNumber;
    if (changed)
        unformedRequestNoticed = false;
    view.requestAmount = amount;
    view.productNumber = product;
    out->requestChanged = withdrawing || (changed && (amount > 0 || amount == -1));
}

// The reader reset, or its master went off, while a vend was open: the vend ends with it, and a
// customer's session that was open (a card presented, a vend under way) has ended without a sale,
// as when the reader goes back to IDLE from CREDIT: the request must not wait for the next
// customer, and the photo booth is to hear of the failure. Once the photo booth was told of the
// vend, the reader has given it up before it was completed.
void ReaderProtocol::OnReaderReset() {
    Vend& vend = view.vend;
    ReaderState state = view.state;
    if (vend.Live()) {
        if (vend.told)
            EndVend(PaymentEventKind::ReaderGaveUp);
        else
            EndUntold(PaymentEventKind::ReaderReset);
    } else if (state == ReaderState::CREDIT || state == ReaderState::VEND) {
        SetStatus(TransactionFailed);
    }
    vend.failing = false;
    vend.left = vend.Exists();
    strayApprovalNoticed = false;
}

// The reader has left the vend when it goes back to IDLE from a customer's session, to INIT or OFF
// from anywhere, or out of RESULT.
void ReaderProtocol::MoveTo(ReaderState state, std::chrono::milliseconds now) {
    ReaderState from = view.state;
    bool inSession = from == ReaderState::CREDIT || from == ReaderState::VEND || from == ReaderState::RESULT;
    bool leaves = state == ReaderState::INIT || state == ReaderState::OFF ||
                  (state == ReaderState::IDLE && inSession) ||
                  (from == ReaderState::RESULT && state != ReaderState::RESULT);
    if (leaves)
        LeaveVend(from);
    SetState(state, now);
}

// How a vend ends when the reader leaves it: given up once the photo booth was told (the customer
// may or may not be charged), failed when approved and never told (not charged: no "D,END"),
// cancelled when the photo booth had withdrawn it, otherwise the customer has gone without a vend.
void ReaderProtocol::LeaveVend(ReaderState from) {
    Vend& vend = view.vend;
    if (from == ReaderState::RESULT) {
        vend.failing = false;
        strayApprovalNoticed = false;
    }
    vend.left = vend.Exists();
    if (!vend.Live())
        return;
    if (vend.told) {
        EndVend(PaymentEventKind::ReaderGaveUp);
    } else if (vend.approved) {
        EndUntold(PaymentEventKind::VendFailed);
    } else if (vend.withdrawn) {
        EndVend(PaymentEventKind::Cancelled);
    } else {
        EndVend(PaymentEventKind::CustomerLeft);
        SetStatus(TransactionFailed);
    }
}

void ReaderProtocol::SendVendRequest() {
    Vend& vend = view.vend;
    if (vend.Open()) {
        // Sent again, as it went out, until the reader takes it.
        if (!vend.withdrawn && !vend.vending && !vend.approved)
            out->commands.push_back(
                adapter::FormatVendRequest(vend.amount, vend.decimalPlaces, vend.product));
        return;
    }
    if (view.requestAmount <= 0)
        return;
    int places = view.configuration.decimalPlaces;
    std::wstring request = adapter::FormatVendRequest(view.requestAmount, places, view.productNumber);
    if (request.empty()) {
        // No request for a configuration no reader reports; the operator is told why the customer
        // is never asked to pay, once for this vend.
        if (!unformedRequestNoticed)
            out->notices.push_back(L"Vend request of " + std::to_wstring(view.requestAmount) +
                                   L" for product " + std::to_wstring(view.productNumber) +
                                   L" not sent: the reader reports " + std::to_wstring(places) +
                                   L" decimal places");
        unformedRequestNoticed = true;
        return;
    }
    vend = Vend{};
    vend.id = ++lastVendId;
    vend.amount = view.requestAmount;
    vend.product = view.productNumber;
    vend.decimalPlaces = places;
    view.status = TransactionNone; // the last vend's outcome is over; the request stays
    out->commands.push_back(request);
    Report(PaymentEventKind::Requested);
}

void ReaderProtocol::OnLine(const std::wstring& line, std::chrono::milliseconds now) {
    Commands& commands = out->commands;
    lastLineTime = now;
    adapter::ReadConfiguration(line, view.configuration);
    switch (adapter::ClassifyLine(line)) {
    case adapter::LineKind::MasterOff:
        OnReaderReset();
        SetState(ReaderState::OFF, now);
        commands.push_back(alwaysIdleRequested ? adapter::kMasterOnSelectionFirst
                                               : adapter::kMasterOnAuthorizationFirst);
        break;
    case adapter::LineKind::Reset:
        OnReaderReset();
        SetState(ReaderState::OFF, now);
        break;
    case adapter::LineKind::Init:
        MoveTo(ReaderState::INIT, now);
        view.alwaysIdleActive = adapter::InitReportsAlwaysIdle(line);
        if (TimeInState(now) > kStaleOutcome)
            SetStatus(TransactionNone);
        if (view.readerEnabled)
            commands.push_back(adapter::kReaderEnable);
        break;
    case adapter::LineKind::Idle:
        OnIdle(now);
        break;
    case adapter::LineKind::Credit:
        MoveTo(ReaderState::CREDIT, now);
        OnCredit();
        break;
    case adapter::LineKind::Vend:
        MoveTo(ReaderState::VEND, now);
        OnVend();
        break;
    case adapter::LineKind::ResultApproved:
        SetState(ReaderState::RESULT, now);
        OnApproval();
        view.nextPollTime = now + kPollAfterResult;
        break;
    case adapter::LineKind::ResultOther:
        SetState(ReaderState::RESULT, now);
        OnOtherResult();
        view.nextPollTime = now + kPollAfterResult;
        break;
    case adapter::LineKind::OtherError:
    case adapter::LineKind::Ignored:
        break;
    }
}

void ReaderProtocol::OnIdle(std::chrono::milliseconds now) {
    if (TimeInState(now) > kStaleOutcome && view.status != TransactionPending)
        SetStatus(TransactionNone);
    if (view.state == ReaderState::CREDIT)
        SetStatus(TransactionFailed); // the customer's session ended without a vend
    MoveTo(ReaderState::IDLE, now);
    Vend& vend = view.vend;
    // Selection first: withdrawn before the reader took it, the request is void.
    if (vend.Live() && vend.withdrawn && !vend.vending)
        EndVend(PaymentEventKind::Cancelled);
    if (view.requestAmount < 0)
        view.requestAmount = 0; // a cancel with nothing left to cancel
    if (!view.readerEnabled) {
        out->commands.push_back(adapter::kReaderDisable);
        return;
    }
    if (view.configuration.featureLevel == 3 && view.alwaysIdleActive &&
        TimeInState(now) > kIdleBeforeRequest)
        SendVendRequest();
}

// Authorization first: the vend request goes out from CREDIT, again at every CREDIT line until the
// reader takes it; a withdrawn vend, or a cancel with none out, is cancelled.
void ReaderProtocol::OnCredit() {
    if (view.alwaysIdleActive)
        return;
    const Vend& vend = view.vend;
    if (vend.Live() && vend.withdrawn)
        out->commands.push_back(adapter::kCancelRequest);
    else if (vend.Open() || view.requestAmount > 0)
        SendVendRequest();
    else if (view.requestAmount < 0)
        out->commands.push_back(adapter::kCancelRequest);
}

// The reader works on a vend: ours, unless withdrawn or never requested, which is cancelled.
void ReaderProtocol::OnVend() {
    Vend& vend = view.vend;
    if (vend.Live() && !vend.withdrawn && !vend.approved) {
        vend.vending = true;
        view.status = TransactionPending; // the request stays for the result
        return;
    }
    if (!vend.Live() || vend.withdrawn)
        out->commands.push_back(adapter::kCancelRequest);
}

// An approval belongs to the vend that went out. It is that vend's success unless the vend was
// withdrawn meanwhile (the approval crossed a cancel), which ends it as failed at once; the same
// approval said again is one approval; once the photo booth was told, it is completed with "D,END",
// once. An approval of a vend that ended before it while the reader had not left it (a decline, a
// withdrawal taken for done) is that vend's too, and ended as failed; any other approval is of no
// vend of ours, and ended as failed.
void ReaderProtocol::OnApproval() {
    Vend& vend = view.vend;
    Commands& commands = out->commands;
    if (vend.failing) {
        commands.push_back(adapter::kEndAnySession); // again at every approval line of it
        return;
    }
    if (vend.Live()) {
        if (vend.told) {
            commands.push_back(adapter::kEndSession);
            EndVend(PaymentEventKind::Completed);
        } else if (!vend.approved) {
            vend.vending = vend.approved = true;
            Report(PaymentEventKind::Approved);
            if (vend.withdrawn) {
                vend.failing = true;
                EndVend(PaymentEventKind::VendFailed);
                SetStatus(TransactionFailed);
                commands.push_back(adapter::kEndAnySession);
                NoticeLateApproval();
            } else {
                SetStatus(TransactionSucceeded);
            }
        }
        return;
    }
    if (vend.end == PaymentEventKind::Completed && !vend.left)
        return; // the completed sale's result, read before the reader took "D,END"
    if (vend.heldEnd && !vend.left)
        return; // said again after another result while the photo booth is being told: its outcome decides
    if (vend.Exists() && !vend.approved && !vend.left && vend.end != PaymentEventKind::LostWithAdapter) {
        vend.vending = vend.approved = vend.failing = true;
        Report(PaymentEventKind::Approved);
        EndVend(PaymentEventKind::VendFailed);
        commands.push_back(adapter::kEndAnySession);
        NoticeLateApproval();
        return;
    }
    commands.push_back(adapter::kEndAnySession);
    if (!strayApprovalNoticed)
        out->notices.push_back(L"The reader approved a vend Cassivo did not request: it is ended as failed, "
                               L"the customer is not charged");
    strayApprovalNoticed = true;
}

void ReaderProtocol::NoticeLateApproval() {
    out->notices.push_back(L"The reader approved the vend of " + VendText() +
                           L" after it was cancelled: it is ended as failed, the customer is not charged");
}

// Another result: the vend was declined (cancelled, when the photo booth had withdrawn it); after
// an approval it has failed, or, once the photo booth was told, the reader has given it up.
void ReaderProtocol::OnOtherResult() {
    Vend& vend = view.vend;
    if (vend.Live()) {
        if (vend.told) {
            EndVend(PaymentEventKind::ReaderGaveUp);
        } else if (vend.approved) {
            EndUntold(PaymentEventKind::VendFailed);
        } else if (vend.withdrawn) {
            EndVend(PaymentEventKind::Cancelled);
            SetStatus(TransactionNone);
        } else {
            EndVend(PaymentEventKind::Declined);
            SetStatus(TransactionFailed);
        }
        view.productNumber = 0;
        view.requestAmount = 0;
        return;
    }
    // The vend's result said again while the reader stays in RESULT: one outcome, which the photo
    // booth is still to hear of.
    if (vend.Exists() && vend.end && !vend.left)
        return;
    // No vend of ours: the outcome is forgotten. A request that never went out is dropped with the
    // customer's session.
    if (view.requestAmount > 0) {
        SetStatus(TransactionFailed);
        view.productNumber = 0;
        view.requestAmount = 0;
    } else {
        SetStatus(TransactionNone);
    }
}

} // namespace cassivo
