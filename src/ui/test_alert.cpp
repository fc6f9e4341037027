#include "ui/test_alert.h"

#include "alerts/http_post.h"

#include <mutex>
#include <thread>

namespace cassivo {

struct TestAlert::State {
    mutable std::mutex lock;
    std::optional<PostOutcome> outcome;
};

void TestAlert::Start(HWND window, const NotificationAddress& address, std::string body) {
    auto started = std::make_shared<State>();
    state = started;
    std::thread([started, window, address, body = std::move(body)] {
        PostOutcome outcome = PostJson(address, body);
        {
            std::lock_guard<std::mutex> hold(started->lock);
            started->outcome = outcome;
        }
        PostMessageW(window, kDoneMessage, 0, 0);
    }).detach();
}

std::optional<PostOutcome> TestAlert::Outcome() const {
    if (!state)
        return std::nullopt;
    std::lock_guard<std::mutex> hold(state->lock);
    return state->outcome;
}

} // namespace cassivo
