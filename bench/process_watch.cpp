// bench-process-watch: the figures of another process over a while, for cassivo.exe under Wine
// (whose threads are Linux threads) and the Wine server. Printed: CPU time per minute; wake-ups
// per second of the main thread, of the busiest other thread and of all threads; the resident set
// at the end (peak, current, private). With 0 seconds only the resident set.
//
//   bench-process-watch PID SECONDS
#include "process_figures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

using namespace cassivo::bench;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-process-watch PID SECONDS\n");
        return 64;
    }
    pid_t pid = static_cast<pid_t>(std::atoi(argv[1]));
    double seconds = std::atof(argv[2]);
    if (seconds > 0) {
        std::map<pid_t, ThreadFigures> before;
        for (const ThreadFigures& thread : ReadThreads(pid))
            before[thread.tid] = thread;
        if (before.empty()) {
            std::fprintf(stderr, "bench-process-watch: no process %d\n", pid);
            return 1;
        }
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        double cpu = 0, all = 0, main = 0, busiest = 0, busiestCpu = 0;
        for (const ThreadFigures& after : ReadThreads(pid)) {
            ThreadFigures first = before.count(after.tid) ? before[after.tid] : ThreadFigures{};
            double wakeups = static_cast<double>(after.wakeups - first.wakeups) / elapsed;
            double threadCpu = after.cpuMs - first.cpuMs;
            cpu += threadCpu;
            all += wakeups;
            if (after.tid == pid)
                main = wakeups;
            else if (wakeups > busiest) {
                busiest = wakeups;
                busiestCpu = threadCpu * 60 / elapsed;
            }
        }
        std::printf("seconds=%.1f\ncpu_ms_per_min=%.1f\nmain_wakeups_per_s=%.1f\nbusiest_wakeups_per_s=%.1f\n"
                    "busiest_cpu_ms_per_min=%.1f\nall_wakeups_per_s=%.1f\n",
                    elapsed, cpu * 60 / elapsed, main, busiest, busiestCpu, all);
    }
    MemoryFigures memory = ReadMemory(pid);
    std::printf("peak_kb=%llu\nresident_kb=%llu\nprivate_kb=%llu\n",
                static_cast<unsigned long long>(memory.peakKb),
                static_cast<unsigned long long>(memory.residentKb),
                static_cast<unsigned long long>(memory.privateKb));
    return 0;
}
