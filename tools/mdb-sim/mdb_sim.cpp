// mdb-sim: an MDB-USB interface adapter on a pseudo terminal, the other end of the serial line.
// It links the pty where it is told (a folder of comN links, or a Wine prefix's dosdevices/comN),
// answers like the adapter, and writes a time-stamped transcript of everything on the line.
#include "adapter_model.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char* const kUsage = R"(usage: mdb-sim --link PATH [options]

Simulates an MDB-USB interface adapter with a cashless reader on a pseudo terminal linked at PATH
(for example $CASSIVO_COM_DIR/com3 or $WINEPREFIX/dosdevices/com3).

options:
  --link PATH            where to link the pty (replaced if it exists)
  --transcript FILE      append a time-stamped transcript of the line to FILE
  --firmware VERSION     version in the reply to "V" (default 3.0.4.2)
  --hardware VERSION     version in the reply to "H" (default 2.1)
  --config LIST          the numbers after ",#," (default 3,1978,1,2,30,8,2)
  --funds AMOUNT         what a presented card offers, smallest unit (default 400)
  --result-delay MS      from a vend request to its result (default 1500)
  --result-reports N     polls that report a decline before the session ends (default 1)
  --customer-every SEC   a customer presents a card every SEC seconds when idle (default never)
  --walk-away SEC        a card presented without a request is taken away (default 30)
  --decline-every N      every N-th vend is declined (default none)
  --manual-result        a vend waits for "approve" or "decline" on standard input
  --eol crlf|cr|lf       line end of the replies (default crlf)
  --split-ms MS          send every reply in two halves MS apart
  --garbage-every N      put a garbage line before every N-th reply
  --record-bytes FILE    append every byte received, unchanged, to FILE
  --quiet                print no events on standard output

standard input commands:
  tap | remove | approve | decline | reset | silent | talk | unplug | plug [PATH] | status | quit
)";

struct Options {
    std::string link;
    std::string transcript;
    std::string recordBytes;
    std::string eol = "\r\n";
    int splitMs = 0;
    int garbageEvery = 0;
    bool quiet = false;
    mdbsim::AdapterOptions adapter;
};

volatile std::sig_atomic_t stopRequested = 0;

std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

std::string Clock() {
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_usec / 1000));
    return text;
}

class Simulator {
public:
    explicit Simulator(Options options) : options(std::move(options)), model(this->options.adapter) {}
    ~Simulator() { Unplug(); }

    bool Plug(const std::string& link) {
        Unplug();
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return false;
        // Hold the slave open too: the pty then never hangs up while the program closes and
        // reopens the port, and raw mode is in force before anyone else opens it.
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        if (slave >= 0) {
            termios raw{};
            tcgetattr(slave, &raw);
            cfmakeraw(&raw);
            tcsetattr(slave, TCSANOW, &raw);
        }
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(link).parent_path(), ignored);
        std::filesystem::remove(link, ignored);
        std::filesystem::create_symlink(ptsname(master), link, ignored);
        if (ignored)
            return false;
        linkPath = link;
        Event("plugged in at " + link);
        return true;
    }

    void Unplug() {
        if (master < 0)
            return;
        ::close(master);
        if (slave >= 0)
            ::close(slave);
        master = slave = -1;
        std::error_code ignored;
        std::filesystem::remove(linkPath, ignored);
        pending.clear();
        received.clear();
        Event("unplugged");
    }

    int Run() {
        std::string input;
        while (!stopRequested) {
            pollfd fds[2] = {{master, POLLIN, 0}, {stdinOpen ? 0 : -1, POLLIN, 0}};
            int timeout = pending.empty() ? 10 : 5;
            ::poll(fds, 2, timeout);
            if (master >= 0 && (fds[0].revents & POLLIN))
                ReadLine();
            if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
                char buffer[256];
                ssize_t n = ::read(0, buffer, sizeof buffer);
                if (n <= 0) {
                    stdinOpen = false;
                } else {
                    input.append(buffer, static_cast<size_t>(n));
                    size_t end;
                    while ((end = input.find('\n')) != std::string::npos) {
                        std::string command = input.substr(0, end);
                        input.erase(0, end + 1);
                        if (!Command(command))
                            return 0;
                    }
                }
            }
            model.Tick(NowMs());
            Flush();
            std::string events = model.TakeEvents();
            if (!events.empty())
                Event(events.substr(0, events.size() - 1));
        }
        return 0;
    }

