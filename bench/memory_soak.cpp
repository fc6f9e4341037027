// bench-memory: the program's memory over many payments, on an accelerated clock. The reader
// session's own loop runs on the adapter model in process (tests/reliability/in_process_adapter.h:
// every command goes to the model, every reply comes back through the session's port), the real
// controller ticks once a second of the manual clock, and the session serves one round every
// 100 ms of it, as the reader thread does. The photo booth is booth_desktop.h; a customer presents
// a card whenever the reader is idle. Printed: heap in use and the peak resident set after start,
// after the payments, the heap's growth per event log line, and the heap's growth over as many
// payments again with the event log cleared after each one.
//
//   bench-memory PAYMENTS
#include "booth_desktop.h"
#include "lean_view.h"
#include "process_figures.h"

#include "controller/payment_controller.h"
#include "link/reader_session.h"
#include "reliability/in_process_adapter.h"
#include "support/manual_clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

using namespace cassivo;

namespace {

constexpr std::chrono::milliseconds kStep{100};
constexpr int kStepsPerTick = 10;
constexpr std::chrono::milliseconds kPaymentTimeout = std::chrono::minutes{1};

long long HeapInUse() {
    return static_cast<long long>(mallinfo2().uordblks);
}

class Soak {
public:
    Soak() : adapter(clock, Adapter()), controller(session, settings, booth, clock, view) {
        session.Attach(adapter.OpenPort(), settings.alwaysIdle);
    }

    // Runs for time on the manual clock.
    void Run(std::chrono::milliseconds time) {
        for (std::chrono::milliseconds elapsed{0}; elapsed < time; elapsed += kStep)
            Step();
    }

    // One paid photo session; false when it does not complete.
    bool Pay() {
        int accepted = booth.accepted;
        for (std::chrono::milliseconds elapsed{0}; elapsed < kPaymentTimeout; elapsed += kStep) {
            if (!shown && session.GetReaderState() == ReaderState::CREDIT) {
                booth.Show(bench::kReady);
                shown = true;
            }
            Step();
            if (booth.accepted != accepted) {
                shown = false;
                return true;
            }
        }
        return false;
    }

    bench::LeanView view;

private:
    static mdbsim::AdapterOptions Adapter() {
        mdbsim::AdapterOptions options;
        options.customerEvery = std::chrono::seconds{1};
        // Long enough for a poll to see VEND, as with a real reader.
        options.resultDelay = std::chrono::milliseconds{1500};
        return options;
    }

    void Step() {
        clock.Advance(kStep);
        adapter.model.Tick(clock.Now());
        session.ServeOnce();
        // What the in-process line and the adapter model keep for tests and for mdb-sim's output;
        // none of it is the program's.
        adapter.sent.clear();
        adapter.model.TakeEvents();
        if (++steps % kStepsPerTick == 0)
            controller.OnTimer();
    }

    testing::ManualClock clock;
    Settings settings = bench::BoothSettings();
    bench::BoothDesktop booth;
    testing::InProcessAdapter adapter;
    CVUR2URA session{clock};
    PaymentController controller;
    int steps = 0;
    bool shown = false;
};

} // namespace

int main(int argc, char** argv) {
    int payments = argc > 1 ? std::atoi(argv[1]) : 0;
    if (payments <= 0) {
        std::fprintf(stderr, "usage: bench-memory PAYMENTS\n");
        return 64;
    }
    pid_t self = ::getpid();
    Soak soak;
    soak.Run(std::chrono::seconds{5}); // started: connected, the reader enabled, the first ticks done
    long long heapStart = HeapInUse();
    std::uint64_t peakStart = bench::ReadMemory(self).peakKb;
    std::size_t linesStart = soak.view.LogLineCount();

    for (int i = 0; i < payments; ++i)
        if (!soak.Pay()) {
            std::fprintf(stderr, "bench-memory: payment %d did not complete\n", i + 1);
            return 1;
        }
    long long heapPaid = HeapInUse();
    std::uint64_t peakPaid = bench::ReadMemory(self).peakKb;
    std::size_t lines = soak.view.LogLineCount() - linesStart;

    // As many payments again, the event log emptied after each one: what grows besides the log.
    soak.view.ClearLog();
    long long heapCleared = HeapInUse();
    for (int i = 0; i < payments; ++i) {
        if (!soak.Pay())
            return 1;
        soak.view.ClearLog();
    }
    long long heapWithoutLog = HeapInUse() - heapCleared;

    std::printf("payments=%d\nheap_start_kb=%lld\npeak_start_kb=%llu\nheap_paid_kb=%lld\npeak_paid_kb=%llu\n"
                "log_lines=%zu\nbytes_per_log_line=%.0f\ngrowth_without_log_bytes=%lld\n",
                payments, heapStart / 1024, static_cast<unsigned long long>(peakStart), heapPaid / 1024,
                static_cast<unsigned long long>(peakPaid), lines,
                lines ? static_cast<double>(heapPaid - heapStart) / static_cast<double>(lines) : 0.0,
                heapWithoutLog);
    return 0;
}
