#include "process_figures.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace cassivo::bench {

namespace {

// Time on a processor from a schedstat file (nanoseconds, exact), else from the stat file (clock
// ticks): in milliseconds.
double CpuMs(const std::filesystem::path& task) {
    std::ifstream schedstat(task / "schedstat");
    std::uint64_t runNs = 0;
    if (schedstat >> runNs)
        return static_cast<double>(runNs) / 1e6;
    // utime and stime are fields 14 and 15; the command name in parentheses may hold blanks, so
    // the fields are counted from its closing parenthesis.
    std::ifstream in(task / "stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    std::uint64_t ticks = 0;
    for (int i = 3; fields >> field && i <= 15; ++i)
        if (i >= 14)
            ticks += std::stoull(field);
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The number after "name:" in a /proc status file, 0 when missing.
std::uint64_t StatusValue(const std::filesystem::path& status, const std::string& name) {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::stoull(line.substr(name.size() + 1));
    return 0;
}

} // namespace

std::vector<ThreadFigures> ReadThreads(pid_t pid) {
    std::vector<ThreadFigures> threads;
    std::error_code error;
    std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
        ThreadFigures figures;
        figures.tid = static_cast<pid_t>(std::stoi(entry.path().filename().string()));
        figures.cpuMs = CpuMs(entry.path());
        figures.voluntary = StatusValue(entry.path() / "status", "voluntary_ctxt_switches");
        figures.wakeups =
            figures.voluntary + StatusValue(entry.path() / "status", "nonvoluntary_ctxt_switches");
        threads.push_back(figures);
    }
    return threads;
}

double ReadProcessCpuMs(pid_t pid) {
    double total = 0;
    for (const ThreadFigures& thread : ReadThreads(pid))
        total += thread.cpuMs;
    return total;
}

MemoryFigures ReadMemory(pid_t pid) {
    std::filesystem::path status = "/proc/" + std::to_string(pid) + "/status";
    return {StatusValue(status, "VmHWM"), StatusValue(status, "VmRSS"), StatusValue(status, "RssAnon")};
}

} // namespace cassivo::bench
