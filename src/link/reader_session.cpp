#include "link/reader_session.h"

#include "link/adapter_handshake.h"
#include "link/diagnostic_log.h"

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <optional>

namespace cassivo {

using namespace std::chrono_literals;

namespace {
constexpr std::chrono::milliseconds kPause = 100ms;
// How long Disconnect waits for the reader thread's stop sequence: four commands with a pause
// between them and a read time-out after each take about half a second, at most a round's budget
// and four drains' budgets more (below a second) while the adapter sends without pause.
constexpr std::chrono::milliseconds kStopWait = 3s;
// A round reads for at most this long, or this many bytes, before the stop request and the poll
// schedule are looked at again. On a real line the time ends it: at 115200 baud 200 ms is about
// 2,300 bytes. The byte budget, above what a line carries in that time, ends it where the clock
// stands still (a driver of its own) or on a port that delivers faster (a USB adapter).
constexpr std::chrono::milliseconds kRoundRead = 200ms;
constexpr std::size_t kRoundReadBytes = 16384;
// Each command of the stop sequence is followed by reading what the adapter answers, until a read
// time-out, or until this budget is spent.
constexpr std::chrono::milliseconds kDrainRead = 100ms;
constexpr std::size_t kDrainReadBytes = 4096;
} // namespace

// The session's state and work. The window's side (the public operations) and the reader thread's
// work are the same as the session's; the thread holds the core while it runs.
class CVUR2URA::Core : public std::enable_shared_from_this<Core> {
public:
    Core(Clock& clock, ReaderSessionPlatform platform) : clock(clock), platform(std::move(platform)) {}

    bool BeginConnect(int firstPort, int endPort, bool alwaysIdle);
    bool Connect(int firstPort, int endPort, bool alwaysIdle);
    std::optional<bool> TakeScanOutcome();
    std::vector<std::wstring> TakeNotices();
    std::vector<PaymentEvent> TakePaymentEvents();
    bool Disconnect();
    void SetChangeNotice(std::function<void()> notice);
    void SetInstantReaction(bool on);
    ReaderSnapshot Snapshot() const;
    bool Intend(const ReaderIntent& intent);
    ReaderNews TakeNews();
    void SetRequest(int amount, int product);
    bool Attach(std::unique_ptr<SerialPort> port, bool alwaysIdle);
    bool ServeOnce();
    // As the session goes, after Disconnect: the thread is joined when it has ended, and left to
    // end by itself (with the core it holds) when a driver call still holds it.
    void Release();

    enum class Phase { Idle, Scanning, Connected };

    void ReaderThread(int firstPort, int endPort);
    std::unique_ptr<SerialPort> Scan(int firstPort, int endPort);
    bool Handshake(SerialPort& port, std::wstring& firmware, std::wstring& hardware);
    void StartServing(SerialPort& port, const std::wstring& firmware, const std::wstring& hardware);
    bool ServeRound(SerialPort& port);
    void RunStopSequence(SerialPort& port);
    void Send(SerialPort& port, const ReaderProtocol::Commands& commands);
    // Hands the protocol one input (the lock is held) and queues its payment events and notices.
    ReaderResult ApplyLocked(const ReaderIntent& intent, std::chrono::milliseconds now);
    // How much one stretch of reading may take before the reader thread looks again at the stop
    // request and the poll schedule: an adapter that sends without pause holds it no longer.
    struct ReadBudget {
        std::size_t bytes;
        std::chrono::milliseconds deadline; // on the session's clock
    };
    ReadBudget Budget(std::size_t bytes, std::chrono::milliseconds time);
    // The next line, within budget: false on a read time-out, a closed port or a spent budget, the
    // partial line kept for the next call. An overlong line is dropped and reading goes on.
    bool ReadLine(SerialPort& port, std::wstring& line, ReadBudget& budget);
    bool StopWanted() const;
    // The pause between two rounds: until the next poll is due, at most the usual pause, ended
    // early by a new request or a stop request.
    void Pause();
    // No port any more (the lock is held).
    void MarkIdleLocked();
    void Notify();

    Clock& clock;
    ReaderSessionPlatform platform;

