#include "link/reader_session.h"

#include "link/diagnostic_log.h"

#include <algorithm>
#include <chrono>
#include <cwchar>

namespace cassivo {

namespace {
constexpr std::uint32_t kPauseMs = 100;
// How long Disconnect waits for the reader thread's stop sequence: four commands with a pause
// between them and a read time-out after each take about half a second, at most a round's budget
// and four drains' budgets more (below a second) while the adapter sends without pause.
constexpr auto kStopWait = std::chrono::seconds(3);
// A round reads for at most this long, or this many bytes, before the stop request and the poll
// schedule are looked at again. On a real line the time ends it: at 115200 baud 200 ms is about
// 2,300 bytes. The byte budget, above what a line carries in that time, ends it where the clock
// stands still (a driver of its own) or on a port that delivers faster (a USB adapter).
constexpr std::uint64_t kRoundReadMs = 200;
constexpr std::size_t kRoundReadBytes = 16384;
// Each command of the stop sequence is followed by reading what the adapter answers, until a read
// time-out, or until this budget is spent.
constexpr std::uint64_t kDrainReadMs = 100;
constexpr std::size_t kDrainReadBytes = 4096;
// Windows numbers its serial ports COM1 to COM256. The scan keeps to them, so that a port range
// from a damaged registry cannot keep the scan going for hours.
constexpr int kLowestPort = 1;
constexpr int kHighestPort = 256;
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

// ---- locked accessors -------------------------------------------------------------------------

std::wstring CVUR2URA::GetPortName() const {
    std::lock_guard<std::mutex> guard(lock);
    return portName;
}

bool CVUR2URA::IsConnected() const {
    std::lock_guard<std::mutex> guard(lock);
    return phase == Phase::Connected;
}

bool CVUR2URA::IsScanning() const {
    std::lock_guard<std::mutex> guard(lock);
    return phase == Phase::Scanning;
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
    return protocol.TakePaymentEvents();
}

void CVUR2URA::SetChangeNotice(std::function<void()> notice) {
    std::lock_guard<std::mutex> guard(lock);
    changeNotice = std::move(notice);
}

ReaderState CVUR2URA::GetReaderState() const {
    std::lock_guard<std::mutex> guard(lock);
    return protocol.State();
}

void CVUR2URA::SetReaderState(ReaderState state) {
    std::uint64_t now = clock.NowMs();
    std::lock_guard<std::mutex> guard(lock);
    protocol.SetState(state, now);
}

std::uint64_t CVUR2URA::GetTimeInState() const {
    std::uint64_t now = clock.NowMs();
    std::lock_guard<std::mutex> guard(lock);
    return protocol.TimeInState(now);
}

TransactionStatus CVUR2URA::GetTransactionStatus() const {
    std::lock_guard<std::mutex> guard(lock);
    return protocol.Status();
}

void CVUR2URA::SetTransactionStatus(TransactionStatus status) {
    std::lock_guard<std::mutex> guard(lock);
    protocol.SetStatus(status);
}

bool CVUR2URA::AcknowledgeVend() {
    std::lock_guard<std::mutex> guard(lock);
    return protocol.AcknowledgeVend();
}

bool CVUR2URA::EndVendAsFailed() {
    std::lock_guard<std::mutex> guard(lock);
    return protocol.EndVendAsFailed();
}

int CVUR2URA::GetRequestAmount() const {
    std::lock_guard<std::mutex> guard(lock);
    return protocol.RequestAmount();
}

void CVUR2URA::SetRequest(int amount, int product) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!protocol.SetRequest(amount, product))
            return;
        wakeWanted = true;
    }
    wake.notify_all();
}

void CVUR2URA::SetInstantReaction(bool on) {
    std::lock_guard<std::mutex> guard(lock);
    instantReaction = on;
    protocol.SetInstantReaction(on);
}

void CVUR2URA::SetReaderEnabled(bool enabled) {
    std::lock_guard<std::mutex> guard(lock);
    protocol.SetReaderEnabled(enabled);
}

bool CVUR2URA::IsAlwaysIdleActive() const {
    std::lock_guard<std::mutex> guard(lock);
    return protocol.AlwaysIdleActive();
}

int CVUR2URA::GetProductNumber() const {
    std::lock_guard<std::mutex> guard(lock);
    return protocol.ProductNumber();
}

bool CVUR2URA::IsReaderEnabled() const {
    std::lock_guard<std::mutex> guard(lock);
    return protocol.ReaderEnabled();
}

adapter::ReaderConfiguration CVUR2URA::GetConfiguration() const {
    std::lock_guard<std::mutex> guard(lock);
    return protocol.Configuration();
}

ReaderThreadState CVUR2URA::GetThreadState() const {
    std::lock_guard<std::mutex> guard(lock);
    if (!threadAlive)
        return ReaderThreadState::Stopped;
    return stopRequested ? ReaderThreadState::StopRequested : ReaderThreadState::Running;
}

