// A pseudo terminal that stands in for a COM port in native tests: the slave side is linked as
// $CASSIVO_COM_DIR/comN, where the serial port's POSIX backend looks for port N; the test holds
// the master side as the adapter's end of the line.
#pragma once

#include "support/temp_folder.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace cassivo::testing {

// A fresh COM folder for the test, set in CASSIVO_COM_DIR and removed afterwards.
class ComFolder : public TempFolder {
public:
    ComFolder() : TempFolder("cassivo-com-") { setenv("CASSIVO_COM_DIR", path.c_str(), 1); }
};

class PtyPort {
public:
    PtyPort(const ComFolder& folder, int number) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        link = folder.path / ("com" + std::to_string(number));
        std::filesystem::create_symlink(ptsname(master), link);
    }
    ~PtyPort() { Unplug(); }
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    void Send(const std::string& bytes) const { (void)!::write(master, bytes.data(), bytes.size()); }

    // What arrives within the time-out: the first bytes and whatever follows them with pauses of
    // at most quiet, or empty.
    std::string Receive(std::chrono::milliseconds timeout = std::chrono::milliseconds{500},
                        std::chrono::milliseconds quiet = std::chrono::milliseconds{50}) const {
        std::string bytes;
        pollfd wait{master, POLLIN, 0};
        while (::poll(&wait, 1, static_cast<int>((bytes.empty() ? timeout : quiet).count())) > 0 &&
               (wait.revents & POLLIN)) {
            char buffer[256];
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }

    void Unplug() {
        if (master >= 0)
            ::close(master);
        master = -1;
        std::error_code ignored;
        std::filesystem::remove(link, ignored);
    }

private:
    int master = -1;
    std::filesystem::path link;
};

} // namespace cassivo::testing
