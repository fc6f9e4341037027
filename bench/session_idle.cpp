// bench-session-idle: what the reader session costs while nothing happens. The session connects
// to the adapter simulator on COM1 of $CASSIVO_COM_DIR (started by scripts/bench without
// customers), enables the reader and waits until it is idle; then, for the given number of
// seconds, it only polls. Printed: the process's CPU time per minute (the main thread only
// sleeps meanwhile), and the reader thread's wake-ups per second and its polls.
//
//   bench-session-idle SECONDS [INSTANT]   (INSTANT 1: with instant reaction, the default; 0 without)
#include "process_figures.h"

#include "link/reader_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace cassivo;

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 0;
    bool instant = argc <= 2 || std::atoi(argv[2]) != 0;
    if (seconds <= 0 || argc > 3) {
        std::fprintf(stderr, "usage: bench-session-idle SECONDS [INSTANT]\n");
        return 64;
    }
    pid_t self = ::getpid();
    std::size_t threadsBefore = bench::ReadThreads(self).size();

    CVUR2URA session;
    session.SetInstantReaction(instant);
    session.SetReaderEnabled(true);
    if (!session.Connect(1, 2, false)) {
        std::fprintf(stderr, "bench-session-idle: no adapter on COM1\n");
        return 1;
    }
    for (int i = 0; i < 200 && session.GetReaderState() != ReaderState::IDLE; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (session.GetReaderState() != ReaderState::IDLE ||
        bench::ReadThreads(self).size() != threadsBefore + 1) {
        std::fprintf(stderr, "bench-session-idle: the reader did not become idle\n");
        return 1;
    }
    // The one thread that Connect started.
    auto readerThread = [&] {
        for (const bench::ThreadFigures& thread : bench::ReadThreads(self))
            if (thread.tid != self)
                return thread;
        return bench::ThreadFigures{};
    };

    double cpuBefore = bench::ReadProcessCpuMs(self);
    bench::ThreadFigures readerBefore = readerThread();
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = bench::ReadProcessCpuMs(self) - cpuBefore;
    bench::ThreadFigures readerAfter = readerThread();

    std::printf("seconds=%.1f\ncpu_ms_per_min=%.1f\nreader_wakeups_per_s=%.1f\nreader_cpu_ms_per_min=%.1f\n",
                elapsed, cpu * 60 / elapsed,
                static_cast<double>(readerAfter.wakeups - readerBefore.wakeups) / elapsed,
                (readerAfter.cpuMs - readerBefore.cpuMs) * 60 / elapsed);
    return 0;
}
