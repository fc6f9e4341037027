// The one way from the program's other threads to the window's thread. Any thread posts work (a
// closure: what a worker found, a notice it has to tell); the window's thread runs it, in the order
// posted, when it drains the queue. Posting asks the window once to drain (wake: one posted message)
// until the drain has begun, so that a burst of work costs one message and none is left waiting for
// the next tick.
//
// The window's thread closes the queue as its window goes: from then on, work still queued and work
// posted later are dropped, so that no work reaches objects that are gone. A worker may outlive the
// window: it keeps the queue (shared) and posts into a closed one harmlessly.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace cassivo {

class WindowQueue {
public:
    using Work = std::function<void()>;

    // wake: asks the window's thread to Drain; called on the posting thread, never with a lock held.
    explicit WindowQueue(std::function<void()> wake) : wake(std::move(wake)) {}
    WindowQueue(const WindowQueue&) = delete;
    WindowQueue& operator=(const WindowQueue&) = delete;

    // Any thread. Dropped once the queue is closed.
    void Post(Work work) {
        std::function<void()> asked;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (closed)
                return;
            waiting.push_back(std::move(work));
            if (!wakeAsked) {
                wakeAsked = true;
                asked = wake;
            }
        }
        if (asked)
            asked();
    }

    // The window's thread: runs the work posted so far, oldest first. Work posted while it runs asks
    // for the next drain.
    void Drain() {
        std::deque<Work> taken;
        {
            std::lock_guard<std::mutex> hold(lock);
            wakeAsked = false;
            taken.swap(waiting);
        }
        for (Work& work : taken) {
            {
                std::lock_guard<std::mutex> hold(lock);
                if (closed) // closed by the work before
                    return;
            }
            work();
        }
    }

    // The window's thread, as the window goes.
    void Close() {
        std::deque<Work> dropped;
        std::lock_guard<std::mutex> hold(lock);
        closed = true;
        dropped.swap(waiting);
        wake = nullptr;
    }

private:
    std::mutex lock;
    std::function<void()> wake;
    std::deque<Work> waiting;
    bool wakeAsked = false;
    bool closed = false;
};

} // namespace cassivo
