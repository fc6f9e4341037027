// bench-log-week: the event log over a simulated week of one line a second, the line that an
// action matching at every tick logs while the photo booth stands at "Ready". The clock is
// accelerated: the lines go in as fast as the event log takes them, each stamped with the time of
// day of its simulated second. Natively the list is the benchmarks' lean view (bench/lean_view.h);
// under Wine it is the main dialog's view over a real list box, in a window of the program's own
// whose messages are handled after every simulated minute, as the window's thread handles them
// between ticks. The window stays hidden: scrolling a shown list to every new line costs the X
// server milliseconds, once a second in the program but hours at the accelerated pace, and holds
// no memory of the program's. Printed after each simulated day: the lines the list holds, the
// program's memory (private and resident; natively also the heap in use) and the time one line
// took on average through the day; at the end the peak, and how long "Save log to file" takes for
// the list. Memory is the resident set (the working set) and, where the system tells it, the
// private part (natively RssAnon) and the heap in use.
//
//   bench-log-week [DAYS] [--limit LINES]    (7 days and the program's limit unless told)
#include "controller/event_log.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include "ui/main_dialog_view.h"
#include "ui/resource.h"

#include <windows.h>

#include <psapi.h>
#else
#include "lean_view.h"
#include "process_figures.h"

#include <malloc.h>
#include <unistd.h>
#endif

using namespace cassivo;

namespace {

constexpr std::uint64_t kSecondsPerDay = 24 * 60 * 60;
const std::wstring kLine = L"Action: 'Keep enabled', IDLE";

std::uint64_t simulatedSecond = 0; // from midnight of the first day

bool SimulatedTimeOfDay(std::tm& time) {
    time = std::tm{};
    time.tm_hour = static_cast<int>(simulatedSecond / 3600 % 24);
    time.tm_min = static_cast<int>(simulatedSecond / 60 % 60);
    time.tm_sec = static_cast<int>(simulatedSecond % 60);
    return true;
}

struct Memory {
    unsigned long long privateKb = 0; // 0 when the system does not tell it
    unsigned long long residentKb = 0;
    unsigned long long peakKb = 0;
    long long heapKb = -1; // natively only
};

#ifdef _WIN32

// The working set and the private bytes, as Windows counts them. Wine fills in the working set
// from the process's resident set and leaves the private bytes at 0; then none is printed.
Memory ReadOwnMemory() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    return {counters.PrivateUsage / 1024, counters.WorkingSetSize / 1024, counters.PeakWorkingSetSize / 1024};
}

// The main window's log list: a list box with its control ID and styles, in a hidden window.
class LogList {
public:
    LogList() {
        window = CreateWindowExW(0, L"Static", L"Cassivo", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr,
                                 nullptr, nullptr, nullptr);
        if (window && CreateWindowExW(0, L"ListBox", L"",
                                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | WS_TABSTOP |
                                          LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                                      10, 10, 560, 320, window, reinterpret_cast<HMENU>(IDC_LOG_LIST),
                                      nullptr, nullptr))
            view.Attach(window);
    }
    ~LogList() {
        if (window)
            DestroyWindow(window);
    }
    LogList(const LogList&) = delete;
    LogList& operator=(const LogList&) = delete;

    bool Exists() const { return GetDlgItem(window, IDC_LOG_LIST) != nullptr; }
    MainWindowView& View() { return view; }
    // What the window's thread does between ticks: painting, and whatever else has come.
    void HandleMessages() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

private:
    HWND window = nullptr;
    MainDialogView view;
};

#else

Memory ReadOwnMemory() {
    bench::MemoryFigures figures = bench::ReadMemory(::getpid());
    return {figures.privateKb, figures.residentKb, figures.peakKb,
            static_cast<long long>(mallinfo2().uordblks / 1024)};
}

class LogList {
public:
    bool Exists() const { return true; }
    MainWindowView& View() { return view; }
    void HandleMessages() {}

private:
    bench::LeanView view;
};

#endif

void PrintMemory(const std::string& prefix, const Memory& memory) {
    std::printf("%s_resident_kb=%llu\n", prefix.c_str(), memory.residentKb);
    if (memory.privateKb > 0)
        std::printf("%s_private_kb=%llu\n", prefix.c_str(), memory.privateKb);
    if (memory.heapKb >= 0)
        std::printf("%s_heap_kb=%lld\n", prefix.c_str(), memory.heapKb);
}

} // namespace

int main(int argc, char** argv) {
    int days = 7;
    std::size_t limit = kEventLogLineLimit;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc)
            limit = std::strtoull(argv[++i], nullptr, 10);
        else
            days = std::atoi(argv[i]);
    }
    if (days <= 0 || limit == 0) {
        std::fprintf(stderr, "usage: bench-log-week [DAYS] [--limit LINES]\n");
        return 64;
    }
    LogList list;
    if (!list.Exists()) {
        std::fprintf(stderr, "bench-log-week: no list\n");
        return 1;
    }
    EventLog log(list.View(), SimulatedTimeOfDay, limit);
    std::printf("limit=%zu\ndays=%d\n", limit, days);
    PrintMemory("start", ReadOwnMemory());

    for (int day = 1; day <= days; ++day) {
        auto start = std::chrono::steady_clock::now();
        for (std::uint64_t second = 0; second < kSecondsPerDay; ++second) {
            ++simulatedSecond;
            log.AddLogLine(kLine);
            if (simulatedSecond % 60 == 0)
                list.HandleMessages();
        }
        double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        std::string prefix = "day" + std::to_string(day);
        std::printf("%s_lines=%zu\n%s_us_per_line=%.1f\n", prefix.c_str(), list.View().LogLineCount(),
                    prefix.c_str(), us / static_cast<double>(kSecondsPerDay));
        PrintMemory(prefix, ReadOwnMemory());
        std::fflush(stdout);
    }

    const std::filesystem::path saved = std::filesystem::temp_directory_path() / "cassivo-bench-log-week.log";
    auto start = std::chrono::steady_clock::now();
    bool written = log.SaveToFile(saved.wstring());
    double saveMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::error_code ignored;
    std::uintmax_t savedBytes = std::filesystem::file_size(saved, ignored);
    std::filesystem::remove(saved, ignored);
    std::printf("peak_kb=%llu\nsave_ms=%.1f\nsave_kb=%llu\n", ReadOwnMemory().peakKb, saveMs,
                static_cast<unsigned long long>(savedBytes / 1024));
    return written ? 0 : 1;
}
