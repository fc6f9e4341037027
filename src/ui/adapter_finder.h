// The settings dialog's "Find the adapter" on a thread of its own: the search (link/adapter_search.h)
// tells each port it tries, and then its outcome, through the window's queue, so that the dialog
// never waits on a port. Stop, or the end of this object, asks the search to stop and forgets it:
// what it posts afterwards reaches nobody. The thread is never joined; it holds what it needs and
// ends by itself, within a session's disconnect (3 s at most) of the stop.
#pragma once

#include "link/adapter_search.h"
#include "platform/window_queue.h"

#include <functional>
#include <memory>
#include <stop_token>

namespace cassivo {

class AdapterFinder {
public:
    struct Handlers {
        std::function<void(int port)> trying;
        std::function<void(const AdapterSearchOutcome&)> done;
    };

    AdapterFinder() = default;
    ~AdapterFinder() { Stop(); }
    AdapterFinder(const AdapterFinder&) = delete;
    AdapterFinder& operator=(const AdapterFinder&) = delete;

    // Runs the search; the handlers run on the thread that drains queue. A search still under way
    // is stopped first. False when no thread could be started.
    bool Start(std::shared_ptr<WindowQueue> queue, AdapterSearch search, Handlers handlers);
    void Stop();

private:
    // Owned here alone: what the thread posts reaches it only while this search is the newest.
    std::shared_ptr<Handlers> handlers;
    std::stop_source stop;
};

} // namespace cassivo
