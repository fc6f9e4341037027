#include "link/reader_session.h"

#include "link/diagnostic_log.h"

#include <algorithm>
#include <cwchar>

namespace cassivo {

namespace {
constexpr std::uint64_t kPollIntervalMs = 1000;
constexpr std::uint64_t kPollAfterResultMs = 500;
constexpr std::uint32_t kPauseMs = 100;
constexpr std::uint64_t kStaleOutcomeMs = 5000;
constexpr std::uint64_t kIdleBeforeRequestMs = 1000;
constexpr int kStopWaitRounds = 20;
// Windows numbers its serial ports COM1 to COM256. The scan keeps to them, so that a port range
// from a damaged registry cannot hold the user-interface thread in the scan for hours.
constexpr int kLowestPort = 1;
constexpr int kHighestPort = 256;
} // namespace

CVUR2URA::CVUR2URA(Clock& clock) : clock(clock) {
    std::lock_guard<std::mutex> guard(lock);
    threadState = Stopped;
}

CVUR2URA::~CVUR2URA() { Disconnect(); }

// ---- locked accessors -------------------------------------------------------------------------

std::wstring CVUR2URA::GetPortName() {
    std::lock_guard<std::mutex> guard(lock);
    return port.GetName();
}

ReaderState CVUR2URA::GetReaderState() {
    std::lock_guard<std::mutex> guard(lock);
    return readerState;
}

void CVUR2URA::SetReaderState(ReaderState state) {
    std::uint64_t now = clock.NowMs();
    std::lock_guard<std::mutex> guard(lock);
    if (state != readerState) {
        readerState = state;
        stateChangeTime = now;
    }
}

std::uint64_t CVUR2URA::GetTimeInState() {
    std::uint64_t now = clock.NowMs();
    std::lock_guard<std::mutex> guard(lock);
    return now - stateChangeTime;
}

TransactionStatus CVUR2URA::GetTransactionStatus() {
    std::lock_guard<std::mutex> guard(lock);
    return transactionStatus;
}

void CVUR2URA::SetTransactionStatus(TransactionStatus status) {
    std::lock_guard<std::mutex> guard(lock);
    if (status != transactionStatus) {
        transactionStatus = status;
        requestAmount = 0;
    }
}

int CVUR2URA::GetRequestAmount() {
    std::lock_guard<std::mutex> guard(lock);
    return requestAmount;
}

void CVUR2URA::SetRequest(int amount, int product) {
    std::lock_guard<std::mutex> guard(lock);
    requestAmount = amount;
    productNumber = product;
    if (amount > 0)
        readerEnabled = true;
}

void CVUR2URA::SetReaderEnabled(bool enabled) {
    std::lock_guard<std::mutex> guard(lock);
    readerEnabled = enabled;
}

bool CVUR2URA::IsAlwaysIdleActive() {
    std::lock_guard<std::mutex> guard(lock);
    return alwaysIdleActive;
}

int CVUR2URA::GetProductNumber() {
    std::lock_guard<std::mutex> guard(lock);
    return productNumber;
}

bool CVUR2URA::IsReaderEnabled() {
    std::lock_guard<std::mutex> guard(lock);
    return readerEnabled;
}

adapter::ReaderConfiguration CVUR2URA::GetConfiguration() {
    std::lock_guard<std::mutex> guard(lock);
    return configuration;
}

ReaderThreadState CVUR2URA::GetThreadState() {
    std::lock_guard<std::mutex> guard(lock);
    return threadState;
}

void CVUR2URA::SetThreadState(ReaderThreadState state) {
    std::lock_guard<std::mutex> guard(lock);
    threadState = state;
}

std::wstring CVUR2URA::GetDeviceInfo() {
    if (!IsConnected())
        return L"MDB-USB Interface not connected";
    std::wstring info = L"MDB-USB Interface F/W " + firmwareVersion + L", H/W: " + hardwareVersion;
    adapter::ReaderConfiguration c = GetConfiguration();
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

// ---- connecting and disconnecting -------------------------------------------------------------

bool CVUR2URA::Connect(int firstPort, int endPort, bool alwaysIdle) {
    if (GetThreadState() != Stopped)
        return IsConnected();
    // A thread that ended by itself (its port closed under it) is finished; reap it.
    if (readerThread.joinable())
        readerThread.join();
    {
        std::lock_guard<std::mutex> guard(lock);
        configuration = {};
        requestAmount = 0;
        transactionStatus = TransactionNone;
        readerState = OFF;
    }
    alwaysIdleRequested = alwaysIdle;

    int first = std::max(firstPort, kLowestPort);
    int end = std::min(endPort, kHighestPort + 1);
    for (int number = first; number < end; ++number) {
        if (!port.Open(number, L"115200"))
            continue;
        if (!Handshake()) {
            port.Close();
            continue;
        }
        SetThreadState(Running);
        SendCommand(adapter::kMasterOff);
        SetReaderState(OFF);
        readerThread = std::thread([this] { Run(); });
        return true;
    }
    return IsConnected();
}

bool CVUR2URA::Handshake() {
    std::wstring line;
    ReadLine(line); // one stale line, or one read time-out
    SendCommand(adapter::kVersion);
    if (!ReadLine(line) || !adapter::ParseFirmwareReply(line, firmwareVersion))
        return false;
    SendCommand(adapter::kHardware);
    return ReadLine(line) && adapter::ParseHardwareReply(line, hardwareVersion);
}

bool CVUR2URA::Disconnect() {
    if (GetThreadState() != Stopped) {
        SetThreadState(StopRequested);
        for (int round = 0; round < kStopWaitRounds && GetThreadState() == StopRequested; ++round)
            clock.SleepMs(kPauseMs);
    }
    bool wasOpen = port.Close();
    // With the port closed the thread ends within one read time-out; it must be gone before the
    // session can be destroyed or connected again.
    if (readerThread.joinable())
        readerThread.join();
    {
        std::lock_guard<std::mutex> guard(lock);
        readerState = OFF;
    }
    return wasOpen;
}

// ---- the reader thread ------------------------------------------------------------------------

void CVUR2URA::Run() {
    std::uint64_t nextPollTime = clock.NowMs();
    if (GetThreadState() == Running) {
        while (port.IsOpen()) {
            if (clock.NowMs() >= nextPollTime) {
                SendCommand(adapter::kPoll);
                nextPollTime = clock.NowMs() + kPollIntervalMs;
            }
            std::wstring line;
            while (ReadLine(line))
                HandleLine(line, nextPollTime);
            clock.SleepMs(kPauseMs);
            if (GetThreadState() != Running)
                break;
        }
    }
    if (port.IsOpen()) {
        bool first = true;
        for (const wchar_t* command : adapter::kStopSequence) {
            if (!first)
                clock.SleepMs(kPauseMs);
            first = false;
            SendCommand(command);
            DrainLines();
        }
    }
    SetThreadState(Stopped);
}

void CVUR2URA::DrainLines() {
    std::wstring line;
    while (ReadLine(line)) {
    }
}

bool CVUR2URA::SendCommand(const std::wstring& text) {
    LogTraffic(L"Tx: " + text);
    if (!port.IsOpen())
        return false;
    return port.Write(text + L"\n");
}

bool CVUR2URA::ReadLine(std::wstring& line) {
    std::uint8_t byte = 0;
    while (port.ReadByte(byte)) {
        if (receiveBuffer.Feed(byte, line)) {
            LogTraffic(L"Rx: " + line);
            return true;
        }
    }
    return false;
}

void CVUR2URA::SendVendRequest() {
    int amount, places, product;
    {
        std::lock_guard<std::mutex> guard(lock);
        amount = requestAmount;
        places = configuration.decimalPlaces;
        product = productNumber;
    }
    if (amount <= 0)
        return;
    std::wstring request = adapter::FormatVendRequest(amount, places, product);
    if (!request.empty()) // no request for a configuration no reader reports
        SendCommand(request);
}

void CVUR2URA::HandleLine(const std::wstring& line, std::uint64_t& nextPollTime) {
    {
        std::lock_guard<std::mutex> guard(lock);
        adapter::ReadConfiguration(line, configuration);
    }
    switch (adapter::ClassifyLine(line)) {
    case adapter::LineKind::MasterOff:
        FailOpenSession();
        SetReaderState(OFF);
        SendCommand(alwaysIdleRequested ? adapter::kMasterOnSelectionFirst : adapter::kMasterOnAuthorizationFirst);
        break;
    case adapter::LineKind::Reset:
        FailOpenSession();
        SetReaderState(OFF);
        break;
    case adapter::LineKind::Init: {
        SetReaderState(INIT);
        {
            std::lock_guard<std::mutex> guard(lock);
            alwaysIdleActive = adapter::InitReportsAlwaysIdle(line);
        }
        if (GetTimeInState() > kStaleOutcomeMs)
            SetTransactionStatus(TransactionNone);
        if (IsReaderEnabled())
            SendCommand(adapter::kReaderEnable);
        break;
    }
    case adapter::LineKind::Idle:
        HandleIdleLine();
        break;
    case adapter::LineKind::Credit: {
        SetReaderState(CREDIT);
        if (IsAlwaysIdleActive())
            break;
        int amount = GetRequestAmount();
        if (amount > 0)
            SendVendRequest();
        else if (amount < 0)
            SendCommand(adapter::kCancelRequest);
        break;
    }
    case adapter::LineKind::Vend: {
        SetReaderState(VEND);
        int amount;
        {
            std::lock_guard<std::mutex> guard(lock);
            amount = requestAmount;
            if (amount > 0)
                transactionStatus = TransactionPending; // the amount stays for the result
        }
        if (amount <= 0)
            SendCommand(adapter::kCancelRequest);
        break;
    }
    case adapter::LineKind::ResultApproved: {
        SetReaderState(RESULT);
        TransactionStatus status = GetTransactionStatus();
        // A vend can be approved between two polls, so that no VEND line was ever seen, and the
        // previous payment's outcome may still be on record. An approval while our request is
        // still outstanding is this vend's success all the same; only an approval with nothing
        // requested any more is the acknowledged vend, which "D,END" completes.
        if (status == TransactionPending || GetRequestAmount() > 0)
            SetTransactionStatus(TransactionSucceeded);
        else if (status == TransactionComplete)
            SendCommand(adapter::kEndSession);
        nextPollTime = clock.NowMs() + kPollAfterResultMs;
        break;
    }
    case adapter::LineKind::ResultOther: {
        SetReaderState(RESULT);
        if (GetRequestAmount() > 0) {
            SetTransactionStatus(TransactionFailed);
            std::lock_guard<std::mutex> guard(lock);
            productNumber = 0;
            requestAmount = 0;
        } else {
            SetTransactionStatus(TransactionNone);
        }
        nextPollTime = clock.NowMs() + kPollAfterResultMs;
        break;
    }
    case adapter::LineKind::OtherError:
    case adapter::LineKind::Ignored:
        break;
    }
}

// A reader that resets while a customer's session is open (a card presented, a vend under way)
// has ended that session without a vend, as when it goes back to IDLE from CREDIT: the request
// must not wait for the next customer, and the photo booth is to hear of the failure.
void CVUR2URA::FailOpenSession() {
    ReaderState state = GetReaderState();
    if (state == CREDIT || state == VEND)
        SetTransactionStatus(TransactionFailed);
}

void CVUR2URA::HandleIdleLine() {
    if (GetTimeInState() > kStaleOutcomeMs && GetTransactionStatus() != TransactionPending)
        SetTransactionStatus(TransactionNone);
    if (GetReaderState() == CREDIT)
        SetTransactionStatus(TransactionFailed); // the customer's session ended without a vend
    SetReaderState(IDLE);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (requestAmount < 0)
            requestAmount = 0; // a cancel with nothing left to cancel
    }
    if (!IsReaderEnabled()) {
        SendCommand(adapter::kReaderDisable);
        return;
    }
    bool sendRequest;
    {
        std::lock_guard<std::mutex> guard(lock);
        sendRequest = configuration.featureLevel == 3 && alwaysIdleActive && requestAmount > 0;
    }
    if (sendRequest && GetTimeInState() > kIdleBeforeRequestMs)
        SendVendRequest();
}

} // namespace cassivo
