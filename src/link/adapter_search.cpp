#include "link/adapter_search.h"

#include "link/present_ports.h"

#include <condition_variable>
#include <mutex>

namespace cassivo {

using namespace std::chrono_literals;

namespace {

// How often the session's snapshot is looked at while the search waits for it.
constexpr std::chrono::milliseconds kLook = 50ms;
// A port that has neither answered nor failed to by then (held in its driver's open) is passed by.
constexpr std::chrono::milliseconds kPortWait = 10s;

// Waits until done() holds, time has passed or stop is requested; true when done() holds.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds time, const std::stop_token& stop) {
    std::mutex lock;
    std::condition_variable_any never;
    const std::chrono::milliseconds deadline = SystemClock().Now() + time;
    while (!done()) {
        if (stop.stop_requested() || SystemClock().Now() >= deadline)
            return false;
        std::unique_lock<std::mutex> held(lock);
        never.wait_for(held, stop, kLook, [] { return false; });
    }
    return true;
}

} // namespace

std::optional<FoundAdapter> ConnectedAdapter(const ReaderSnapshot& snapshot) {
    if (!snapshot.connected)
        return std::nullopt;
    FoundAdapter found;
    found.port = ComPortNumber(snapshot.portName).value_or(0);
    found.portName = snapshot.portName;
    found.firmware = snapshot.firmware;
    found.hardware = snapshot.hardware;
    found.configuration = snapshot.configuration;
    found.deviceInfo = snapshot.deviceInfo;
    return found;
}

AdapterSearchOutcome SearchForAdapter(const AdapterSearch& search, std::stop_token stop) {
    AdapterSearchOutcome outcome;
    for (int port : search.ports) {
        if (stop.stop_requested())
            break;
        outcome.tried.push_back(port);
        if (search.trying)
            search.trying(port);
        CVUR2URA session(SystemClock(), search.platform);
        if (!session.BeginConnect(port, port + 1, search.alwaysIdle))
            continue;
        // The scan of one port ends once it has opened and answered, or not.
        WaitFor([&] { return !session.Snapshot().scanning; }, kPortWait, stop);
        if (!session.IsConnected())
            continue;
        WaitFor([&] { return session.Snapshot().configuration.featureLevel != 0 || !session.IsConnected(); },
                search.configurationWait, stop);
        if (stop.stop_requested())
            break;
        outcome.found = ConnectedAdapter(session.Snapshot());
        if (outcome.found) {
            outcome.found->port = port;
            return outcome;
        }
    }
    outcome.stopped = stop.stop_requested();
    return outcome;
}

} // namespace cassivo
