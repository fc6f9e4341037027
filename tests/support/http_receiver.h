// A receiver of incoming messages on this computer, as a chat service's is on the internet: it
// takes HTTP POSTs on 127.0.0.1 at a port of its own (or the one it is given: a service that comes
// back where it was), keeps each request's path and body, and answers with the status it is told;
// while held, it reads a request and keeps its answer back until it is let go, as a service that
// has stopped answering. POSIX sockets natively, Windows sockets under Wine.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cassivo::testing {

#ifdef _WIN32
using Socket = SOCKET;
inline int Poll(pollfd* wanted, std::chrono::milliseconds timeout) {
    return WSAPoll(wanted, 1, static_cast<INT>(timeout.count()));
}
inline void CloseSocket(Socket socket) {
    closesocket(socket);
}
constexpr int kNoSignal = 0;
#else
using Socket = int;
inline int Poll(pollfd* wanted, std::chrono::milliseconds timeout) {
    return poll(wanted, 1, static_cast<int>(timeout.count()));
}
inline void CloseSocket(Socket socket) {
    close(socket);
}
constexpr int kNoSignal = MSG_NOSIGNAL;
#endif

class HttpReceiver {
public:
    struct Request {
        std::string path;
        std::string body;
    };

    explicit HttpReceiver(int wantedPort = 0) {
#ifdef _WIN32
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
#endif
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(wantedPort));
        socklen_t length = sizeof address;
        int reuse = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 8);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread = std::thread([this] { Serve(); });
    }
    ~HttpReceiver() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
            letGo.notify_all();
        }
        thread.join();
        CloseSocket(listener);
#ifdef _WIN32
        WSACleanup();
#endif
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    void AnswerWith(int status) {
        answer = status;
    }
    // Requests are read and their answers kept back until LetGo.
    void Hold() {
        std::lock_guard<std::mutex> hold(lock);
        held = true;
    }
    void LetGo() {
        std::lock_guard<std::mutex> hold(lock);
        held = false;
        letGo.notify_all();
    }
    // A request has been read and waits for its answer.
    bool Holding() {
        std::lock_guard<std::mutex> hold(lock);
        return holding;
    }
    std::vector<Request> Received() {
        std::lock_guard<std::mutex> hold(lock);
        return received;
    }

    int port = 0;

private:
    void Serve() {
        while (!stop) {
            pollfd wanted{listener, POLLIN, 0};
            if (Poll(&wanted, std::chrono::milliseconds{50}) != 1)
                continue;
            Socket connection = accept(listener, nullptr, nullptr);
            if (connection == static_cast<Socket>(-1))
                continue;
            Take(connection);
            CloseSocket(connection);
        }
    }
    void Take(Socket connection) {
        std::string text;
        char buffer[1024];
        std::size_t headerEnd = std::string::npos, wanted = 0;
        while (true) {
            if (headerEnd == std::string::npos && (headerEnd = text.find("\r\n\r\n")) != std::string::npos) {
                std::size_t at = text.find("Content-Length: ");
                wanted = at < headerEnd ? std::stoul(text.substr(at + 16)) : 0;
            }
            if (headerEnd != std::string::npos && text.size() >= headerEnd + 4 + wanted)
                break;
            pollfd readable{connection, POLLIN, 0};
            if (Poll(&readable, std::chrono::seconds{2}) != 1)
                return;
            int n = static_cast<int>(recv(connection, buffer, sizeof buffer, 0));
            if (n <= 0)
                return;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        std::size_t pathStart = text.find(' ') + 1;
        Request request{text.substr(pathStart, text.find(' ', pathStart) - pathStart),
                        text.substr(headerEnd + 4, wanted)};
        {
            std::unique_lock<std::mutex> hold(lock);
            received.push_back(request);
            holding = held;
            letGo.wait(hold, [this] { return !held || stop; });
            holding = false;
        }
        std::string reply =
            "HTTP/1.1 " + std::to_string(answer.load()) + " Status\r\nContent-Length: 0\r\n\r\n";
        send(connection, reply.data(), static_cast<int>(reply.size()), kNoSignal);
    }

    Socket listener = static_cast<Socket>(-1);
    std::atomic<bool> stop = false;
    std::atomic<int> answer = 200;
    std::mutex lock;
    std::condition_variable letGo;
    bool held = false;
    bool holding = false;
    std::vector<Request> received;
    std::thread thread;
};

} // namespace cassivo::testing
