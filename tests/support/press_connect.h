// The Connect button as the main window runs it: the press starts a scan on the session's reader
// thread, and the window hears of its end through the session's change notice. The test waits for
// the scan (on real time, as the scan runs on a real thread) and then delivers the notice.
#pragma once

#include "controller/payment_controller.h"
#include "link/reader_session.h"

#include <chrono>
#include <thread>

namespace cassivo::testing {

// True when the scan ended within the time allowed.
inline bool WaitForScan(PaymentController& controller, CVUR2URA& session) {
    for (int i = 0; i < 1000 && session.IsScanning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    controller.OnReaderChange();
    return !session.IsScanning();
}

inline bool PressConnect(PaymentController& controller, CVUR2URA& session) {
    controller.OnConnect();
    return WaitForScan(controller, session);
}

} // namespace cassivo::testing
