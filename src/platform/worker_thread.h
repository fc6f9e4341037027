// The thread of a worker that shares its state with the worker's owner and may outlive it. State
// has Run(), the thread's work, which returns once stop is set; and, guarded by its mutex lock and
// told through its condition variable changed, the flags stop and finished. Ending asks the thread
// to stop and waits for it at most the bound given; a thread still held then (by a disk or the
// network) is left to end with the process, the state kept alive by the thread itself.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace cassivo {

template <typename State> class WorkerThread {
public:
    WorkerThread(std::shared_ptr<State> shared, std::chrono::milliseconds stopWait)
        : state(std::move(shared)), stopWait(stopWait), thread([kept = state] {
              kept->Run();
              std::lock_guard<std::mutex> hold(kept->lock);
              kept->finished = true;
              kept->changed.notify_all();
          }) {}
    ~WorkerThread() {
        std::unique_lock<std::mutex> hold(state->lock);
        state->stop = true;
        state->changed.notify_all();
        bool finished = state->changed.wait_for(hold, stopWait, [this] { return state->finished; });
        hold.unlock();
        if (finished)
            thread.join();
        else
            thread.detach();
    }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    State* operator->() const { return state.get(); }

private:
    std::shared_ptr<State> state;
    std::chrono::milliseconds stopWait;
    std::thread thread;
};

} // namespace cassivo
