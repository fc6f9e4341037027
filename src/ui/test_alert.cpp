#include "ui/test_alert.h"

#include "alerts/http_post.h"

#include <utility>

namespace cassivo {

void TestAlert::Start(std::shared_ptr<WindowQueue> queue, const NotificationAddress& address,
                      HttpMessage message, WorkerResult<PostOutcome>::Handler done) {
    outcome.Start(
        std::move(queue),
        [address, message = std::move(message)] { return PostHttpMessage(address, message); },
        std::move(done));
}

} // namespace cassivo
