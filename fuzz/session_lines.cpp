// Any adapter lines, mixed with what the controller does between them, through the reader
// session's own reader loop (Attach, then one ServeOnce per line) on a port played by the target
// and a manual clock. Whatever arrives, the session never completes a sale ("D,END") but for the
// vend the controller acknowledged, never sends a vend request but for the vend it opened and that
// is not withdrawn, never an empty command, and keeps its state one of the reader's states.
//
// Input: lines separated by line feeds. A line that begins with a byte below 9 is a step of the
// controller or of time instead: request a payment, cancel, withdraw, acknowledge a success,
// handle a failure, enable or disable the reader, or let time pass.
#include "link/reader_session.h"
#include "support/lent_port.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace cassivo;

namespace {

class StepClock : public Clock {
public:
    std::chrono::milliseconds Now() override { return now; }
    void Sleep(std::chrono::milliseconds time) override { now += time; }
    std::chrono::milliseconds now{100000};
};

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "session lines fuzz: %s\n", what);
        std::abort();
    }
}

// The adapter's end of the line: it answers the handshake, hands the session the lines of the
// input, and checks every command the session writes against the session's state at that moment.
class CheckedPort : public SerialPort {
public:
    explicit CheckedPort(const CVUR2URA& session) : session(session) {}

    bool Write(const std::wstring& written) override {
        Check(!written.empty() && written.back() == L'\n', "a command without its line end");
        std::wstring text = written.substr(0, written.size() - 1);
        Check(!text.empty(), "an empty command");
        if (text == L"V")
            Queue(L"v,3.0.4.2,fuzz");
        else if (text == L"H")
            Queue(L"h,2.1,fuzz");
        Vend vend = session.Snapshot().vend; // as the command left it
        if (text == L"D,END")
            Check(vend.told && vend.end == PaymentEventKind::Completed, "D,END for a vend not acknowledged");
        if (text.rfind(L"D,REQ,", 0) == 0 && text != L"D,REQ,-1")
            Check(vend.Open() && !vend.withdrawn && !vend.approved, "a vend request for no vend in hand");
        return true;
    }
    bool ReadByte(std::uint8_t& byte) override {
        if (incoming.empty())
            return false;
        byte = static_cast<std::uint8_t>(incoming.front());
        incoming.erase(incoming.begin());
        return true;
    }
    bool IsOpen() const override { return open; }
    bool Close() override {
        bool was = open;
        open = false;
        return was;
    }
    // The adapter found again by the next scan, after the session gave it up (as silent).
    void Reopen() {
        open = true;
        incoming.clear();
    }
    std::wstring GetName() const override { return L"COM1"; }

    void Queue(const std::wstring& line) {
        for (wchar_t c : line)
            incoming.push_back(static_cast<char>(c));
        incoming.push_back('\n');
    }

private:
    const CVUR2URA& session;
    std::string incoming;
    bool open = true;
};

void ControllerStep(CVUR2URA& session, StepClock& clock, std::uint8_t step, std::uint8_t argument) {
    switch (step) {
    case 0:
        session.SetRequest(1 + argument * 50, argument % 8);
        break;
    case 1:
        session.SetRequest(-1, 0);
        break;
    case 2:
        session.SetRequest(0, argument % 2);
        break;
    case 3: { // the RESULT action of the engine
        Vend vend = session.Snapshot().vend;
        if (vend.AwaitingBooth())
            session.AcknowledgeVend(vend.id);
        break;
    }
    case 4: // a failure trigger of the engine
        if (session.GetTransactionStatus() == TransactionFailed)
            session.Intend(ReaderIntent::FailureHandled());
        break;
    case 5:
    case 6:
        session.SetReaderEnabled(step == 5);
        break;
    default:
        clock.now += std::chrono::milliseconds{100 + argument * 100};
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StepClock clock;
    CVUR2URA session(clock);
    CheckedPort port(session);
    Check(session.Attach(std::make_unique<testing::LentPort>(port), true), "the handshake failed");
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && data[end] != '\n')
            ++end;
        if (end > start && data[start] < 9) {
            ControllerStep(session, clock, data[start], end > start + 1 ? data[start + 1] : 0);
        } else if (end > start) {
            std::wstring line;
            for (std::size_t i = start; i < end; ++i)
                line += static_cast<wchar_t>(data[i] == '\r' ? ' ' : data[i]);
            port.Queue(line);
        }
        if (!session.ServeOnce()) { // given up as silent: the reconnect finds it again
            port.Reopen();
            Check(session.Attach(std::make_unique<testing::LentPort>(port), true),
                  "the handshake failed again");
        }
        ReaderState state = session.GetReaderState();
        Check(state >= ReaderState::OFF && state <= ReaderState::RESULT,
              "a state that is none of the reader's");
        start = end + 1;
    }
    session.Disconnect(); // the stop sequence, while the port it is lent is still there
    return 0;
}
