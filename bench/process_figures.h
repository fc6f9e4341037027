// What Linux tells about a running process (a native benchmark itself, or the Wine process of
// cassivo.exe): CPU time, context switches per thread, and the resident set.
#pragma once

#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace cassivo::bench {

struct ThreadFigures {
    pid_t tid = 0;
    double cpuMs = 0;            // time on a processor
    std::uint64_t wakeups = 0;   // voluntary and involuntary context switches
    std::uint64_t voluntary = 0; // the thread gave up the processor: a sleep, a wait, a read
};

struct MemoryFigures {
    std::uint64_t peakKb = 0;     // VmHWM: the peak resident set, the working set's high-water mark
    std::uint64_t residentKb = 0; // VmRSS
    std::uint64_t privateKb = 0;  // RssAnon: resident memory of the process's own (not file-backed)
};

// All threads of the process; empty when it is gone.
std::vector<ThreadFigures> ReadThreads(pid_t pid);
// The process's CPU time, its threads' together, in milliseconds.
double ReadProcessCpuMs(pid_t pid);
MemoryFigures ReadMemory(pid_t pid);

} // namespace cassivo::bench
