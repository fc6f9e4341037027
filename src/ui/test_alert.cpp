/*
 * Sends the test body through the shared worker, whose closure owns copies of address and body.
 */
#include "ui/test_alert.h"

#include "alerts/http_post.h"

#include <utility>

namespace cassivo {

void TestAlert::Start(HWND window, const NotificationAddress& address, std::string body) {
    outcome.Start(window, kDoneMessage,
                  [address, body = std::move(body)] { return PostJson(address, body); });
}

} // namespace cassivo
