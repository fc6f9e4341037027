// bench-connect-scan: how long the reader session takes to find the adapter. It scans the ports
// FIRST to END - 1 as the program's Connect does, REPEAT times, and prints the median, fastest and
// slowest scan in milliseconds and the port the adapter was found on; after each scan the session
// disconnects again (not timed). Native, ports are $CASSIVO_COM_DIR/comN; under Wine, COM ports.
//
//   bench-connect-scan FIRST END [REPEAT]
#include "link/reader_session.h"
#include "platform/text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench-connect-scan FIRST END [REPEAT]\n");
        return 64;
    }
    int first = std::atoi(argv[1]);
    int end = std::atoi(argv[2]);
    int repeat = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    std::vector<double> scans;
    std::string found;
    for (int i = 0; i < repeat; ++i) {
        cassivo::CVUR2URA session;
        auto start = std::chrono::steady_clock::now();
        bool connected = session.Connect(first, end, true);
        auto stop = std::chrono::steady_clock::now();
        scans.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        found = connected ? cassivo::WideToUtf8(session.GetPortName()) : "none";
        session.Disconnect();
    }
    std::sort(scans.begin(), scans.end());
    std::printf("scan_ms=%.1f\nscan_ms_min=%.1f\nscan_ms_max=%.1f\nscans=%d\nfound=%s\n",
                scans[scans.size() / 2], scans.front(), scans.back(), repeat, found.c_str());
    return found == "none" ? 2 : 0;
}