    mutable std::mutex lock;
    std::condition_variable phaseChanged;
    std::condition_variable wake; // the reader thread's pause
    bool wakeWanted = false;
    bool earlyPoll = false; // a new request is carried by a poll at once
    bool instantReaction = false;
    ReaderProtocol protocol;
    Phase phase = Phase::Idle;
    bool stopRequested = false;
    bool threadAlive = false;
    std::optional<bool> scanOutcome;
    std::wstring portName;
    std::wstring foundPort; // of the last scan that found an adapter
    std::function<void()> changeNotice;
    std::vector<std::wstring> notices;
    std::vector<PaymentEvent> paymentEvents;

    // The reader thread's own (or the Attach driver's).
    adapter::LineAssembler receiveBuffer;
    bool overlongDropped = false; // in this round
    std::unique_ptr<SerialPort> attachedPort;

    std::thread readerThread;
};

CVUR2URA::CVUR2URA(Clock& clock, ReaderSessionPlatform platform)
    : core(std::make_shared<Core>(clock, std::move(platform))) {}

CVUR2URA::~CVUR2URA() {
    core->Disconnect();
    core->Release();
}

bool CVUR2URA::BeginConnect(int firstPort, int endPort, bool alwaysIdle) {
    return core->BeginConnect(firstPort, endPort, alwaysIdle);
}
bool CVUR2URA::Connect(int firstPort, int endPort, bool alwaysIdle) {
    return core->Connect(firstPort, endPort, alwaysIdle);
}
std::optional<bool> CVUR2URA::TakeScanOutcome() {
    return core->TakeScanOutcome();
}
std::vector<std::wstring> CVUR2URA::TakeNotices() {
    return core->TakeNotices();
}
std::vector<PaymentEvent> CVUR2URA::TakePaymentEvents() {
    return core->TakePaymentEvents();
}
bool CVUR2URA::Disconnect() {
    return core->Disconnect();
}
void CVUR2URA::SetChangeNotice(std::function<void()> notice) {
    core->SetChangeNotice(std::move(notice));
}
void CVUR2URA::SetInstantReaction(bool on) {
    core->SetInstantReaction(on);
}
ReaderSnapshot CVUR2URA::Snapshot() const {
    return core->Snapshot();
}
bool CVUR2URA::Intend(const ReaderIntent& intent) {
    return core->Intend(intent);
}
ReaderNews CVUR2URA::TakeNews() {
    return core->TakeNews();
}
void CVUR2URA::SetRequest(int amount, int product) {
    core->SetRequest(amount, product);
}
bool CVUR2URA::Attach(std::unique_ptr<SerialPort> port, bool alwaysIdle) {
    return core->Attach(std::move(port), alwaysIdle);
}
bool CVUR2URA::ServeOnce() {
    return core->ServeOnce();
}

void CVUR2URA::Core::Release() {
    bool ended;
    {
        std::lock_guard<std::mutex> guard(lock);
        ended = !threadAlive;
        changeNotice = nullptr; // nobody to tell any more
    }
    if (!readerThread.joinable())
        return;
    if (ended)
        readerThread.join();
    else
        readerThread.detach();
}

// ---- the window's side ------------------------------------------------------------------------

ReaderSnapshot CVUR2URA::Core::Snapshot() const {
    std::chrono::milliseconds now = clock.Now();
    std::lock_guard<std::mutex> guard(lock);
    const ReaderView& view = protocol.View();
    ReaderSnapshot snapshot = SnapshotOf(view, now);
    snapshot.connected = phase == Phase::Connected;
    snapshot.scanning = phase == Phase::Scanning;
    snapshot.thread = !threadAlive    ? ReaderThreadState::Stopped
                      : stopRequested ? ReaderThreadState::StopRequested
                                      : ReaderThreadState::Running;
    snapshot.portName = portName;
    snapshot.deviceInfo = DeviceInfoText(view, snapshot.connected);
    return snapshot;
}

std::optional<bool> CVUR2URA::Core::TakeScanOutcome() {
    std::lock_guard<std::mutex> guard(lock);
    std::optional<bool> outcome = scanOutcome;
    scanOutcome.reset();
    return outcome;
}

std::vector<std::wstring> CVUR2URA::Core::TakeNotices() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::wstring> taken;
    taken.swap(notices);
    return taken;
}

