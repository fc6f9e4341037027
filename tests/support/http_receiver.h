// A receiver of incoming messages on this computer, as a chat service's is on the internet: it
// takes HTTP POSTs on 127.0.0.1 at a port of its own, keeps each request's path and body, and
// answers with the status it is told. POSIX sockets: the native build's tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cassivo::testing {

class HttpReceiver {
public:
    struct Request {
        std::string path;
        std::string body;
    };

    HttpReceiver() {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 8);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread = std::thread([this] { Serve(); });
    }
    ~HttpReceiver() {
        stop = true;
        thread.join();
        close(listener);
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    void AnswerWith(int status) { answer = status; }
    std::vector<Request> Received() {
        std::lock_guard<std::mutex> hold(lock);
        return received;
    }

    int port = 0;

private:
    void Serve() {
        while (!stop) {
            pollfd wanted{listener, POLLIN, 0};
            if (poll(&wanted, 1, 50) != 1)
                continue;
            int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            Take(connection);
            close(connection);
        }
    }
    void Take(int connection) {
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
            if (poll(&readable, 1, 2000) != 1)
                return;
            ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        std::size_t pathStart = text.find(' ') + 1;
        Request request{text.substr(pathStart, text.find(' ', pathStart) - pathStart),
                        text.substr(headerEnd + 4, wanted)};
        {
            std::lock_guard<std::mutex> hold(lock);
            received.push_back(request);
        }
        std::string reply = "HTTP/1.1 " + std::to_string(answer.load()) + " Status\r\nContent-Length: 0\r\n\r\n";
        send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    int listener = -1;
    std::atomic<bool> stop = false;
    std::atomic<int> answer = 200;
    std::mutex lock;
    std::vector<Request> received;
    std::thread thread;
};

} // namespace cassivo::testing
