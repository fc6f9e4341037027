// The settings dialog's "Send test": the test message goes out on a thread of its own, and the
// outcome comes back through the window's queue, so that the dialog never waits on the network.
#pragma once

#include "alerts/http_message.h"
#include "ui/worker_result.h"

#include <memory>
#include <string>

namespace cassivo {

class TestAlert {
public:
    // Posts message to address; done runs with the outcome on the thread that drains queue. A test
    // still under way is forgotten: only the newest one's outcome is handled.
    void Start(std::shared_ptr<WindowQueue> queue, const NotificationAddress& address, HttpMessage message,
               WorkerResult<PostOutcome>::Handler done);

private:
    WorkerResult<PostOutcome> outcome;
};

} // namespace cassivo