std::vector<PaymentEvent> CVUR2URA::Core::TakePaymentEvents() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<PaymentEvent> taken;
    taken.swap(paymentEvents);
    return taken;
}

ReaderNews CVUR2URA::Core::TakeNews() {
    std::lock_guard<std::mutex> guard(lock);
    ReaderNews news;
    news.notices.swap(notices);
    news.events.swap(paymentEvents);
    news.scanOutcome = scanOutcome;
    if (scanOutcome.value_or(false))
        news.foundPort = foundPort;
    scanOutcome.reset();
    return news;
}

void CVUR2URA::Core::SetChangeNotice(std::function<void()> notice) {
    std::lock_guard<std::mutex> guard(lock);
    changeNotice = std::move(notice);
}

void CVUR2URA::Core::SetInstantReaction(bool on) {
    std::lock_guard<std::mutex> guard(lock);
    instantReaction = on;
}

ReaderResult CVUR2URA::Core::ApplyLocked(const ReaderIntent& intent, std::chrono::milliseconds now) {
    ReaderResult result = protocol.Apply(intent, now);
    for (const PaymentEvent& event : result.events) {
        if (paymentEvents.size() >= kPaymentEventLimit)
            paymentEvents.erase(paymentEvents.begin());
        paymentEvents.push_back(event);
    }
    for (const std::wstring& notice : result.notices)
        notices.push_back(notice);
    return result;
}

bool CVUR2URA::Core::Intend(const ReaderIntent& intent) {
    switch (intent.kind) {
    case ReaderIntent::Kind::Connect:
        return BeginConnect(intent.firstPort, intent.endPort, intent.flag);
    case ReaderIntent::Kind::Disconnect:
        return Disconnect();
    case ReaderIntent::Kind::InstantReaction:
        SetInstantReaction(intent.flag);
        return true;
    default:
        break;
    }
    std::chrono::milliseconds now = clock.Now();
    bool wakeNow;
    bool accepted;
    {
        std::lock_guard<std::mutex> guard(lock);
        ReaderResult result = ApplyLocked(intent, now);
        accepted = result.accepted;
        wakeNow = instantReaction && result.requestChanged;
        if (wakeNow)
            earlyPoll = wakeWanted = true; // the answer to this poll carries the request
    }
    if (wakeNow)
        wake.notify_all();
    return accepted;
}

void CVUR2URA::Core::SetRequest(int amount, int product) {
    Intend(ReaderIntent::Request(amount, product));
}

void CVUR2URA::Core::MarkIdleLocked() {
    ApplyLocked(ReaderIntent::Disconnected(), clock.Now()); // a payment in hand is lost with it
    phase = Phase::Idle;
    portName.clear();
}

bool CVUR2URA::Core::StopWanted() const {
    std::lock_guard<std::mutex> guard(lock);
    return stopRequested;
}

void CVUR2URA::Core::Pause() {
    std::unique_lock<std::mutex> guard(lock);
    std::chrono::milliseconds now = clock.Now();
    std::chrono::milliseconds next = protocol.View().nextPollTime;
    std::chrono::milliseconds untilPoll = earlyPoll || next <= now ? 0ms : next - now;
    std::chrono::milliseconds pause = std::min(kPause, untilPoll);
    if (pause > 0ms && !wakeWanted && !stopRequested)
        clock.Wait(pause, wake, guard, [this] { return wakeWanted || stopRequested; });
    wakeWanted = false;
}

void CVUR2URA::Core::Notify() {
    std::function<void()> notice;
    {
        std::lock_guard<std::mutex> guard(lock);
        notice = changeNotice;
    }
    if (notice)
        notice();
}

// ---- connecting and disconnecting -------------------------------------------------------------

bool CVUR2URA::Core::BeginConnect(int firstPort, int endPort, bool alwaysIdle) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (threadAlive || attachedPort)
            return false;
    }
    // A thread that has ended (its last act is to say so) is reaped before the next one starts.
    if (readerThread.joinable())
        readerThread.join();
    {
        std::lock_guard<std::mutex> guard(lock);
        ApplyLocked(ReaderIntent::Connecting(alwaysIdle), clock.Now());
        phase = Phase::Scanning;
        stopRequested = false;
        scanOutcome.reset();
        threadAlive = true;
    }
    try {
        readerThread = platform.startThread(
            [self = shared_from_this(), firstPort, endPort] { self->ReaderThread(firstPort, endPort); });
        return true;
    } catch (...) {
        std::lock_guard<std::mutex> guard(lock);
        threadAlive = false;
        phase = Phase::Idle;
        return false;
    }
}

