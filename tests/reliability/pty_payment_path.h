// The program's payment path over a pty, ticked by the test: the reader session with its own
// reader thread (on a fast clock), the controller on a manual clock (a tick moves it a second while
// the test waits 100 ms), a fake desktop holding the photo booth window showing "Ready", and a
// recording view. The session scans COM1 up to maxComPort.
#pragma once

#include "controller/payment_controller.h"
#include "reliability/fast_clock.h"
#include "reliability/payment_rig.h"
#include "support/fake_desktop.h"
#include "support/manual_clock.h"
#include "support/recording_view.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace cassivo::testing {

struct PtyPaymentPath {
    explicit PtyPaymentPath(int maxComPort) {
        settings.autoConnect = true;
        settings.minComPort = 1;
        settings.maxComPort = maxComPort;
    }

    void Tick() {
        clock.Advance(std::chrono::seconds{1});
        controller.OnTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool TickUntil(const std::function<bool()>& condition, int ticks = 150) {
        for (int i = 0; i < ticks; ++i) {
            if (condition())
                return true;
            Tick();
        }
        return condition();
    }
    // How often the photo booth has received command.
    std::size_t Sent(const std::wstring& command) const {
        return static_cast<std::size_t>(std::count_if(desktop.sent.begin(), desktop.sent.end(),
                                                      [&](const auto& m) { return m.Text() == command; }));
    }

    ManualClock clock;     // the controller's
    FastClock readerClock; // the session's, for its reader thread
    Settings settings = BoothSettings();
    FakeDesktop desktop;
    WindowHandle booth = desktop.AddWindow(std::wstring(kBoothCaption) + L"Ready");
    RecordingView view;
    CVUR2URA session{readerClock};
    PaymentController controller{session, settings, desktop, clock, view};
};

} // namespace cassivo::testing