std::wstring CVUR2URA::GetDeviceInfo() const {
    std::lock_guard<std::mutex> guard(lock);
    if (phase != Phase::Connected)
        return L"MDB-USB Interface not connected";
    std::wstring info = L"MDB-USB Interface F/W " + firmwareVersion + L", H/W: " + hardwareVersion;
    const adapter::ReaderConfiguration& c = protocol.Configuration();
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

void CVUR2URA::MarkIdleLocked() {
    protocol.End(); // a payment in hand is lost with the connection
    phase = Phase::Idle;
    portName.clear();
}

bool CVUR2URA::StopWanted() const {
    std::lock_guard<std::mutex> guard(lock);
    return stopRequested;
}

void CVUR2URA::Pause() {
    std::unique_lock<std::mutex> guard(lock);
    std::uint64_t now = clock.NowMs();
    std::uint64_t untilPoll = protocol.NextPollTime() > now ? protocol.NextPollTime() - now : 0;
    auto ms = static_cast<std::uint32_t>(std::min<std::uint64_t>(kPauseMs, untilPoll));
    if (ms > 0 && !wakeWanted && !stopRequested)
        clock.WaitMs(ms, wake, guard, [this] { return wakeWanted || stopRequested; });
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
        protocol.Reset(alwaysIdle);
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
        protocol.End();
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
        protocol.Reset(alwaysIdle);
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
    int first = std::max(firstPort, kLowestPort);
    int end = std::min(endPort, kHighestPort + 1);
    for (int number = first; number < end && !StopWanted(); ++number) {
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

bool CVUR2URA::Handshake(SerialPort& port, std::wstring& firmware, std::wstring& hardware) {
    std::wstring line;
    ReadBudget stale = Budget(kRoundReadBytes, kRoundReadMs);
    ReadLine(port, line, stale); // one stale line, or one read time-out
    Send(port, {adapter::kVersion});
    ReadBudget firmwareReply = Budget(kRoundReadBytes, kRoundReadMs);
    if (!ReadLine(port, line, firmwareReply) || !adapter::ParseFirmwareReply(line, firmware))
        return false;
    Send(port, {adapter::kHardware});
    ReadBudget hardwareReply = Budget(kRoundReadBytes, kRoundReadMs);
    return ReadLine(port, line, hardwareReply) && adapter::ParseHardwareReply(line, hardware);
}

// Master off goes out, then the session shows itself connected; the first poll is due at once.
void CVUR2URA::StartServing(SerialPort& port, const std::wstring& firmware, const std::wstring& hardware) {
    ReaderProtocol::Commands commands;
    {
        std::lock_guard<std::mutex> guard(lock);
        commands = protocol.Begin(clock.NowMs());
    }
    Send(port, commands);
    overlongDropped = overlongNoticed = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        phase = Phase::Connected;
        scanOutcome = true;
        portName = port.GetName();
        firmwareVersion = firmware;
        hardwareVersion = hardware;
    }
    phaseChanged.notify_all();
}

// The poll when it is due, then every line that has arrived within the round's budget, each
// answered as the protocol says. An adapter that has stopped answering altogether is given up as
// if it had been unplugged; so is one that sends only overlong lines, which never reach the
// protocol: it answers nothing a reader would say.
bool CVUR2URA::ServeRound(SerialPort& port) {
    ReaderProtocol::Commands commands;
    bool silent;
    {
        std::lock_guard<std::mutex> guard(lock);
        std::uint64_t now = clock.NowMs();
        silent = protocol.AdapterSilent(now);
        if (silent)
            notices.push_back(L"MDB-USB interface not answering on " + portName + L", disconnected");
        else
            commands = protocol.OnTime(now);
    }
    if (silent) {
        port.Close();
        Notify();
        return false;
    }
    Send(port, commands);
    bool noticed = false;
    std::wstring line;
    ReadBudget budget = Budget(kRoundReadBytes, kRoundReadMs);
    while (ReadLine(port, line, budget)) {
        std::uint64_t now = clock.NowMs();
        bool changed;
        {
            std::lock_guard<std::mutex> guard(lock);
            ReaderState stateBefore = protocol.State();
            TransactionStatus statusBefore = protocol.Status();
            std::size_t paymentEvents = protocol.PaymentEventCount();
            commands = protocol.OnLine(line, now);
            changed =
                instantReaction && (protocol.State() != stateBefore || protocol.Status() != statusBefore);
            noticed = noticed || protocol.PaymentEventCount() > paymentEvents; // the journal waits for it
            for (std::wstring& notice : protocol.TakeNotices()) {
                notices.push_back(std::move(notice));
                noticed = true;
            }
        }
        Send(port, commands);
        if (changed)
            Notify(); // the window's thread reacts now, not at its next tick
    }
    if (overlongDropped && !overlongNoticed) {
        overlongNoticed = true;
        noticed = true;
        std::lock_guard<std::mutex> guard(lock);
        notices.push_back(L"MDB-USB interface on " + portName + L" sent a line of more than " +
                          std::to_wstring(adapter::LineAssembler::kLineLimit) + L" characters, dropped");
    }
    if (noticed)
        Notify();
    return port.IsOpen();
}

void CVUR2URA::RunStopSequence(SerialPort& port) {
    bool first = true;
    for (const wchar_t* command : adapter::kStopSequence) {
        if (!first)
            clock.SleepMs(kPauseMs);
        first = false;
        Send(port, {command});
        std::wstring line;
        ReadBudget drain = Budget(kDrainReadBytes, kDrainReadMs);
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

CVUR2URA::ReadBudget CVUR2URA::Budget(std::size_t bytes, std::uint64_t ms) {
    return {bytes, clock.NowMs() + ms};
}

bool CVUR2URA::ReadLine(SerialPort& port, std::wstring& line, ReadBudget& budget) {
    std::uint8_t byte = 0;
    while (budget.bytes > 0 && clock.NowMs() < budget.deadline && port.ReadByte(byte)) {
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
