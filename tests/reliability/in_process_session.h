// A reader session whose serial line is the adapter model, in process: every command the session
// sends goes to the model, and the model's replies come back through HandleLine. Step() is one
// round of the reader thread's loop on the test's clock, so the test decides when the session
// reads and nothing runs behind its back.
#pragma once

#include "adapter_model.h"
#include "link/adapter_protocol.h"
#include "link/diagnostic_log.h"
#include "link/reader_session.h"
#include "support/manual_clock.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace cassivo::testing {

// Bytes of the serial line as the session's framing turns them into characters (0 to 255).
inline std::wstring LineText(const std::string& bytes) {
    std::wstring text;
    for (unsigned char byte : bytes)
        text += static_cast<wchar_t>(byte);
    return text;
}

inline std::string CommandBytes(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text)
        bytes += static_cast<char>(c);
    return bytes;
}

class InProcessSession : public CVUR2URA {
public:
    explicit InProcessSession(ManualClock& clock, mdbsim::AdapterOptions options = {})
        : CVUR2URA(clock), clock(clock), model(options) {}

    // What a successful Connect leaves: the session's resets, master off, state OFF, the first
    // poll due at once. No port is scanned and no thread is started.
    void Attach(bool alwaysIdle) {
        plugged = true;
        Connect(0, 0, alwaysIdle);
        SendCommand(adapter::kMasterOff);
        SetReaderState(OFF);
        nextPollTime = clock.NowMs();
    }

    bool IsConnected() const override { return plugged; }

    bool SendCommand(const std::wstring& text) override {
        LogTraffic(L"Tx: " + text);
        std::string command = CommandBytes(text);
        sent.push_back(command);
        if (onCommand)
            onCommand(command);
        if (!plugged)
            return false;
        if (!silent)
            for (const std::string& reply : model.Receive(command, clock.NowMs()))
                Deliver(reply);
        return true;
    }

    // A line from the adapter, read at the next step.
    void Deliver(const std::string& line) { waiting.push_back(line); }

    // One round of the reader thread: the adapter moves on, the poll goes out when due, and every
    // line that has arrived is handled (replies to commands sent meanwhile included).
    void Step() {
        model.Tick(clock.NowMs());
        if (clock.NowMs() >= nextPollTime) {
            SendCommand(adapter::kPoll);
            nextPollTime = clock.NowMs() + 1000;
        }
        while (!waiting.empty()) {
            std::string line = waiting.front();
            waiting.pop_front();
            if (onLine)
                onLine(line);
            LogTraffic(L"Rx: " + LineText(line));
            HandleLine(LineText(line), nextPollTime);
        }
    }

    int Count(const std::string& command) const {
        int n = 0;
        for (const std::string& s : sent)
            n += s == command;
        return n;
    }

    ManualClock& clock;
    mdbsim::AdapterModel model;
    bool plugged = false;
    bool silent = false; // the adapter ignores every command and answers nothing
    std::vector<std::string> sent;
    std::function<void(const std::string&)> onCommand; // each command, before the adapter sees it
    std::function<void(const std::string&)> onLine;    // each adapter line, before the session sees it

private:
    std::deque<std::string> waiting;
    std::uint64_t nextPollTime = 0;
};

} // namespace cassivo::testing
