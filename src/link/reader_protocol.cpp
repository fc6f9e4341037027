#include "link/reader_protocol.h"

namespace cassivo {

namespace {
constexpr std::uint64_t kPollIntervalMs = 1000;
constexpr std::uint64_t kPollAfterResultMs = 500;
constexpr std::uint64_t kStaleOutcomeMs = 5000;
constexpr std::uint64_t kIdleBeforeRequestMs = 1000;
// A working adapter answers every poll within one read time-out; ten polls in a row without a
// single line (not even an error) is an adapter that has stopped working.
constexpr std::uint64_t kSilenceLimitMs = 10 * kPollIntervalMs;
} // namespace

void ReaderProtocol::Reset(bool alwaysIdle) {
    configuration = {};
    End();
    alwaysIdleRequested = alwaysIdle;
}

void ReaderProtocol::End() {
    readerState = ReaderState::OFF;
    transactionStatus = TransactionNone;
    requestAmount = 0;
    endingAsFailed = false;
    failedVendReported = false;
}

bool ReaderProtocol::AcknowledgeVend() {
    if (transactionStatus != TransactionSucceeded)
        return false;
    SetStatus(TransactionComplete);
    return true;
}

bool ReaderProtocol::EndVendAsFailed() {
    if (transactionStatus != TransactionSucceeded)
        return false;
    SetStatus(TransactionFailed);
    endingAsFailed = true;
    failedVendReported = false;
    return true;
}

ReaderProtocol::Commands ReaderProtocol::Begin(std::uint64_t now) {
    SetState(ReaderState::OFF, now);
    nextPollTime = now;
    lastLineTime = now;
    return {adapter::kMasterOff};
}

ReaderProtocol::Commands ReaderProtocol::OnTime(std::uint64_t now) {
    if (now < nextPollTime)
        return {};
    nextPollTime = now + kPollIntervalMs;
    return {adapter::kPoll};
}

void ReaderProtocol::SetState(ReaderState state, std::uint64_t now) {
    if (state != readerState) {
        readerState = state;
        stateChangeTime = now;
    }
}

bool ReaderProtocol::AdapterSilent(std::uint64_t now) const {
    return now >= lastLineTime + kSilenceLimitMs;
}

std::vector<std::wstring> ReaderProtocol::TakeNotices() {
    std::vector<std::wstring> taken;
    taken.swap(notices);
    return taken;
}

std::vector<PaymentEvent> ReaderProtocol::TakePaymentEvents() {
    std::vector<PaymentEvent> taken;
    taken.swap(paymentEvents);
    return taken;
}

void ReaderProtocol::Report(PaymentEventKind kind, int amount) {
    if (paymentEvents.size() >= kPaymentEventLimit)
        paymentEvents.erase(paymentEvents.begin());
    paymentEvents.push_back({kind, amount, productNumber, configuration.decimalPlaces});
}

void ReaderProtocol::SetStatus(TransactionStatus status) {
    if (status != transactionStatus) {
        transactionStatus = status;
        requestAmount = 0;
        unformedRequestNoticed = false;
    }
}

bool ReaderProtocol::SetRequest(int amount, int product) {
    bool changed = amount != requestAmount || product != productNumber;
    if (changed)
        unformedRequestNoticed = false;
    requestAmount = amount;
    productNumber = product;
    if (amount > 0)
        readerEnabled = true;
    if (!instantReaction || !changed || (amount <= 0 && amount != -1))
        return false;
    nextPollTime = 0; // the answer to this poll carries the request
    return true;
}

// A reader that resets while a customer's session is open (a card presented, a vend under way)
// has ended that session without a vend, as when it goes back to IDLE from CREDIT: the request
// must not wait for the next customer, and the photo booth is to hear of the failure.
// A reset in RESULT leaves the outcome as it is; the journal hears of it all the same, since an
// approved vend then may never be completed.
void ReaderProtocol::FailOpenSession() {
    if (readerState == ReaderState::CREDIT || readerState == ReaderState::VEND ||
        readerState == ReaderState::RESULT)
        Report(PaymentEventKind::ReaderReset, requestAmount);
    if (readerState == ReaderState::CREDIT || readerState == ReaderState::VEND)
        SetStatus(TransactionFailed);
}

// A reader that leaves RESULT on its own while the approved vend waits for the photo booth has not
// completed it, and will not: the vend has failed, and the photo booth is not to be told of it
// any more. The same goes for a vend being ended as failed whose end was not yet sent.
void ReaderProtocol::MoveTo(ReaderState state, std::uint64_t now) {
    if (readerState == ReaderState::RESULT && state != ReaderState::RESULT) {
        if (transactionStatus == TransactionSucceeded || (endingAsFailed && !failedVendReported))
            Report(PaymentEventKind::VendFailed);
        if (transactionStatus == TransactionSucceeded)
            SetStatus(TransactionFailed);
        endingAsFailed = false;
    }
    SetState(state, now);
}

void ReaderProtocol::AddVendRequest(Commands& commands) {
    if (requestAmount <= 0)
        return;
    std::wstring request =
        adapter::FormatVendRequest(requestAmount, configuration.decimalPlaces, productNumber);
    if (!request.empty()) {
        commands.push_back(request);
        Report(PaymentEventKind::Requested, requestAmount);
        return;
    }
    // No request for a configuration no reader reports; the operator is told why the customer
    // is never asked to pay, once for this vend.
    if (!unformedRequestNoticed)
        notices.push_back(L"Vend request of " + std::to_wstring(requestAmount) + L" for product " +
                          std::to_wstring(productNumber) + L" not sent: the reader reports " +
                          std::to_wstring(configuration.decimalPlaces) + L" decimal places");
    unformedRequestNoticed = true;
}

ReaderProtocol::Commands ReaderProtocol::OnLine(const std::wstring& line, std::uint64_t now) {
    Commands commands;
    lastLineTime = now;
    adapter::ReadConfiguration(line, configuration);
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
        alwaysIdleActive = adapter::InitReportsAlwaysIdle(line);
        if (TimeInState(now) > kStaleOutcomeMs)
            SetStatus(TransactionNone);
        if (readerEnabled)
            commands.push_back(adapter::kReaderEnable);
        break;
    case adapter::LineKind::Idle:
        OnIdle(now, commands);
        break;
    case adapter::LineKind::Credit:
        MoveTo(ReaderState::CREDIT, now);
        if (alwaysIdleActive)
            break;
        if (requestAmount > 0)
            AddVendRequest(commands);
        else if (requestAmount < 0) {
            commands.push_back(adapter::kCancelRequest);
            Report(PaymentEventKind::Cancelled);
        }
        break;
    case adapter::LineKind::Vend:
        MoveTo(ReaderState::VEND, now);
        if (requestAmount > 0)
            transactionStatus = TransactionPending; // the amount stays for the result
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
            nextPollTime = now + kPollAfterResultMs;
            break;
        }
        // A vend can be approved between two polls, so that no VEND line was ever seen, and the
        // previous payment's outcome may still be on record. An approval while our request is
        // still outstanding is this vend's success all the same; only an approval with nothing
        // requested any more is the acknowledged vend, which "D,END" completes.
        if (transactionStatus == TransactionPending || requestAmount > 0) {
            Report(PaymentEventKind::Approved, requestAmount);
            SetStatus(TransactionSucceeded);
        } else if (transactionStatus == TransactionComplete) {
            commands.push_back(adapter::kEndSession);
            Report(PaymentEventKind::Completed);
        }
        nextPollTime = now + kPollAfterResultMs;
        break;
    case adapter::LineKind::ResultOther:
        SetState(ReaderState::RESULT, now);
        if (requestAmount > 0) {
            Report(PaymentEventKind::Declined, requestAmount);
            SetStatus(TransactionFailed);
            productNumber = 0;
            requestAmount = 0;
        } else {
            SetStatus(TransactionNone);
        }
        nextPollTime = now + kPollAfterResultMs;
        break;
    case adapter::LineKind::OtherError:
    case adapter::LineKind::Ignored:
        break;
    }
    return commands;
}

void ReaderProtocol::OnIdle(std::uint64_t now, Commands& commands) {
    if (TimeInState(now) > kStaleOutcomeMs && transactionStatus != TransactionPending)
        SetStatus(TransactionNone);
    if (readerState == ReaderState::CREDIT) {
        Report(PaymentEventKind::CustomerLeft, requestAmount);
        SetStatus(TransactionFailed); // the customer's session ended without a vend
    }
    MoveTo(ReaderState::IDLE, now);
    if (requestAmount < 0) {
        Report(PaymentEventKind::Cancelled);
        requestAmount = 0; // a cancel with nothing left to cancel
    }
    if (!readerEnabled) {
        commands.push_back(adapter::kReaderDisable);
        return;
    }
    bool sendRequest = configuration.featureLevel == 3 && alwaysIdleActive && requestAmount > 0;
    if (sendRequest && TimeInState(now) > kIdleBeforeRequestMs)
        AddVendRequest(commands);
}

} // namespace cassivo
