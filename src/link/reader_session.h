// CVUR2URA: the program's one connection to the MDB-USB interface adapter and, through it, to the
// cashless reader. It finds the adapter by a version handshake on a range of COM ports, then runs
// a reader thread that polls the adapter once a second, mirrors the reader's state, and sends the
// commands that enable or disable the reader, request a vend, cancel and end a session.
//
// The user-interface thread talks to the session only through the locked accessors below. The
// lock guards single field reads and writes; it is never held while sending, reading the port,
// sleeping or logging.
#pragma once

#include "link/adapter_protocol.h"
#include "link/reader_types.h"
#include "link/serial_port.h"
#include "platform/clock.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace cassivo {

enum ReaderThreadState : int { Stopped = 0, Running = 1, StopRequested = 2 };

class CVUR2URA {
public:
    explicit CVUR2URA(Clock& clock = SystemClock());
    virtual ~CVUR2URA();
    CVUR2URA(const CVUR2URA&) = delete;
    CVUR2URA& operator=(const CVUR2URA&) = delete;

    // Tries the ports first to end - 1 (never beyond COM1 to COM256); true when an adapter
    // answered the handshake and the reader thread runs. Does nothing while a reader thread
    // still exists.
    bool Connect(int firstPort, int endPort, bool alwaysIdle);
    // Stops the reader thread (after its stop sequence), closes the port, state OFF. When it
    // returns, no reader thread runs. True when a port was open.
    bool Disconnect();
    // Virtual, as SendCommand is, only so that a test can put an adapter model in place of the
    // port; the program itself never derives from the session.
    virtual bool IsConnected() const { return port.IsOpen(); }
    std::wstring GetPortName();

    ReaderState GetReaderState();
    void SetReaderState(ReaderState state);
    std::uint64_t GetTimeInState();
    TransactionStatus GetTransactionStatus();
    void SetTransactionStatus(TransactionStatus status);
    int GetRequestAmount();
    // A positive amount requests a payment and enables the reader; -1 cancels; 0 withdraws.
    void SetRequest(int amount, int product);
    void SetReaderEnabled(bool enabled);
    bool IsAlwaysIdleActive();
    std::wstring GetDeviceInfo();

    // The reader thread's body.
    void Run();

    // The steps of the reader thread, reachable for tests. HandleLine acts on one received line
    // and may move the time of the next poll.
    void HandleLine(const std::wstring& line, std::uint64_t& nextPollTime);
    virtual bool SendCommand(const std::wstring& text);
    bool ReadLine(std::wstring& line);

    // Locked reads for tests and the reader test tool.
    int GetProductNumber();
    bool IsReaderEnabled();
    adapter::ReaderConfiguration GetConfiguration();
    ReaderThreadState GetThreadState();

private:
    void SetThreadState(ReaderThreadState state);
    bool Handshake();
    void HandleIdleLine();
    void FailOpenSession();
    void SendVendRequest();
    void DrainLines();

    Clock& clock;

    ReaderState readerState = OFF;
    std::uint64_t stateChangeTime = 0;
    TransactionStatus transactionStatus = TransactionNone;
    int requestAmount = 0;
    int productNumber = 0;
    bool readerEnabled = false;
    ReaderThreadState threadState = Stopped;
    adapter::LineAssembler receiveBuffer;
    SerialPort port;
    std::mutex lock;
    std::wstring firmwareVersion;
    std::wstring hardwareVersion;
    bool alwaysIdleRequested = true;
    bool alwaysIdleActive = false;
    adapter::ReaderConfiguration configuration;

    std::thread readerThread;
};

} // namespace cassivo
