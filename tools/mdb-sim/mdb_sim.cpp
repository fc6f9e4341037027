// mdb-sim: an MDB-USB interface adapter on a pseudo terminal, the other end of the serial line.
// It links the pty where it is told (a folder of comN links, or a Wine prefix's dosdevices/comN),
// answers like the adapter, and writes a time-stamped transcript of everything on the line.
#include "adapter_model.h"
#include "tool_command_line.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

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
  --customer-every SEC   a customer presents a card every SEC seconds when idle (default never);
                         one whose vend is declined walks away, the next comes SEC seconds later
  --walk-away SEC        a card presented without a request is taken away (default 30)
  --decline-every N      every N-th vend is declined (default none)
  --manual-result        a vend waits for "approve" or "decline" on standard input
  --approve-despite-cancel
                         a cancel (D,REQ,-1) that reaches a vend under way comes too late: the
                         reader approves the vend all the same (RESULT,1), as if no cancel had come
  --repeat-result N      send every result line N times in a row (default 1)
  --no-vend-status       never report VEND: during a vend a poll is answered as before the vend
                         request (CREDIT, or IDLE in selection first) until the result
  --reverse-approval-after N
                         report an approval N times, then take it back: RESULT,-1 follows and the
                         session ends as a declined one does (default never)
  --result-timeout MS    leave an approved result not ended within MS by itself, back to IDLE
                         without D,END (default never)
  --lose-reply-every N   every N-th status reply never reaches the PC (default none)
  --eol crlf|cr|lf       line end of the replies (default crlf)
  --split-ms MS          send every reply in two halves MS apart
  --garbage-every N      put a garbage line before every N-th reply
  --record-bytes FILE    append every byte received, unchanged, to FILE
  --quiet                print no events on standard output

standard input commands:
  tap | remove | approve | decline | reset | silent | talk | unplug | plug [PATH] | status | quit
  master-off   the reader's cashless master goes off (polls are refused until D,1 or D,2)
  leave        leave RESULT now, back to IDLE without D,END, as the reader's time-out does
  reverse      take the approval in RESULT back: RESULT,-1 from the next poll
  lose [N]     the next N status replies (default 1) never reach the PC
  stray [AMOUNT]
               approve a vend nobody requested, of AMOUNT in the smallest unit (default 250)
  flood        send garbage without a line end and without pause (the replies go into it)
  flood lines  send garbage lines without pause (the replies go between them)
  calm         stop flooding
)";

struct Options {
    std::string link;
    std::string transcript;
    std::string recordBytes;
    std::string eol = "\r\n";
    std::chrono::milliseconds split{0};
    int garbageEvery = 0;
    bool quiet = false;
    mdbsim::AdapterOptions adapter;
};

volatile std::sig_atomic_t stopRequested = 0;

