// Work that must not hold up a window's thread (the network, a slow disk) done on a thread of its
// own: the thread keeps its result in state it shares with the window's object and posts a message
// to the window once it is there; the window's thread takes the result under the lock when the
// message arrives. The thread is never joined: a window that closes first leaves the state to the
// thread, whose message then reaches no window.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace cassivo {

template <typename Result> class WorkerResult {
public:
    // Runs work on a thread of its own; message reaches window when its result is there. Work still
    // under way is forgotten: only the newest work's result is kept. work must hold what it needs,
    // nothing of the window's object.
    void Start(HWND window, UINT message, std::function<Result()> work) {
        auto started = std::make_shared<State>();
        state = started;
        std::thread([started, window, message, work = std::move(work)] {
            Result result = work();
            {
                std::lock_guard<std::mutex> hold(started->lock);
                started->result = std::move(result);
            }
            PostMessageW(window, message, 0, 0);
        }).detach();
    }

    // The newest work's result, once it is there.
    std::optional<Result> Get() const {
        if (!state)
            return std::nullopt;
        std::lock_guard<std::mutex> hold(state->lock);
        return state->result;
    }

private:
    struct State {
        std::mutex lock;
        std::optional<Result> result;
    };
    std::shared_ptr<State> state;
};

} // namespace cassivo
