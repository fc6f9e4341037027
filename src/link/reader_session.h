// CVUR2URA: the program's one connection to the MDB-USB interface adapter and, through it, to the
// cashless reader. A connect attempt runs on the session's reader thread: it scans a range of COM
// ports for an adapter that answers the version handshake, then polls the adapter once a second,
// mirrors the reader's state and sends the commands that enable or disable the reader, request a
// vend, cancel and end a session. The decisions are the reader protocol's (reader_protocol.h);
// the session reads, hands the protocol each line, the time and the controller's intents, writes
// the commands it returns, queues its payment events and notices and notifies.
//
// One owner per resource: the port belongs to the reader thread, which alone opens, reads,
// writes and closes it. The user-interface thread reads the session through one locked snapshot
// and writes only intents; the lock is held while the protocol decides, never while the port is opened,
// read or written, nor while sleeping or logging. No call blocks the user-interface thread on a
// port, and no exception leaves the session.
#pragma once

#include "link/adapter_protocol.h"
#include "link/reader_link.h"
#include "link/reader_protocol.h"
#include "link/reader_snapshot.h"
#include "link/reader_types.h"
#include "link/serial_port.h"
#include "platform/clock.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cassivo {

// How the session reaches the platform: how it opens a port and how it starts its reader thread.
struct ReaderSessionPlatform {
    PortOpener openPort = OpenComPort;
    std::function<std::thread(std::function<void()>)> startThread = [](std::function<void()> body) {
        return std::thread(std::move(body));
    };
};

class CVUR2URA : public ReaderLink {
public:
    explicit CVUR2URA(Clock& clock = SystemClock(), ReaderSessionPlatform platform = {});
    ~CVUR2URA() override;
    CVUR2URA(const CVUR2URA&) = delete;
    CVUR2URA& operator=(const CVUR2URA&) = delete;

    // Starts a connect attempt on the reader thread and returns at once: the thread tries the
    // ports first to end - 1 (never beyond COM1 to COM256) and, once an adapter has answered the
    // handshake, serves it. False when no attempt could be started: a reader thread still runs
    // (a scan, a connection, or one that has not yet finished stopping) or the thread could not
    // be created.
    bool BeginConnect(int firstPort, int endPort, bool alwaysIdle);
    // BeginConnect, then waits for the scan to end; true when connected.
    bool Connect(int firstPort, int endPort, bool alwaysIdle);
    // The outcome of the last scan, once, after it has ended: true when an adapter was found.
    std::optional<bool> TakeScanOutcome();
    // Lines for the event log from the reader thread (an adapter that stopped answering, a vend
    // request that could not be formed), each once, oldest first.
    std::vector<std::wstring> TakeNotices();
    // The payment events the protocol has reported since the last call, oldest first. Only the
    // newest kPaymentEventLimit are kept for a controller that never takes them.
    std::vector<PaymentEvent> TakePaymentEvents();
    static constexpr std::size_t kPaymentEventLimit = 1000;
    bool IsScanning() const { return Snapshot().scanning; }
    // Asks the reader thread to stop and waits for it a bounded time (the stop sequence, the port
    // closed by the thread itself); state OFF. Whatever the adapter sends, the thread sees the
    // request within a round's read budget and ends its stop sequence within a second. A thread
    // held in a driver call beyond the wait finishes by itself later, and the next connect attempt
    // after that succeeds. True when it was connected.
    bool Disconnect();
    bool IsConnected() const { return Snapshot().connected; }
    std::wstring GetPortName() const { return Snapshot().portName; }

    // Called on the reader thread whenever a scan ends, the connection is lost, a notice is
    // waiting or the protocol has reported a payment event, and with instant reaction also when the
    // reader's state or the transaction status changes, so that the window's thread can be woken
    // (by posting, never by calling into it). Set before connecting.
    void SetChangeNotice(std::function<void()> notice);
    // On: a new request wakes the reader thread, which polls at once, and changes of the reader's
    // state or the transaction status are noticed. Off: the one-second cadence alone.
    void SetInstantReaction(bool on);

    // Everything the window's thread may know of the session, read under the lock at one moment.
    ReaderSnapshot Snapshot() const override;

    // The one way in: an intent of the controller goes to the reader protocol under the lock (pay,
    // cancel, withdraw, enable, disable, a vend acknowledged or undeliverable, failure handled), or
    // to the session itself: Connect is BeginConnect, Disconnect is Disconnect, InstantReaction is
    // SetInstantReaction. With instant reaction a new payment or cancel wakes the reader thread,
    // which polls at once. False when the intent found nothing to act on (an acknowledgement or a
    // failed end for a vend that no longer waits for it; a connect attempt that could not start).
    bool Intend(const ReaderIntent& intent) override;
    // The notices, payment events and scan outcome, each once (TakeNotices, TakePaymentEvents,
    // TakeScanOutcome together).
    ReaderNews TakeNews() override;

    // The session's classic operations, each a locked read of the snapshot or one intent.
    ReaderState GetReaderState() const { return Snapshot().readerState; }
    std::chrono::milliseconds GetTimeInState() const { return Snapshot().timeInState; }
    TransactionStatus GetTransactionStatus() const { return Snapshot().transactionStatus; }
    // The photo booth has been told of the approved vend: the session completes it with "D,END".
    // False when that vend no longer waits for it (ended meanwhile, or lost with the connection).
    bool AcknowledgeVend(VendId vend) { return Intend(ReaderIntent::Acknowledged(vend)); }
    // The photo booth cannot be told of the approved vend: the session ends it as failed towards
    // the reader ("D,END,-1"), so that the customer is not charged. False when that vend no longer
    // waits.
    bool EndVendAsFailed(VendId vend) { return Intend(ReaderIntent::VendUndeliverable(vend)); }
    int GetRequestAmount() const { return Snapshot().requestAmount; }
    // A positive amount requests a payment and enables the reader; a negative one cancels; 0
    // withdraws.
    void SetRequest(int amount, int product);
    void SetReaderEnabled(bool enabled) {
        Intend(enabled ? ReaderIntent::Enable() : ReaderIntent::Disable());
    }
    bool IsAlwaysIdleActive() const { return Snapshot().alwaysIdleActive; }
    std::wstring GetDeviceInfo() const { return Snapshot().deviceInfo; }

    // The reader's work without its thread, for a driver that runs it on a schedule of its own
    // (tests and benchmarks in step with a manual clock): Attach does what a scan does on finding
    // an adapter on this open port, and each ServeOnce is one round of the reader thread's loop.
    // ServeOnce is false once the port has closed (the adapter unplugged or no longer answering).
    bool Attach(std::unique_ptr<SerialPort> port, bool alwaysIdle);
    bool ServeOnce();

private:
    // Everything the session knows and does, shared with its reader thread, which keeps it alive
    // while it runs: a thread held in a driver call beyond every wait of the session's end then
    // ends with the process, or by itself later, and never keeps the owner waiting.
    class Core;
    std::shared_ptr<Core> core;
};

} // namespace cassivo
