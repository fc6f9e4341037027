// An adapter that answers the version handshake and then keeps silent, on a pty linked as a COM
// port: a session connects to it and afterwards changes its state only when the test says so,
// either through the session's setters or with a line sent here.
#pragma once

#include "support/pty_port.h"

#include <atomic>
#include <string>
#include <thread>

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

private:
    void Answer() {
        std::string received;
        while (!stop) {
            // Answer at once: a reply must begin within the session's read time-out.
            received += port.Receive(50, 0);
            std::size_t end;
            while ((end = received.find('\n')) != std::string::npos) {
                std::string line = received.substr(0, end);
                received.erase(0, end + 1);
                if (line == "V")
                    Send("v,3.0.4.2,0123456789AB");
                else if (line == "H")
                    Send("h,2.1,00FF");
            }
        }
    }

    PtyPort port;
    std::atomic<bool> stop{false};
    std::thread thread;
};

} // namespace cassivo::testing
