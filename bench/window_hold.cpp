// bench-window-hold: how long the window's thread is held while the automatic reconnect scans
// five COM ports that are slow to open (SLOW_MS each, as virtual COM ports of some Bluetooth and
// USB drivers are) and where no adapter answers. The controller runs as the main window runs it:
// a tick every second and the session's change notice when the scan ends, served by a loop that
// stands for the window's message loop and turns every 10 ms. Printed: the longest turn of that
// loop (the window answered no message meanwhile), the scan's length and the ticks during it.
//
//   bench-window-hold SLOW_MS
#include "booth_desktop.h"
#include "lean_view.h"

#include "controller/payment_controller.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace cassivo;

int main(int argc, char** argv) {
    const std::chrono::milliseconds slow{argc > 1 ? std::atoi(argv[1]) : 0};
    if (slow <= std::chrono::milliseconds{0}) {
        std::fprintf(stderr, "usage: bench-window-hold SLOW_MS\n");
        return 64;
    }
    ReaderSessionPlatform platform;
    platform.openPort = [slow](int) -> std::unique_ptr<SerialPort> {
        std::this_thread::sleep_for(slow);
        return nullptr;
    };
    CVUR2URA session(SystemClock(), platform);
    std::atomic<bool> notice{false};
    session.SetChangeNotice([&notice] { notice = true; });
    Settings settings;
    settings.autoConnect = true;
    settings.minComPort = 1;
    settings.maxComPort = 6;
    bench::BoothDesktop booth;
    bench::LeanView view;
    PaymentController controller(session, settings, booth, SystemClock(), view);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto nextTick = start;
    double longestTurnMs = 0;
    int ticks = 0;
    while (view.LogLineCount() == 0 && Clock::now() - start < std::chrono::seconds(60)) {
        const auto turn = Clock::now();
        if (turn >= nextTick) {
            controller.OnTimer();
            ++ticks;
            nextTick += std::chrono::seconds(1);
        }
        if (notice.exchange(false))
            controller.OnReaderChange();
        longestTurnMs =
            std::max(longestTurnMs, std::chrono::duration<double, std::milli>(Clock::now() - turn).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double scanMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("window_hold_ms_max=%.1f\nscan_ms=%.0f\nticks=%d\nslow_ms=%lld\n", longestTurnMs, scanMs,
                ticks, static_cast<long long>(slow.count()));
    return view.LogLineCount() == 0 ? 1 : 0;
}
