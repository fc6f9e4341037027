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

CVUR2URA::CVUR2URA(Clock& clock, ReaderSessionPlatform platform)
    : clock(clock), platform(std::move(platform)) {}

CVUR2URA::~CVUR2URA() {
    Disconnect();
    // A thread held in the port beyond Disconnect's wait must still end before the session goes.
    // It does within a bound: every port call returns within its time-out, and every stretch of
    // reading has a budget, whatever the adapter sends.
    if (readerThread.joinable())
        readerThread.join();
}

// ---- the window's side ------------------------------------------------------------------------

ReaderSnapshot CVUR2URA::Snapshot() const {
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

std::optional<bool> CVUR2URA::TakeScanOutcome() {
    std::lock_guard<std::mutex> guard(lock);
    std::optional<bool> outcome = scanOutcome;
    scanOutcome.reset();
    return outcome;
}

std::vector<std::wstring> CVUR2URA::TakeNotices() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::wstring> taken;
    taken.swap(notices);
    return taken;
}

std::vector<PaymentEvent> CVUR2URA::TakePaymentEvents() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<PaymentEvent> taken;
    taken.swap(paymentEvents);
    return taken;
}

ReaderNews CVUR2URA::TakeNews() {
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

void CVUR2URA::SetChangeNotice(std::function<void()> notice) {
    std::lock_guard<std::mutex> guard(lock);
    changeNotice = std::move(notice);
}

void CVUR2URA::SetInstantReaction(bool on) {
    std::lock_guard<std::mutex> guard(lock);
    instantReaction = on;
}

ReaderResult CVUR2URA::ApplyLocked(const ReaderIntent& intent, std::chrono::milliseconds now) {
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

bool CVUR2URA::Intend(const ReaderIntent& intent) {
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

void CVUR2URA::SetRequest(int amount, int product) {
    Intend(ReaderIntent::Request(amount, product));
}

void CVUR2URA::MarkIdleLocked() {
    ApplyLocked(ReaderIntent::Disconnected(), clock.Now()); // a payment in hand is lost with it
    phase = Phase::Idle;
    portName.clear();
}

bool CVUR2URA::StopWanted() const {
    std::lock_guard<std::mutex> guard(lock);
    return stopRequested;
}

void CVUR2URA::Pause() {
    std::unique_lock<std::mutex> guard(lock);
    std::chrono::milliseconds now = clock.Now();
    std::chrono::milliseconds next = protocol.View().nextPollTime;
    std::chrono::milliseconds untilPoll = earlyPoll || next <= now ? 0ms : next - now;
    std::chrono::milliseconds pause = std::min(kPause, untilPoll);
    if (pause > 0ms && !wakeWanted && !stopRequested)
        clock.Wait(pause, wake, guard, [this] { return wakeWanted || stopRequested; });
    wakeWanted = false;
}

void CVUR2URA::Notify() {
    std::function<void()> notice;
    {
        std::lock_guard<std::mutex> guard(lock);
        notice = changeNotice;
    }
    if (notice)
        notice();
}

// ---- connecting and disconnecting -------------------------------------------------------------

bool CVUR2URA::BeginConnect(int firstPort, int endPort, bool alwaysIdle) {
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
        readerThread = platform.startThread([this, firstPort, endPort] { ReaderThread(firstPort, endPort); });
        return true;
    } catch (...) {
        std::lock_guard<std::mutex> guard(lock);
        threadAlive = false;
        phase = Phase::Idle;
        return false;
    }
}

bool CVUR2URA::Connect(int firstPort, int endPort, bool alwaysIdle) {
    if (!BeginConnect(firstPort, endPort, alwaysIdle))
        return IsConnected();
    std::unique_lock<std::mutex> guard(lock);
    phaseChanged.wait(guard, [this] { return phase != Phase::Scanning; });
    scanOutcome.reset(); // the caller has the outcome
    return phase == Phase::Connected;
}

bool CVUR2URA::Disconnect() {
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

bool CVUR2URA::Attach(std::unique_ptr<SerialPort> port, bool alwaysIdle) {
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

bool CVUR2URA::ServeOnce() {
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

void CVUR2URA::ReaderThread(int firstPort, int endPort) {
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

std::unique_ptr<SerialPort> CVUR2URA::Scan(int firstPort, int endPort) {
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
bool CVUR2URA::Handshake(SerialPort& port, std::wstring& firmware, std::wstring& hardware) {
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
void CVUR2URA::StartServing(SerialPort& port, const std::wstring& firmware, const std::wstring& hardware) {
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
bool CVUR2URA::ServeRound(SerialPort& port) {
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
void CVUR2URA::RunStopSequence(SerialPort& port) {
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

void CVUR2URA::Send(SerialPort& port, const ReaderProtocol::Commands& commands) {
    for (const std::wstring& text : commands) {
        LogTraffic(L"Tx: " + text);
        if (port.IsOpen())
            port.Write(text + L"\n");
    }
}

CVUR2URA::ReadBudget CVUR2URA::Budget(std::size_t bytes, std::chrono::milliseconds time) {
    return {bytes, clock.Now() + time};
}

bool CVUR2URA::ReadLine(SerialPort& port, std::wstring& line, ReadBudget& budget) {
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
