// bench-latency: whole payments through the real parts in real time, for the reaction latency.
//
// The reader session scans COM1 of $CASSIVO_COM_DIR, where scripts/bench has started the adapter
// simulator with a customer who presents a card whenever the reader is idle. The controller ticks
// once a second from a timer loop, as the main window's WM_TIMER does, with the system clock; with
// --instant 1 (the default) the loop also does what the main window does for instant reaction:
// it reads the photo booth window again every watch period and hands the session's change notices
// to the controller, and runs an early tick when the controller asks for one. The
// photo booth is a window on an in-memory desktop (booth_desktop.h): for each payment it shows
// "Ready" at a random moment within a second after the session has seen the customer's card, and
// "Taking photos" as soon as it receives "Payment accepted". Its log, in the photo booth
// simulator's format, and the simulator's transcript give the latencies (bench-latency-report).
//
//   bench-latency --payments N --booth-log FILE [--instant 0|1]
#include "booth_desktop.h"
#include "lean_view.h"

#include "controller/payment_controller.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

using namespace cassivo;
using namespace std::chrono;

namespace {

// How often the photo booth looks at the session, and the loop at the session's change notices.
constexpr milliseconds kLookPeriod{5};
constexpr milliseconds kPaymentTimeout{60000}; // a payment that takes longer has gone wrong

int Usage() {
    std::fprintf(stderr, "usage: bench-latency --payments N --booth-log FILE [--instant 0|1]\n");
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    int payments = 0;
    bool instant = true;
    const char* boothLogPath = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--payments") == 0)
            payments = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--booth-log") == 0)
            boothLogPath = argv[i + 1];
        else if (std::strcmp(argv[i], "--instant") == 0 && std::strlen(argv[i + 1]) == 1 &&
                 (argv[i + 1][0] == '0' || argv[i + 1][0] == '1'))
            instant = argv[i + 1][0] == '1';
        else
            return Usage();
    }
    if (payments <= 0 || boothLogPath == nullptr)
        return Usage();
    std::FILE* boothLog = std::fopen(boothLogPath, "w");
    if (boothLog == nullptr)
        return Usage();

    Settings settings = bench::BoothSettings();
    settings.instantReaction = instant;
    bench::BoothDesktop booth(boothLog);
    bench::LeanView view;
    CVUR2URA session;
    std::atomic<bool> noticed{false}; // the change notice the main window would find posted
    session.SetChangeNotice([&noticed] { noticed = true; });
    PaymentController controller(session, settings, booth, SystemClock(), view);

    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> phase(0, 999);

    // The timer's first tick comes one second after it was started.
    auto nextTick = steady_clock::now() + kTickPeriod;
    auto nextWatch = instant ? steady_clock::now() + kWatchPeriod : steady_clock::time_point::max();
    auto deadline = steady_clock::now() + kPaymentTimeout;
    auto readyAt = steady_clock::time_point::max();
    bool cardSeen = false;
    while (booth.accepted < payments) {
        auto now = steady_clock::now();
        int accepted = booth.accepted;
        bool early = noticed.exchange(false) && controller.OnReaderChange();
        if (now >= nextWatch) {
            early = controller.BoothStatusChanged() || early;
            while (nextWatch <= now)
                nextWatch += kWatchPeriod;
        }
        if (early) {
            controller.OnTimer(Tick::Early);
            nextTick = now + kTickPeriod; // the main window starts its second anew
        } else if (now >= nextTick) {
            controller.OnTimer();
            while (nextTick <= now)
                nextTick += kTickPeriod;
        }
        if (booth.accepted != accepted) {
            cardSeen = false;
            deadline = now + kPaymentTimeout;
        }
        // The next customer's card, seen by the session after the previous payment was acknowledged.
        if (!cardSeen && session.GetReaderState() == ReaderState::CREDIT) {
            cardSeen = true;
            readyAt = steady_clock::now() + milliseconds(phase(random));
        }
        if (steady_clock::now() >= readyAt) {
            booth.Show(bench::kReady);
            readyAt = steady_clock::time_point::max();
        }
        if (steady_clock::now() > deadline) {
            std::fprintf(stderr, "bench-latency: payment %d did not complete within %lld s\n",
                         booth.accepted + 1, static_cast<long long>(kPaymentTimeout.count() / 1000));
            return 1;
        }
        std::this_thread::sleep_until(
            std::min({nextTick, nextWatch, readyAt, steady_clock::now() + kLookPeriod}));
    }
    std::printf("payments=%d\n", booth.accepted);
    std::fclose(boothLog);
    return 0;
}
