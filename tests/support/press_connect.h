// The Connect button as the main window runs it: the press starts a scan on the session's reader
// thread, and the window hears of its end through the session's change notice. The test waits for
// the scan (on real time, as the scan runs on a real thread) and then delivers the notice.
#pragma once

#include "controller/payment_controller.h"
#include "link/reader_session.h"
#include "support/wait_for.h"

namespace cassivo::testing {

// True when the scan ended within the time allowed.
inline bool WaitForScan(PaymentController& controller, CVUR2URA& session) {
    bool ended = WaitFor([&] { return !session.IsScanning(); });
    controller.OnReaderChange();
    return ended;
}

inline bool PressConnect(PaymentController& controller, CVUR2URA& session) {
    controller.OnConnect();
    return WaitForScan(controller, session);
}

} // namespace cassivo::testing
