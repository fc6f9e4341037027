#include "alerts/http_post.h"

#include "alerts/refusal.h"
#include "platform/text.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

namespace cassivo {

namespace {

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0)
            close(fd);
    }
};

// poll also gives 1 for a socket that has failed or been closed; the send or recv that follows
// then finds that out.
bool Wait(int fd, short events) {
    pollfd wanted{fd, events, 0};
    return poll(&wanted, 1, static_cast<int>(kPostTimeout.count())) == 1;
}

PostOutcome Problem(const std::wstring& problem) {
    return {false, problem};
}

std::string Request(const NotificationAddress& address, const HttpMessage& message) {
    std::string request = message.method + " " + WideToUtf8(message.path) +
                          " HTTP/1.1\r\nHost: " + WideToUtf8(address.host) + "\r\n";
    if (!message.contentType.empty())
        request += "Content-Type: " + message.contentType + "\r\n";
    for (const auto& [name, value] : message.headers)
        request += name + ": " + value + "\r\n";
    return request + "Content-Length: " + std::to_string(message.body.size()) +
           "\r\nConnection: close\r\n\r\n" + message.body;
}

// An answer as far as it has arrived: its status ("200") once the status line is there, and its
// body once the head is, as long as its Content-Length says (to the end of the connection without
// one).
struct Answer {
    std::string text;

    std::string Status() const {
        std::size_t space = text.find(' ');
        return text.starts_with("HTTP/") && space != std::string::npos && space + 4 <= text.size()
                   ? text.substr(space + 1, 3)
                   : std::string();
    }
    std::size_t HeadEnd() const { return text.find("\r\n\r\n"); }
    std::optional<std::size_t> ContentLength() const {
        std::string head = text.substr(0, HeadEnd());
        for (char& c : head)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t at = head.find("\r\ncontent-length:");
        if (at == std::string::npos)
            return std::nullopt;
        return std::strtoul(head.c_str() + at + 17, nullptr, 10);
    }
    std::string Body() const {
        std::size_t headEnd = HeadEnd();
        if (headEnd == std::string::npos)
            return {};
        std::optional<std::size_t> length = ContentLength();
        return text.substr(headEnd + 4, length ? *length : std::string::npos);
    }
    // Nothing more is needed: a 2xx is all there is to know; a refusal's body is whole.
    bool Enough() const {
        std::size_t headEnd = HeadEnd();
        if (Status().starts_with('2'))
            return true;
        std::optional<std::size_t> length = headEnd == std::string::npos ? std::nullopt : ContentLength();
        return length && text.size() >= headEnd + 4 + *length;
    }
};

} // namespace

PostOutcome PostHttpMessage(const NotificationAddress& address, const HttpMessage& message) {
    if (address.secure)
        return Problem(L"https is not available in this build");
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string host = WideToUtf8(address.host);
    if (getaddrinfo(host.c_str(), std::to_string(address.port).c_str(), &hints, &found) != 0 ||
        found == nullptr)
        return Problem(L"the host " + address.host + L" was not found");
    Socket socket;
    socket.fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    bool connected = socket.fd >= 0 && connect(socket.fd, found->ai_addr, found->ai_addrlen) == 0;
    freeaddrinfo(found);
    if (!connected)
        return Problem(L"the host " + address.host + L" could not be reached");
    std::string request = Request(address, message);
    for (std::size_t sent = 0; sent < request.size();) {
        if (!Wait(socket.fd, POLLOUT))
            return Problem(L"the host " + address.host + L" did not answer in time");
        ssize_t n = send(socket.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return Problem(L"the connection to " + address.host + L" was lost");
        sent += static_cast<std::size_t>(n);
    }
    Answer answer;
    char buffer[512];
    while (!answer.Enough() && answer.text.size() < kAnswerBytes) {
        if (!Wait(socket.fd, POLLIN))
            return Problem(L"the host " + address.host + L" did not answer in time");
        ssize_t n = recv(socket.fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break; // the end of the answer
        answer.text.append(buffer, static_cast<std::size_t>(n));
    }
    // "HTTP/1.1 200 OK": any 2xx is delivered.
    std::string status = answer.Status();
    if (status.empty())
        return Problem(L"the host " + address.host + L" gave no valid answer");
    if (status[0] != '2')
        return Problem(
            RefusalProblem(address, static_cast<unsigned>(std::atoi(status.c_str())), answer.Body()));
    return {true, {}};
}

} // namespace cassivo
