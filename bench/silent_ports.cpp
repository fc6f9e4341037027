// bench-silent-ports: COM ports that exist but where nothing answers, as on a PC whose other
// serial devices ignore the adapter's handshake. It links a pseudo terminal as FOLDER/comN for
// each N from FIRST to LAST, reads and drops whatever arrives, and removes the links again when
// its standard input ends.
//
//   bench-silent-ports FOLDER FIRST LAST
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench-silent-ports FOLDER FIRST LAST\n");
        return 64;
    }
    std::filesystem::path folder = argv[1];
    int first = std::atoi(argv[2]);
    int last = std::atoi(argv[3]);

    std::vector<pollfd> ends{{0, POLLIN, 0}};
    std::vector<std::filesystem::path> links;
    for (int number = first; number <= last; ++number) {
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            std::perror("bench-silent-ports: pty");
            return 1;
        }
        // The slave stays open here too, so that the pty never hangs up between two opens.
        int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        (void)slave;
        std::filesystem::path link = folder / ("com" + std::to_string(number));
        std::error_code ignored;
        std::filesystem::remove(link, ignored);
        std::filesystem::create_symlink(ptsname(master), link);
        links.push_back(link);
        ends.push_back({master, POLLIN, 0});
    }
    std::printf("ready\n");
    std::fflush(stdout);

    bool open = true;
    while (open) {
        if (::poll(ends.data(), ends.size(), -1) < 0)
            break;
        char buffer[256];
        for (pollfd& end : ends) {
            if (!(end.revents & (POLLIN | POLLHUP)))
                continue;
            ssize_t n = ::read(end.fd, buffer, sizeof buffer);
            if (end.fd == 0 && n <= 0)
                open = false;
        }
    }
    for (const auto& link : links) {
        std::error_code ignored;
        std::filesystem::remove(link, ignored);
    }
    return 0;
}
