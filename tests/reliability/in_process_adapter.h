// The adapter model on an in-process serial port: the reader session's real reader loop (Attach,
// then ServeOnce on the test's clock) talks to it through the SerialPort seam. Every command the
// session writes goes to the model at once, the model's replies wait to be read, and nothing runs
// behind the test's back.
#pragma once

#include "adapter_model.h"
#include "link/serial_port.h"
#include "platform/clock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cassivo::testing {

class InProcessAdapter {
public:
    InProcessAdapter(Clock& clock, mdbsim::AdapterOptions options = {}) : clock(clock), model(options) {}

    // A port onto this adapter, as a scan would open it.
    std::unique_ptr<SerialPort> OpenPort();

    // A line from the adapter, read after those already waiting.
    void Deliver(const std::string& line) { waiting.push_back(line); }

    // How often the session sent command, from the from-th command on.
    int Count(const std::string& command, std::size_t from = 0) const {
        int n = 0;
        for (std::size_t i = from; i < sent.size(); ++i)
            n += sent[i] == command;
        return n;
    }
    // How many lines the session has begun to read that begin with prefix.
    int LinesRead(const std::string& prefix) const {
        int n = 0;
        for (const std::string& line : lines)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }

    Clock& clock;
    mdbsim::AdapterModel model;
    bool silent = false;            // the adapter ignores every command and answers nothing
    std::vector<std::string> sent;  // every command the session wrote, in order
    bool keepLines = false;         // lines below holds what the session read (memory benchmarks keep none)
    std::vector<std::string> lines; // every line the session has begun to read, in order
    std::function<void(const std::string&)> onCommand; // each command, before the adapter sees it
    std::function<void(const std::string&)> onLine;    // each adapter line, as the session starts reading it

private:
    friend class InProcessPort;

    void Receive(const std::string& command) {
        sent.push_back(command);
        if (onCommand)
            onCommand(command);
        if (!silent)
            for (const std::string& reply : model.Receive(command, clock.Now()))
                Deliver(reply);
    }

    // The next byte of the waiting lines, each ended with CR LF as the adapter ends them.
    bool NextByte(std::uint8_t& byte) {
        if (waiting.empty())
            return false;
        const std::string& line = waiting.front();
        if (offset == 0) {
            if (keepLines)
                lines.push_back(line);
            if (onLine)
                onLine(line);
        }
        std::size_t length = line.size() + 2;
        byte = static_cast<std::uint8_t>(offset < line.size()    ? line[offset]
                                         : offset == line.size() ? '\r'
                                                                 : '\n');
        if (++offset == length) {
            waiting.pop_front();
            offset = 0;
        }
        return true;
    }

    std::deque<std::string> waiting;
    std::size_t offset = 0;
};

class InProcessPort : public SerialPort {
public:
    explicit InProcessPort(InProcessAdapter& adapter) : adapter(adapter) {}

    bool Write(const std::wstring& text) override {
        if (!open)
            return false;
        std::string command;
        for (wchar_t c : text)
            if (c != L'\n')
                command += static_cast<char>(c);
        adapter.Receive(command);
        return true;
    }
    bool ReadByte(std::uint8_t& byte) override { return open && adapter.NextByte(byte); }
    bool IsOpen() const override { return open; }
    bool Close() override {
        bool was = open;
        open = false;
        return was;
    }
    std::wstring GetName() const override { return open ? L"COM3" : L""; }

private:
    InProcessAdapter& adapter;
    bool open = true;
};

inline std::unique_ptr<SerialPort> InProcessAdapter::OpenPort() {
    return std::make_unique<InProcessPort>(*this);
}

} // namespace cassivo::testing