bool CVUR2URA::Core::Connect(int firstPort, int endPort, bool alwaysIdle) {
    if (!BeginConnect(firstPort, endPort, alwaysIdle))
        return Snapshot().connected;
    std::unique_lock<std::mutex> guard(lock);
    phaseChanged.wait(guard, [this] { return phase != Phase::Scanning; });
    scanOutcome.reset(); // the caller has the outcome
    return phase == Phase::Connected;
}

bool CVUR2URA::Core::Disconnect() {
    bool wasConnected;
    {
        std::lock_guard<std::mutex> guard(lock);
        wasConnected = phase == Phase::Connected;
        stopRequested = threadAlive;
    }
    wake.notify_all();
    if (attachedPort) {
        if (attachedPort->IsOpen())
            RunStopSequence(*attachedPort);
        attachedPort.reset();
        std::lock_guard<std::mutex> guard(lock);
        MarkIdleLocked();
    }
    bool finished;
    {
        std::unique_lock<std::mutex> guard(lock);
        finished = phaseChanged.wait_for(guard, kStopWait, [this] { return !threadAlive; });
        ApplyLocked(ReaderIntent::Disconnected(), clock.Now());
    }
    if (finished && readerThread.joinable())
        readerThread.join();
    return wasConnected;
}

bool CVUR2URA::Core::Attach(std::unique_ptr<SerialPort> port, bool alwaysIdle) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (threadAlive || attachedPort || !port)
            return false;
        ApplyLocked(ReaderIntent::Connecting(alwaysIdle), clock.Now());
        stopRequested = false;
    }
    std::wstring firmware, hardware;
    if (!Handshake(*port, firmware, hardware))
        return false;
    StartServing(*port, firmware, hardware);
    attachedPort = std::move(port);
    return true;
}

bool CVUR2URA::Core::ServeOnce() {
    if (!attachedPort)
        return false;
    if (ServeRound(*attachedPort))
        return true;
    attachedPort.reset();
    std::lock_guard<std::mutex> guard(lock);
    MarkIdleLocked();
    return false;
}

// ---- the reader thread ------------------------------------------------------------------------

void CVUR2URA::Core::ReaderThread(int firstPort, int endPort) {
    std::unique_ptr<SerialPort> port;
    try {
        port = Scan(firstPort, endPort);
        if (port) {
            Notify();
            while (ServeRound(*port)) {
                Pause();
                if (StopWanted())
                    break;
            }
            if (port->IsOpen())
                RunStopSequence(*port);
            port->Close();
        }
    } catch (...) {
        // Nothing may leave the thread; whatever failed, the port is closed below.
    }
    bool found = port != nullptr;
    port.reset();
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!found)
            scanOutcome = false;
        MarkIdleLocked();
        threadAlive = false;
    }
    phaseChanged.notify_all();
    Notify();
}

std::unique_ptr<SerialPort> CVUR2URA::Core::Scan(int firstPort, int endPort) {
    PortRange range = ScanRange(firstPort, endPort);
    for (int number = range.first; number < range.end && !StopWanted(); ++number) {
        std::unique_ptr<SerialPort> port = platform.openPort(number);
        if (!port)
            continue;
        std::wstring firmware, hardware;
        if (Handshake(*port, firmware, hardware)) {
            StartServing(*port, firmware, hardware);
            return port;
        }
        port->Close();
    }
    return nullptr;
}

// Reads and sends as the handshake says, each read within a round's budget.
bool CVUR2URA::Core::Handshake(SerialPort& port, std::wstring& firmware, std::wstring& hardware) {
    AdapterHandshake handshake;
    for (;;) {
        std::wstring line;
        ReadBudget budget = Budget(kRoundReadBytes, kRoundRead);
        bool read = ReadLine(port, line, budget);
        AdapterHandshake::Step step = handshake.Read(read ? std::optional<std::wstring>(line) : std::nullopt);
        if (step.failed)
            return false;
        Send(port, step.commands);
        if (step.done) {
            firmware = handshake.Firmware();
            hardware = handshake.Hardware();
            return true;
        }
    }
}