private:
    void Event(const std::string& text) {
        if (!options.quiet) {
            std::printf("%s %s\n", Clock().c_str(), text.c_str());
            std::fflush(stdout);
        }
        Transcript("# " + text);
    }

    void Transcript(const std::string& text) {
        if (options.transcript.empty())
            return;
        if (FILE* file = std::fopen(options.transcript.c_str(), "a")) {
            std::fprintf(file, "%s %s\n", Clock().c_str(), text.c_str());
            std::fclose(file);
        }
    }

    void ReadLine() {
        char buffer[256];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0 && !options.recordBytes.empty()) {
            if (FILE* file = std::fopen(options.recordBytes.c_str(), "ab")) {
                std::fwrite(buffer, 1, static_cast<size_t>(n), file);
                std::fclose(file);
            }
        }
        for (ssize_t i = 0; i < n; ++i) {
            char c = buffer[i];
            if (c != '\r' && c != '\n') {
                received += c;
                continue;
            }
            if (received.empty())
                continue;
            std::string line;
            line.swap(received);
            Transcript("< " + line);
            if (silent)
                continue;
            for (const std::string& reply : model.Receive(line, NowMs()))
                Send(reply);
        }
    }

    void Send(const std::string& line) {
        std::uint64_t now = NowMs();
        if (options.garbageEvery > 0 && ++replies % options.garbageEvery == 0)
            Queue(now, "\x01garbage\xfe,#,x" + options.eol, "garbage");
        std::string bytes = line + options.eol;
        if (options.splitMs > 0) {
            size_t half = bytes.size() / 2;
            Queue(now, bytes.substr(0, half), "");
            Queue(now + static_cast<std::uint64_t>(options.splitMs), bytes.substr(half), line);
        } else {
            Queue(now, bytes, line);
        }
    }

    void Queue(std::uint64_t at, std::string bytes, std::string logged) {
        // Keep the order of the bytes: nothing goes out before what was queued earlier.
        if (!pending.empty() && pending.back().at > at)
            at = pending.back().at;
        pending.push_back({at, std::move(bytes), std::move(logged)});
    }

    void Flush() {
        std::uint64_t now = NowMs();
        while (!pending.empty() && pending.front().at <= now && master >= 0) {
            const Chunk& chunk = pending.front();
            (void)!::write(master, chunk.bytes.data(), chunk.bytes.size());
            if (!chunk.logged.empty())
                Transcript("> " + chunk.logged);
            pending.pop_front();
        }
    }

    bool Command(const std::string& line) {
        std::istringstream words(line);
        std::string word, argument;
        words >> word >> argument;
        std::uint64_t now = NowMs();
        if (word == "quit")
            return false;
        if (word == "tap") {
            if (!model.PresentCard(now))
                Event("tap ignored in state " + std::string(mdbsim::StateName(model.GetState())));
        } else if (word == "remove") {
            model.RemoveCard();
        } else if (word == "approve") {
            model.Approve();
        } else if (word == "decline") {
            model.Decline();
        } else if (word == "reset") {
            model.Reset();
        } else if (word == "silent") {
            silent = true;
            Event("silent");
        } else if (word == "talk") {
            silent = false;
            Event("talking");
        } else if (word == "unplug") {
            Unplug();
        } else if (word == "plug") {
            Plug(argument.empty() ? options.link : argument);
        } else if (word == "status") {
            Event(std::string("state ") + mdbsim::StateName(model.GetState()) + ", vends " +
                  std::to_string(model.Vends()) + ", completed " + std::to_string(model.Completed()) +
                  ", declined " + std::to_string(model.Declined()));
        } else if (!word.empty()) {
            Event("unknown command: " + word);
        }
        return true;
    }

    struct Chunk {
        std::uint64_t at;
        std::string bytes;
        std::string logged;
    };

    Options options;
    mdbsim::AdapterModel model;
    int master = -1;
    int slave = -1;
    std::string linkPath;
    std::string received;
    std::deque<Chunk> pending;
    bool silent = false;
    bool stdinOpen = true;
    int replies = 0;
};

