// Work that must not hold up a window's thread (the network, a slow disk) done on a thread of its
// own: once its result is there, the thread posts it through the window's queue (WindowQueue), and
// the handler given runs with it on the window's thread. The thread is never joined: an object that
// goes first (its dialog closed) takes its handler with it, and the result then reaches nobody.
#pragma once

#include "platform/window_queue.h"

#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace cassivo {

template <typename Result> class WorkerResult {
public:
    using Handler = std::function<void(const Result&)>;

    // Runs work on a thread of its own; done runs with its result on the thread that drains queue.
    // Work still under way is forgotten: only the newest work's result is handled. work must hold
    // what it needs, nothing of the window's object.
    void Start(std::shared_ptr<WindowQueue> queue, std::function<Result()> work, Handler done) {
        auto handler = std::make_shared<Handler>(std::move(done));
        newest = handler;
        std::thread([queue = std::move(queue), handed = std::weak_ptr<Handler>(handler),
                     work = std::move(work)] {
            queue->Post([handed, result = work()] {
                if (std::shared_ptr<Handler> handler = handed.lock())
                    (*handler)(result);
            });
        }).detach();
    }

private:
    // Owned here alone: the posted result reaches it only while it is the newest and this object lives.
    std::shared_ptr<Handler> newest;
};

} // namespace cassivo
