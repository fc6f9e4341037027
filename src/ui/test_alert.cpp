#include "ui/test_alert.h"

#include "alerts/http_post.h"

#include <utility>

namespace cassivo {

void TestAlert::Start(std::shared_ptr<WindowQueue> queue, const NotificationAddress& address,
                      std::string body, WorkerResult<PostOutcome>::Handler done) {
    outcome.Start(
        std::move(queue), [address, body = std::move(body)] { return PostJson(address, body); },
        std::move(done));
}

} // namespace cassivo
