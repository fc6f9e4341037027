// An adapter that answers the version handshake and then keeps silent, on a pty linked as a COM
// port: a session connects to it and afterwards changes its state only when the test says so,
// either through the session's setters or with what is sent here: a line, or exactly the bytes the
// test gives, so that a test can split a line, leave it unended or fill it with any byte. It keeps
// every command line it receives.
#pragma once

#include "support/pty_port.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cassivo::testing {

class HandshakeAdapter {
public:
    HandshakeAdapter(const ComFolder& folder, int number)
        : port(folder, number), thread([this] { Answer(); }) {}
    ~HandshakeAdapter() {
        stop = true;
        thread.join();
    }
    HandshakeAdapter(const HandshakeAdapter&) = delete;
    HandshakeAdapter& operator=(const HandshakeAdapter&) = delete;

    // A line from the adapter, CR LF added.
    void Send(const std::string& line) { port.Send(line + "\r\n"); }
    // Bytes from the adapter, nothing added.
    void SendBytes(const std::string& bytes) { port.Send(bytes); }

    // How often the command line has arrived.
    int Count(const std::string& command) const {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(std::count(commands.begin(), commands.end(), command));
    }

private:
    void Answer() {
        std::string received;
        while (!stop) {
            // Answer at once: a reply must begin within the session's read time-out.
            received += port.Receive(std::chrono::milliseconds{50}, std::chrono::milliseconds{0});
            std::size_t end;
            while ((end = received.find('\n')) != std::string::npos) {
                std::string line = received.substr(0, end);
                received.erase(0, end + 1);
                if (line == "V")
                    Send("v,3.0.4.2,0123456789AB");
                else if (line == "H")
                    Send("h,2.1,00FF");
                std::lock_guard<std::mutex> guard(lock);
                commands.push_back(line);
            }
        }
    }

    PtyPort port;
    std::atomic<bool> stop{false};
    mutable std::mutex lock;
    std::vector<std::string> commands;
    std::thread thread;
};

} // namespace cassivo::testing
