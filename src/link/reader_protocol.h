// The reader's protocol as decisions without I/O: what the session knows of the reader (its state,
// the transaction status, the controller's request, the reader's configuration) and what it does
// about each received line and the passing of time. It sends nothing, reads nothing, locks
// nothing and has no clock: its driver (the reader session) gives it each line and the time,
// writes the commands it returns, and guards it with the session's lock.
#pragma once

#include "link/adapter_protocol.h"
#include "link/payment_event.h"
#include "link/reader_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cassivo {

class ReaderProtocol {
public:
    using Commands = std::vector<std::wstring>;

    // A connect attempt starts: the last connection's configuration, request and outcome are
    // forgotten and the reader is OFF. The reader's mode of operation is asked for with master on.
    void Reset(bool alwaysIdleRequested);
    // An adapter answered the handshake: master off goes out and the first poll is due now.
    Commands Begin(std::uint64_t now);
    // The poll, when it is due, and the time of the next one.
    Commands OnTime(std::uint64_t now);
    // One received line.
    Commands OnLine(const std::wstring& line, std::uint64_t now);
    // The connection has ended, on purpose or lost: the reader is OFF, and the payment in hand,
    // whatever its state, ends with it. Nothing is left that could be acknowledged or completed.
    void End();
    // True when nothing at all, not even an error line, has come from the adapter for ten poll
    // intervals: the adapter has stopped answering, and the connection is as good as unplugged.
    bool AdapterSilent(std::uint64_t now) const;
    // Lines for the event log about what the protocol could not do, each once, oldest first.
    std::vector<std::wstring> TakeNotices();
    // What happened to the payment on the line (request sent, approval, result, cancel, the end
    // of the customer's session), oldest first, each once. Only the newest kPaymentEventLimit are
    // kept for a driver that never takes them.
    std::vector<PaymentEvent> TakePaymentEvents();
    std::size_t PaymentEventCount() const { return paymentEvents.size(); }
    static constexpr std::size_t kPaymentEventLimit = 1000;

    // The controller's side.
    ReaderState State() const { return readerState; }
    void SetState(ReaderState state, std::uint64_t now);
    std::uint64_t TimeInState(std::uint64_t now) const { return now - stateChangeTime; }
    TransactionStatus Status() const { return transactionStatus; }
    // A new status also withdraws the request.
    void SetStatus(TransactionStatus status);
    int RequestAmount() const { return requestAmount; }
    int ProductNumber() const { return productNumber; }
    // A positive amount requests a payment and enables the reader; -1 cancels; 0 withdraws.
    // True when the request is new and the poll that carries it is due at once (instant reaction).
    bool SetRequest(int amount, int product);
    // On, a new request (a payment or a cancel) makes the poll due at once rather than at its time.
    void SetInstantReaction(bool on) { instantReaction = on; }
    // The photo booth has been told of the approved vend: the sale may be completed ("D,END").
    // False, and nothing changes, unless a vend is approved and waiting for that.
    bool AcknowledgeVend();
    // The photo booth cannot be told of the approved vend: it is ended as failed towards the
    // reader ("D,END,-1" at each result line while the reader stays in RESULT), so that the
    // customer is not charged, and the transaction has failed. False, and nothing changes, unless
    // a vend is approved and waiting.
    bool EndVendAsFailed();
    bool ReaderEnabled() const { return readerEnabled; }
    void SetReaderEnabled(bool enabled) { readerEnabled = enabled; }
    bool AlwaysIdleActive() const { return alwaysIdleActive; }
    const adapter::ReaderConfiguration& Configuration() const { return configuration; }
    std::uint64_t NextPollTime() const { return nextPollTime; }

private:
    void FailOpenSession();
    // A status line other than a result or a reset moves the reader to state.
    void MoveTo(ReaderState state, std::uint64_t now);
    void OnIdle(std::uint64_t now, Commands& commands);
    void AddVendRequest(Commands& commands);
    void Report(PaymentEventKind kind, int amount = 0);

    ReaderState readerState = ReaderState::OFF;
    std::uint64_t stateChangeTime = 0;
    TransactionStatus transactionStatus = TransactionNone;
    int requestAmount = 0;
    int productNumber = 0;
    bool readerEnabled = false;
    bool alwaysIdleRequested = true;
    bool alwaysIdleActive = false;
    adapter::ReaderConfiguration configuration;
    std::uint64_t nextPollTime = 0;
    std::uint64_t lastLineTime = 0;
    bool unformedRequestNoticed = false; // the notice of a request that cannot be formed, this vend
    bool endingAsFailed = false;         // the approved vend is being ended as failed
    bool failedVendReported = false;     // and its payment event has been reported
    bool instantReaction = false;
    std::vector<std::wstring> notices;
    std::vector<PaymentEvent> paymentEvents;
};

} // namespace cassivo
