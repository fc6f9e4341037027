// http-log PORT: a monitoring service on this computer, as the heartbeat's is on the internet: it
// takes HTTP requests on 127.0.0.1:PORT, answers each with 200 and prints "<seconds> <method>
// <path>" for it, the seconds counted from its start, until it is ended.
#include "support/http_receiver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: http-log PORT\n", stderr);
        return 2;
    }
    cassivo::testing::HttpReceiver receiver(std::atoi(argv[1]));
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t printed = 0;;) {
        std::vector<cassivo::testing::HttpReceiver::Request> received = receiver.Received();
        for (; printed < received.size(); ++printed) {
            auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
            std::printf("%lld %s %s\n", static_cast<long long>(seconds.count()),
                        received[printed].method.c_str(), received[printed].path.c_str());
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
