// Finding the adapter among the COM ports: each port in turn gets a reader session of its own,
// connected to that port alone exactly as the program connects (it opens and answers the version
// handshake, and is then served). On the first that answers, the search waits a bounded time for
// the reader's configuration, which comes with its first status lines, takes what the session
// knows of the adapter and lets the port go again. It runs on a thread of its caller's (never the
// window's): a port may be slow to open, and a session's disconnect waits up to 3 s.
#pragma once

#include "link/adapter_protocol.h"
#include "link/reader_session.h"
#include "link/reader_snapshot.h"

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace cassivo {

// The adapter as a session connected to it knows it.
struct FoundAdapter {
    int port = 0;          // its COM port's number
    std::wstring portName; // "COM7", "\\.\COM12"
    std::wstring firmware;
    std::wstring hardware;
    adapter::ReaderConfiguration configuration; // feature level 0: the reader has reported none
    std::wstring deviceInfo;                    // as the main window shows it
};

// The adapter a connected session serves, from the session's snapshot; nothing when not connected.
std::optional<FoundAdapter> ConnectedAdapter(const ReaderSnapshot& snapshot);

struct AdapterSearch {
    std::vector<int> ports; // tried in this order
    bool alwaysIdle = false;
    ReaderSessionPlatform platform;
    // Called on the searching thread as each port is tried.
    std::function<void(int port)> trying;
    std::chrono::milliseconds configurationWait = std::chrono::seconds{5};
};

struct AdapterSearchOutcome {
    std::optional<FoundAdapter> found;
    std::vector<int> tried; // in order, the one that answered last
    bool stopped = false;   // the search was asked to stop and found nothing
};

// Tries the ports until an adapter answers, all are tried or stop is requested. A stop is seen
// within a tenth of a second; what a port's session is doing then ends within its disconnect
// (the stop sequence, 3 s at most).
AdapterSearchOutcome SearchForAdapter(const AdapterSearch& search, std::stop_token stop);

} // namespace cassivo
