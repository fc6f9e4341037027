// The settings dialog's "Send test": the test message goes out on a thread of its own, and the
// outcome comes back to the dialog's window as a posted message, so that the dialog never waits
// on the network.
#pragma once

#include "alerts/alert_sender.h"
#include "ui/worker_result.h"

#include <windows.h>

#include <optional>
#include <string>

namespace cassivo {

class TestAlert {
public:
    static constexpr UINT kDoneMessage = WM_APP + 10;

    // Posts body to address; kDoneMessage reaches window when it is done. A test still under way
    // is forgotten: only the newest one's outcome is kept.
    void Start(HWND window, const NotificationAddress& address, std::string body);
    // The outcome of the newest test, once it is done.
    std::optional<PostOutcome> Outcome() const { return outcome.Get(); }

private:
    WorkerResult<PostOutcome> outcome;
};

} // namespace cassivo
