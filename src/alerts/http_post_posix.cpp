/*
 * Sends one HTTP/1.1 POST over a plain socket and judges delivery by the status line of the answer
 * alone. PostJson resolves the host, connects, writes the whole request, then reads until the
 * first line is complete. A step that fails returns at once with a text that names the host but
 * not the path.
 */
#include "alerts/http_post.h"

#include "platform/text.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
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

} // namespace

PostOutcome PostJson(const NotificationAddress& address, const std::string& body) {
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
    // Freed only after connect has used the address, and before the check so that the failing path
    // frees it too.
    freeaddrinfo(found);
    if (!connected)
        return Problem(L"the host " + address.host + L" could not be reached");
    std::string request = "POST " + WideToUtf8(address.path) + " HTTP/1.1\r\nHost: " + host +
                          "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    // send may take only part of the request, so the rest goes out in further rounds. MSG_NOSIGNAL
    // turns a closed connection into an error here instead of a SIGPIPE, which by default ends the
    // process.
    for (std::size_t sent = 0; sent < request.size();) {
        if (!Wait(socket.fd, POLLOUT))
            return Problem(L"the host " + address.host + L" did not answer in time");
        ssize_t n = send(socket.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return Problem(L"the connection to " + address.host + L" was lost");
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char buffer[512];
    while (answer.find("\r\n") == std::string::npos && answer.size() < 4096) {
        if (!Wait(socket.fd, POLLIN))
            return Problem(L"the host " + address.host + L" did not answer in time");
        ssize_t n = recv(socket.fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    // "HTTP/1.1 200 OK": any 2xx is delivered.
    std::size_t space = answer.find(' ');
    // In "HTTP/1.1 200 OK" the space is at 8, so the text needs at least 12 characters for the
    // status at 9 to 11.
    if (!answer.starts_with("HTTP/") || space == std::string::npos || space + 4 > answer.size())
        return Problem(L"the host " + address.host + L" gave no valid answer");
    std::string status = answer.substr(space + 1, 3);
    if (status[0] != '2')
        return Problem(L"the host " + address.host + L" refused the message (HTTP " + Utf8ToWide(status) +
                       L")");
    return {true, {}};
}

} // namespace cassivo
