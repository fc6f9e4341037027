// What a worker thread has to tell the window's thread (lines for the event log): they wait here
// until the window's thread takes them, and the hook set with OnNotice says the moment one waits,
// so that the window's thread hears of it at once (it posts to the window's queue). Guarded by the
// lock of the worker's shared state: every call is made with that lock held, the hook included,
// which may therefore only hand the news on, never call back into the worker.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cassivo {

class WorkerNotices {
public:
    void Tell(std::wstring text) {
        waiting.push_back(std::move(text));
        if (noticed)
            noticed();
    }
    std::vector<std::wstring> Take() { return std::exchange(waiting, {}); }
    // Called at once when a notice waits already.
    void OnNotice(std::function<void()> hook) {
        noticed = std::move(hook);
        if (!waiting.empty() && noticed)
            noticed();
    }

private:
    std::vector<std::wstring> waiting;
    std::function<void()> noticed;
};

} // namespace cassivo