std::chrono::milliseconds Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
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
            std::chrono::milliseconds timeout = pending.empty() ? 10ms : 5ms;
            ::poll(fds, 2, static_cast<int>(timeout.count()));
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
            model.Tick(Now());
            Flush();
            Babble();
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
            for (const std::string& reply : model.Receive(line, Now()))
                Send(reply);
        }
    }

    void Send(const std::string& line) {
        std::chrono::milliseconds now = Now();
        if (options.garbageEvery > 0 && ++replies % options.garbageEvery == 0)
            Queue(now, "\x01garbage\xfe,#,x" + options.eol, "garbage");
        std::string bytes = line + options.eol;
        if (options.split > 0ms) {
            size_t half = bytes.size() / 2;
            Queue(now, bytes.substr(0, half), "");
            Queue(now + options.split, bytes.substr(half), line);
        } else {
            Queue(now, bytes, line);
        }
    }

    void Queue(std::chrono::milliseconds at, std::string bytes, std::string logged) {
        // Keep the order of the bytes: nothing goes out before what was queued earlier.
        if (!pending.empty() && pending.back().at > at)
            at = pending.back().at;
        pending.push_back({at, std::move(bytes), std::move(logged)});
    }

    void Flush() {
        std::chrono::milliseconds now = Now();
        while (!pending.empty() && pending.front().at <= now && master >= 0) {
            const Chunk& chunk = pending.front();
            (void)!::write(master, chunk.bytes.data(), chunk.bytes.size());
            if (!chunk.logged.empty())
                Transcript("> " + chunk.logged);
            pending.pop_front();
        }
    }

    // As much garbage as the pty takes now, between the queued replies.
    void Babble() {
        if (flood.empty() || master < 0)
            return;
        std::string bytes;
        while (bytes.size() < 4096)
            bytes += flood;
        (void)!::write(master, bytes.data(), bytes.size());
    }

    bool Command(const std::string& line) {
        std::istringstream words(line);
        std::string word, argument;
        words >> word >> argument;
        std::chrono::milliseconds now = Now();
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
        } else if (word == "master-off") {
            model.MasterOff();
        } else if (word == "leave") {
            if (!model.LeaveResult())
                Event("leave ignored in state " + std::string(mdbsim::StateName(model.GetState())));
        } else if (word == "reverse") {
            if (!model.ReverseApproval())
                Event("reverse ignored in state " + std::string(mdbsim::StateName(model.GetState())));
        } else if (word == "lose") {
            model.LoseReplies(argument.empty() ? 1 : std::atoi(argument.c_str()));
        } else if (word == "stray") {
            if (!model.ApproveUnrequested(argument.empty() ? 250 : std::atoi(argument.c_str()), now))
                Event("stray ignored in state " + std::string(mdbsim::StateName(model.GetState())));
        } else if (word == "silent") {
            silent = true;
            Event("silent");
        } else if (word == "talk") {
            silent = false;
            Event("talking");
        } else if (word == "flood") {
            flood = argument == "lines" ? "\x01garbage\xfe,#,x" + options.eol
                                        : "\x01"
                                          "babble\xfe";
            Event(argument == "lines" ? "flooding with lines" : "flooding without line ends");
        } else if (word == "calm") {
            flood.clear();
            Event("calm");
        } else if (word == "unplug") {
            Unplug();
        } else if (word == "plug") {
            Plug(argument.empty() ? options.link : argument);
        } else if (word == "status") {
            Event(std::string("state ") + mdbsim::StateName(model.GetState()) + ", vends " +
                  std::to_string(model.Vends()) + ", completed " + std::to_string(model.Completed()) +
                  ", declined " + std::to_string(model.Declined()) + ", approved despite a cancel " +
                  std::to_string(model.CrossedCancels()));
        } else if (!word.empty()) {
            Event("unknown command: " + word);
        }
        return true;
    }

    struct Chunk {
        std::chrono::milliseconds at;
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
    std::string flood; // repeated without pause while not empty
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

const std::map<std::string, std::string> kLineEnds = {{"crlf", "\r\n"}, {"cr", "\r"}, {"lf", "\n"}};

// Binds the command line to options, its milliseconds and seconds to times.
void AddOptions(CLI::App& app, Options& options) {
    mdbsim::AdapterOptions& adapter = options.adapter;
    const CLI::Range fromZero(0, INT_MAX);
    auto milliseconds = [&](const char* name, std::chrono::milliseconds& time) {
        app.add_option_function<std::uint64_t>(
               name, [&time](std::uint64_t value) { time = std::chrono::milliseconds{value}; })
            ->check(fromZero);
    };
    auto seconds = [&](const char* name, std::chrono::milliseconds& time) {
        app.add_option_function<std::uint64_t>(
               name, [&time](std::uint64_t value) { time = std::chrono::seconds{value}; })
            ->check(fromZero);
    };
    app.add_option("--link", options.link)->required();
    app.add_option("--transcript", options.transcript);
    app.add_option("--record-bytes", options.recordBytes);
    app.add_option("--firmware", adapter.firmwareVersion);
    app.add_option("--hardware", adapter.hardwareVersion);
    auto readConfig = [&adapter](const std::string& list) {
        if (!ParseConfig(list, adapter.configuration))
            throw CLI::ValidationError("--config", "takes numbers separated by commas");
    };
    app.add_option_function<std::string>("--config", readConfig)->type_name("LIST");
    app.add_option("--funds", adapter.creditFunds)->check(fromZero);
    milliseconds("--result-delay", adapter.resultDelay);
    app.add_option("--result-reports", adapter.resultReports)->check(fromZero);
    seconds("--customer-every", adapter.customerEvery);
    seconds("--walk-away", adapter.walkAway);
    app.add_option("--decline-every", adapter.declineEvery)->check(fromZero);
    app.add_flag("--manual-result", adapter.manualResult);
    app.add_flag("--approve-despite-cancel", adapter.approveDespiteCancel);
    app.add_option("--repeat-result", adapter.resultCopies)->check(CLI::Range(1, INT_MAX));
    app.add_flag_function("--no-vend-status", [&adapter](std::int64_t) { adapter.reportVend = false; });
    app.add_option("--reverse-approval-after", adapter.reverseApprovalAfter)->check(fromZero);
    milliseconds("--result-timeout", adapter.resultTimeout);
    app.add_option("--lose-reply-every", adapter.loseReplyEvery)->check(fromZero);
    auto readLineEnd = [&options](const std::string& name) { options.eol = kLineEnds.at(name); };
    app.add_option_function<std::string>("--eol", readLineEnd)->check(CLI::IsMember(kLineEnds));
    app.add_option_function<int>("--split-ms",
                                 [&options](int value) { options.split = std::chrono::milliseconds{value}; })
        ->check(fromZero);
    app.add_option("--garbage-every", options.garbageEvery)->check(fromZero);
    app.add_flag("--quiet", options.quiet);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app("mdb-sim");
    AddOptions(app, options);
    std::string problem;
    switch (cassivo::tool::ParseCommandLine(app, std::vector<std::string>(argv + 1, argv + argc), problem)) {
    case cassivo::tool::CommandLine::Bad:
        return cassivo::tool::ReportBadUsage("mdb-sim", problem);
    case cassivo::tool::CommandLine::Help:
        std::printf("%s", kUsage);
        return 0;
    case cassivo::tool::CommandLine::Run:
        break;
    }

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
