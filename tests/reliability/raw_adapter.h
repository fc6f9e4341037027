// An adapter played by the test on a pty linked as a COM port: it answers the version handshake
// by itself, at once, keeps every command line it receives, and otherwise sends exactly the bytes
// the test gives it, with no line end added, so that a test can split a line, leave it unended or
// fill it with any byte.
#pragma once

#include "support/pty_port.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cassivo::testing {

class RawAdapter {
public:
    RawAdapter(const ComFolder& folder, int number) : link(folder.path / ("com" + std::to_string(number))) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        std::filesystem::create_symlink(ptsname(master), link);
        thread = std::thread([this] { Listen(); });
    }
    ~RawAdapter() {
        stop = true;
        thread.join();
        ::close(master);
        std::error_code ignored;
        std::filesystem::remove(link, ignored);
    }
    RawAdapter(const RawAdapter&) = delete;
    RawAdapter& operator=(const RawAdapter&) = delete;

    void Send(const std::string& bytes) { (void)!::write(master, bytes.data(), bytes.size()); }

    int Count(const std::string& command) const {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(std::count(received.begin(), received.end(), command));
    }

private:
    void Listen() {
        std::string pending;
        while (!stop) {
            pollfd wait{master, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0 || !(wait.revents & POLLIN))
                continue;
            char buffer[256];
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (line == "V")
                    Send("v,3.0.4.2,0123456789AB\r\n");
                else if (line == "H")
                    Send("h,2.1,00FF\r\n");
                std::lock_guard<std::mutex> guard(lock);
                received.push_back(line);
            }
        }
    }

    std::filesystem::path link;
    int master = -1;
    std::atomic<bool> stop{false};
    mutable std::mutex lock;
    std::vector<std::string> received;
    std::thread thread;
};

} // namespace cassivo::testing