// Master off goes out, then the session shows itself connected; the first poll is due at once.
void CVUR2URA::Core::StartServing(SerialPort& port, const std::wstring& firmware,
                                  const std::wstring& hardware) {
    ReaderResult begun;
    {
        std::lock_guard<std::mutex> guard(lock);
        begun = ApplyLocked(ReaderIntent::Connected(port.GetName(), firmware, hardware), clock.Now());
    }
    Send(port, begun.commands);
    overlongDropped = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        phase = Phase::Connected;
        scanOutcome = true;
        portName = foundPort = port.GetName();
    }
    phaseChanged.notify_all();
}

// The poll when it is due, then every line that has arrived within the round's budget, each
// answered as the protocol says. An adapter that has stopped answering altogether is given up as
// if it had been unplugged; so is one that sends only overlong lines, which never reach the
// protocol: it answers nothing a reader would say.
bool CVUR2URA::Core::ServeRound(SerialPort& port) {
    ReaderResult result;
    {
        std::lock_guard<std::mutex> guard(lock);
        bool early = earlyPoll;
        earlyPoll = false;
        result = ApplyLocked(ReaderIntent::Time(early), clock.Now());
    }
    if (result.silent) {
        port.Close();
        Notify();
        return false;
    }
    Send(port, result.commands);
    bool noticed = false;
    std::wstring line;
    ReadBudget budget = Budget(kRoundReadBytes, kRoundRead);
    while (ReadLine(port, line, budget)) {
        std::chrono::milliseconds now = clock.Now();
        bool changed;
        {
            std::lock_guard<std::mutex> guard(lock);
            result = ApplyLocked(ReaderIntent::Line(line), now);
            changed = instantReaction && (result.stateChanged || result.statusChanged);
            noticed = noticed || result.Noticed(); // the journal and the event log wait for it
        }
        Send(port, result.commands);
        if (changed)
            Notify(); // the window's thread reacts now, not at its next tick
    }
    if (overlongDropped) {
        overlongDropped = false;
        std::lock_guard<std::mutex> guard(lock);
        noticed = ApplyLocked(ReaderIntent::Overlong(), clock.Now()).Noticed() || noticed;
    }
    if (noticed)
        Notify();
    return port.IsOpen();
}

// Each command of the stop sequence on its own, with a pause before it and what the adapter answers
// read and dropped after it.
void CVUR2URA::Core::RunStopSequence(SerialPort& port) {
    ReaderResult stopping;
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = ApplyLocked(ReaderIntent::Stopping(), clock.Now());
    }
    bool first = true;
    for (const std::wstring& command : stopping.commands) {
        if (!first)
            clock.Sleep(kPause);
        first = false;
        Send(port, {command});
        std::wstring line;
        ReadBudget drain = Budget(kDrainReadBytes, kDrainRead);
        while (ReadLine(port, line, drain)) {
        }
    }
}

void CVUR2URA::Core::Send(SerialPort& port, const ReaderProtocol::Commands& commands) {
    for (const std::wstring& text : commands) {
        LogTraffic(L"Tx: " + text);
        if (port.IsOpen())
            port.Write(text + L"\n");
    }
}

CVUR2URA::Core::ReadBudget CVUR2URA::Core::Budget(std::size_t bytes, std::chrono::milliseconds time) {
    return {bytes, clock.Now() + time};
}

bool CVUR2URA::Core::ReadLine(SerialPort& port, std::wstring& line, ReadBudget& budget) {
    std::uint8_t byte = 0;
    while (budget.bytes > 0 && clock.Now() < budget.deadline && port.ReadByte(byte)) {
        --budget.bytes;
        switch (receiveBuffer.Feed(byte, line)) {
        case adapter::LineAssembler::Fed::Line:
            LogTraffic(L"Rx: " + line);
            return true;
        case adapter::LineAssembler::Fed::Overlong:
            LogTraffic(L"Rx: " + line + L"... (dropped: more than " +
                       std::to_wstring(adapter::LineAssembler::kLineLimit) + L" characters)");
            overlongDropped = true;
            break;
        case adapter::LineAssembler::Fed::Partial:
            break;
        }
    }
    return false;
}

} // namespace cassivo