bool ParseConfig(const std::string& text, std::vector<int>& numbers) {
    numbers.clear();
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        char* end = nullptr;
        long value = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end)
            return false;
        numbers.push_back(static_cast<int>(value));
    }
    return !numbers.empty();
}

int Usage(const std::string& problem) {
    std::fprintf(stderr, "mdb-sim: %s\n\n%s", problem.c_str(), kUsage);
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "mdb-sim: %s needs a value\n", name);
                std::exit(64);
            }
            return argv[++i];
        };
        auto number = [&](const char* name) -> long {
            const char* text = value(name);
            char* end = nullptr;
            long result = std::strtol(text, &end, 10);
            if (!*text || *end || result < 0) {
                std::fprintf(stderr, "mdb-sim: %s takes a number, not '%s'\n", name, text);
                std::exit(64);
            }
            return result;
        };
        if (arg == "--help" || arg == "-h") {
            std::printf("%s", kUsage);
            return 0;
        } else if (arg == "--link") {
            options.link = value("--link");
        } else if (arg == "--transcript") {
            options.transcript = value("--transcript");
        } else if (arg == "--record-bytes") {
            options.recordBytes = value("--record-bytes");
        } else if (arg == "--firmware") {
            options.adapter.firmwareVersion = value("--firmware");
        } else if (arg == "--hardware") {
            options.adapter.hardwareVersion = value("--hardware");
        } else if (arg == "--config") {
            if (!ParseConfig(value("--config"), options.adapter.configuration))
                return Usage("--config takes numbers separated by commas");
        } else if (arg == "--funds") {
            options.adapter.creditFunds = static_cast<int>(number("--funds"));
        } else if (arg == "--result-delay") {
            options.adapter.resultDelayMs = static_cast<std::uint64_t>(number("--result-delay"));
        } else if (arg == "--result-reports") {
            options.adapter.resultReports = static_cast<int>(number("--result-reports"));
        } else if (arg == "--customer-every") {
            options.adapter.customerEveryMs = static_cast<std::uint64_t>(number("--customer-every")) * 1000;
        } else if (arg == "--walk-away") {
            options.adapter.walkAwayMs = static_cast<std::uint64_t>(number("--walk-away")) * 1000;
        } else if (arg == "--decline-every") {
            options.adapter.declineEvery = static_cast<int>(number("--decline-every"));
        } else if (arg == "--manual-result") {
            options.adapter.manualResult = true;
        } else if (arg == "--eol") {
            std::string eol = value("--eol");
            if (eol == "crlf")
                options.eol = "\r\n";
            else if (eol == "cr")
                options.eol = "\r";
            else if (eol == "lf")
                options.eol = "\n";
            else
                return Usage("--eol takes crlf, cr or lf");
        } else if (arg == "--split-ms") {
            options.splitMs = static_cast<int>(number("--split-ms"));
        } else if (arg == "--garbage-every") {
            options.garbageEvery = static_cast<int>(number("--garbage-every"));
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else {
            return Usage("unknown argument " + arg);
        }
    }
    if (options.link.empty())
        return Usage("--link is required");

    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    std::signal(SIGPIPE, SIG_IGN);

    Simulator simulator(options);
    if (!simulator.Plug(options.link)) {
        std::fprintf(stderr, "mdb-sim: cannot create the pty link at %s: %s\n", options.link.c_str(),
                     std::strerror(errno));
        return 1;
    }
    return simulator.Run();
}
