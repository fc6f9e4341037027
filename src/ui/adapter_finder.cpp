#include "ui/adapter_finder.h"

#include <system_error>
#include <thread>
#include <utility>

namespace cassivo {

bool AdapterFinder::Start(std::shared_ptr<WindowQueue> queue, AdapterSearch search, Handlers given) {
    Stop();
    handlers = std::make_shared<Handlers>(std::move(given));
    stop = std::stop_source();
    std::weak_ptr<Handlers> handed = handlers;
    search.trying = [queue, handed](int port) {
        queue->Post([handed, port] {
            if (std::shared_ptr<Handlers> handler = handed.lock())
                handler->trying(port);
        });
    };
    try {
        std::thread([queue, handed, search = std::move(search), token = stop.get_token()] {
            AdapterSearchOutcome outcome = SearchForAdapter(search, token);
            queue->Post([handed, outcome = std::move(outcome)] {
                if (std::shared_ptr<Handlers> handler = handed.lock())
                    handler->done(outcome);
            });
        }).detach();
    } catch (const std::system_error&) {
        handlers.reset();
        return false;
    }
    return true;
}

void AdapterFinder::Stop() {
    stop.request_stop();
    handlers.reset();
}

} // namespace cassivo
