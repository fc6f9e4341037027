#include "link/reader_protocol.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace cassivo {

namespace {
constexpr std::uint64_t kPollIntervalMs = 1000;
constexpr std::uint64_t kPollAfterResultMs = 500;
constexpr std::uint64_t kStaleOutcomeMs = 5000;
constexpr std::uint64_t kIdleBeforeRequestMs = 1000;
// A working adapter answers every poll within one read time-out; ten polls in a row without a
// single line (not even an error) is an adapter that has stopped working.
constexpr std::uint64_t kSilenceLimitMs = 10 * kPollIntervalMs;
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

PortRange ScanRange(int firstPort, int endPort) {
    return {std::max(firstPort, kLowestPort), std::min(endPort, kHighestPort + 1)};
}

ReaderResult ReaderProtocol::Apply(const ReaderIntent& intent, std::uint64_t now) {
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

void ReaderProtocol::Handle(const ReaderIntent& intent, std::uint64_t now) {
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
    case Kind::Acknowledged:
        AcknowledgeVend();
        return;
    case Kind::VendUndeliverable:
        EndVendAsFailed();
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
    case Kind::StateTold:
        SetState(intent.state, now);
        return;
    case Kind::StatusTold:
        SetStatus(intent.status);
        return;
    }
}

// A connect attempt starts: the last connection's configuration, request and outcome are
// forgotten and the reader is OFF. The reader's mode of operation is asked for with master on.
void ReaderProtocol::Reset(bool alwaysIdle) {
    view.configuration = {};
    End();
    alwaysIdleRequested = alwaysIdle;
}

// The connection has ended, on purpose or lost: the reader is OFF, and the payment in hand,
// whatever its state, ends with it. Nothing is left that could be acknowledged or completed.
void ReaderProtocol::End() {
    view.state = ReaderState::OFF;
    view.status = TransactionNone;
    view.requestAmount = 0;
    endingAsFailed = false;
    failedVendReported = false;
}

// The photo booth has been told of the approved vend: the sale may be completed ("D,END"). Not
// accepted, and nothing changes, unless a vend is approved and waiting for that.
void ReaderProtocol::AcknowledgeVend() {
    out->accepted = view.status == TransactionSucceeded;
    if (out->accepted)
        SetStatus(TransactionComplete);
}

// The photo booth cannot be told of the approved vend: it is ended as failed towards the reader
// ("D,END,-1" at each result line while the reader stays in RESULT), so that the customer is not
// charged, and the transaction has failed.
void ReaderProtocol::EndVendAsFailed() {
    out->accepted = view.status == TransactionSucceeded;
    if (!out->accepted)
        return;
    SetStatus(TransactionFailed);
    endingAsFailed = true;
    failedVendReported = false;
}

// An adapter answered the handshake: master off goes out and the first poll is due now.
void ReaderProtocol::Begin(const ReaderIntent& intent, std::uint64_t now) {
    SetState(ReaderState::OFF, now);
    view.nextPollTime = now;
    view.port = intent.text;
    view.firmware = intent.firmware;
    view.hardware = intent.hardware;
    lastLineTime = now;
    overlongNoticed = false;
    out->commands.push_back(adapter::kMasterOff);
}

// The poll, when it is due, and the time of the next one; or, when nothing at all (not even an
// error line) has come from the adapter for ten poll intervals, the connection given up: the
// adapter has stopped answering, and is as good as unplugged.
void ReaderProtocol::OnTime(bool early, std::uint64_t now) {
    if (now >= lastLineTime + kSilenceLimitMs) {
        out->silent = true;
        out->notices.push_back(L"MDB-USB interface not answering on " + view.port + L", disconnected");
        return;
    }
    if (!early && now < view.nextPollTime)
        return;
    view.nextPollTime = now + kPollIntervalMs;
    out->commands.push_back(adapter::kPoll);
}

void ReaderProtocol::SetState(ReaderState state, std::uint64_t now) {
    if (state != view.state) {
        view.state = state;
        view.stateChangeTime = now;
    }
}

void ReaderProtocol::Report(PaymentEventKind kind, int amount) {
    out->events.push_back({kind, amount, view.productNumber, view.configuration.decimalPlaces});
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
// payment or cancel is carried by the next poll; a driver that reacts at once polls now.
void ReaderProtocol::SetRequest(int amount, int product) {
    bool changed = amount != view.requestAmount || product != view.productNumber;
    if (changed)
        unformedRequestNoticed = false;
    view.requestAmount = amount;
    view.productNumber = product;
    if (amount > 0)
        view.readerEnabled = true;
    out->requestChanged = changed && (amount > 0 || amount == -1);
}

// A reader that resets while a customer's session is open (a card presented, a vend under way)
// has ended that session without a vend, as when it goes back to IDLE from CREDIT: the request
// must not wait for the next customer, and the photo booth is to hear of the failure.
// A reset in RESULT leaves the outcome as it is; the journal hears of it all the same, since an
// approved vend then may never be completed.
void ReaderProtocol::FailOpenSession() {
    ReaderState state = view.state;
    if (state == ReaderState::CREDIT || state == ReaderState::VEND || state == ReaderState::RESULT)
        Report(PaymentEventKind::ReaderReset, view.requestAmount);
    if (state == ReaderState::CREDIT || state == ReaderState::VEND)
        SetStatus(TransactionFailed);
}

// A reader that leaves RESULT on its own while the approved vend waits for the photo booth has not
// completed it, and will not: the vend has failed, and the photo booth is not to be told of it
// any more. The same goes for a vend being ended as failed whose end was not yet sent.
void ReaderProtocol::MoveTo(ReaderState state, std::uint64_t now) {
    if (view.state == ReaderState::RESULT && state != ReaderState::RESULT) {
        if (view.status == TransactionSucceeded || (endingAsFailed && !failedVendReported))
            Report(PaymentEventKind::VendFailed);
        if (view.status == TransactionSucceeded)
            SetStatus(TransactionFailed);
        endingAsFailed = false;
    }
    SetState(state, now);
}

void ReaderProtocol::AddVendRequest() {
    if (view.requestAmount <= 0)
        return;
    std::wstring request =
        adapter::FormatVendRequest(view.requestAmount, view.configuration.decimalPlaces, view.productNumber);
    if (!request.empty()) {
        out->commands.push_back(request);
        Report(PaymentEventKind::Requested, view.requestAmount);
        return;
    }
    // No request for a configuration no reader reports; the operator is told why the customer
    // is never asked to pay, once for this vend.
    if (!unformedRequestNoticed)
        out->notices.push_back(L"Vend request of " + std::to_wstring(view.requestAmount) + L" for product " +
                               std::to_wstring(view.productNumber) + L" not sent: the reader reports " +
                               std::to_wstring(view.configuration.decimalPlaces) + L" decimal places");
    unformedRequestNoticed = true;
}

void ReaderProtocol::OnLine(const std::wstring& line, std::uint64_t now) {
    Commands& commands = out->commands;
    lastLineTime = now;
    adapter::ReadConfiguration(line, view.configuration);
    switch (adapter::ClassifyLine(line)) {
    case adapter::LineKind::MasterOff:
        FailOpenSession();
        SetState(ReaderState::OFF, now);
        endingAsFailed = false;
        commands.push_back(alwaysIdleRequested ? adapter::kMasterOnSelectionFirst
                                               : adapter::kMasterOnAuthorizationFirst);
        break;
    case adapter::LineKind::Reset:
        FailOpenSession();
        SetState(ReaderState::OFF, now);
        endingAsFailed = false;
        break;
    case adapter::LineKind::Init:
        MoveTo(ReaderState::INIT, now);
        view.alwaysIdleActive = adapter::InitReportsAlwaysIdle(line);
        if (TimeInState(now) > kStaleOutcomeMs)
            SetStatus(TransactionNone);
        if (view.readerEnabled)
            commands.push_back(adapter::kReaderEnable);
        break;
    case adapter::LineKind::Idle:
        OnIdle(now);
        break;
    case adapter::LineKind::Credit:
        MoveTo(ReaderState::CREDIT, now);
        if (view.alwaysIdleActive)
            break;
        if (view.requestAmount > 0)
            AddVendRequest();
        else if (view.requestAmount < 0) {
            commands.push_back(adapter::kCancelRequest);
            Report(PaymentEventKind::Cancelled);
        }
        break;
    case adapter::LineKind::Vend:
        MoveTo(ReaderState::VEND, now);
        if (view.requestAmount > 0)
            view.status = TransactionPending; // the amount stays for the result
        else {
            commands.push_back(adapter::kCancelRequest);
            Report(PaymentEventKind::Cancelled);
        }
        break;
    case adapter::LineKind::ResultApproved:
        SetState(ReaderState::RESULT, now);
        if (endingAsFailed) {
            // Sent again at every approval line until the reader has left the vend.
            commands.push_back(adapter::kEndAnySession);
            if (!failedVendReported)
                Report(PaymentEventKind::VendFailed);
            failedVendReported = true;
            view.nextPollTime = now + kPollAfterResultMs;
            break;
        }
        // A vend can be approved between two polls, so that no VEND line was ever seen, and the
        // previous payment's outcome may still be on record. An approval while our request is
        // still outstanding is this vend's success all the same; only an approval with nothing
        // requested any more is the acknowledged vend, which "D,END" completes.
        if (view.status == TransactionPending || view.requestAmount > 0) {
            Report(PaymentEventKind::Approved, view.requestAmount);
            SetStatus(TransactionSucceeded);
        } else if (view.status == TransactionComplete) {
            commands.push_back(adapter::kEndSession);
            Report(PaymentEventKind::Completed);
        }
        view.nextPollTime = now + kPollAfterResultMs;
        break;
    case adapter::LineKind::ResultOther:
        SetState(ReaderState::RESULT, now);
        if (view.requestAmount > 0) {
            Report(PaymentEventKind::Declined, view.requestAmount);
            SetStatus(TransactionFailed);
            view.productNumber = 0;
            view.requestAmount = 0;
        } else {
            SetStatus(TransactionNone);
        }
        view.nextPollTime = now + kPollAfterResultMs;
        break;
    case adapter::LineKind::OtherError:
    case adapter::LineKind::Ignored:
        break;
    }
}

void ReaderProtocol::OnIdle(std::uint64_t now) {
    if (TimeInState(now) > kStaleOutcomeMs && view.status != TransactionPending)
        SetStatus(TransactionNone);
    if (view.state == ReaderState::CREDIT) {
        Report(PaymentEventKind::CustomerLeft, view.requestAmount);
        SetStatus(TransactionFailed); // the customer's session ended without a vend
    }
    MoveTo(ReaderState::IDLE, now);
    if (view.requestAmount < 0) {
        Report(PaymentEventKind::Cancelled);
        view.requestAmount = 0; // a cancel with nothing left to cancel
    }
    if (!view.readerEnabled) {
        out->commands.push_back(adapter::kReaderDisable);
        return;
    }
    bool sendRequest =
        view.configuration.featureLevel == 3 && view.alwaysIdleActive && view.requestAmount > 0;
    if (sendRequest && TimeInState(now) > kIdleBeforeRequestMs)
        AddVendRequest();
}

} // namespace cassivo
