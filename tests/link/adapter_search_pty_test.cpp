// Find the adapter over ptys: the ports present in the COM folder, and the search against mdb-sim
// among ports that do not exist, a device that is not an adapter, and an adapter whose reader
// reports nothing; with the real reader sessions and their threads.
#include "link/adapter_search.h"
#include "link/present_ports.h"
#include "support/handshake_adapter.h"
#include "support/mdb_sim_process.h"
#include "support/pty_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::ComFolder;
using testing::HandshakeAdapter;
using testing::MdbSimProcess;
using testing::PtyPort;

// Something on a COM port that is not the adapter: a modem, which answers every line with "OK".
class Modem {
public:
    Modem(const ComFolder& folder, int number) : port(folder, number), thread([this] { Answer(); }) {}
    ~Modem() {
        stop = true;
        thread.join();
    }

    int LinesHeard() const { return heard; }

private:
    void Answer() {
        while (!stop) {
            std::string received = port.Receive(50ms, 0ms);
            for (char c : received)
                if (c == '\n') {
                    ++heard;
                    port.Send("OK\r\n");
                }
        }
    }

    PtyPort port;
    std::atomic<bool> stop{false};
    std::atomic<int> heard{0};
    std::thread thread;
};

// The search on the ports given, with the ports it said it was trying.
struct Search {
    explicit Search(std::vector<int> ports) {
        search.ports = std::move(ports);
        search.trying = [this](int port) {
            std::lock_guard<std::mutex> guard(lock);
            trying.push_back(port);
        };
    }
    AdapterSearchOutcome Run() { return SearchForAdapter(search, stop.get_token()); }
    std::vector<int> Trying() {
        std::lock_guard<std::mutex> guard(lock);
        return trying;
    }

    AdapterSearch search;
    std::stop_source stop;
    std::mutex lock;
    std::vector<int> trying;
};

TEST(PresentPorts, TheLinksOfTheComFolderAreThePortsPresent) {
    ComFolder folder;
    PtyPort com12(folder, 12);
    PtyPort com3(folder, 3);
    std::vector<std::wstring> names = PresentPortNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"COM12", L"COM3"}));
    EXPECT_EQ(PortsToTry(names, 1, 50), (std::vector<int>{3, 12}));
}

TEST(AdapterSearchOverPty, FindsTheAdapterOnCom7PastMissingPortsAndAModemAndLetsItGo) {
    ComFolder folder;
    Modem modem(folder, 3);
    MdbSimProcess sim(folder.path / "com7");
    Search search({1, 3, 5, 7, 9});
    AdapterSearchOutcome outcome = search.Run();

    ASSERT_TRUE(outcome.found);
    EXPECT_EQ(outcome.found->port, 7);
    EXPECT_EQ(outcome.found->portName, L"COM7");
    EXPECT_EQ(outcome.found->firmware, L"3.0.4.2");
    EXPECT_EQ(outcome.found->hardware, L"2.1");
    EXPECT_EQ(outcome.found->configuration.featureLevel, 3);
    EXPECT_NE(outcome.found->deviceInfo.find(L"Feature level=3"), std::wstring::npos);
    EXPECT_EQ(search.Trying(), (std::vector<int>{1, 3, 5, 7})) << "COM9 is not tried once COM7 answered";
    EXPECT_EQ(outcome.tried, search.Trying());
    EXPECT_GE(modem.LinesHeard(), 1) << "the modem was asked for its version";
    EXPECT_GE(sim.Count("D,STATUS"), 1) << "the reader was polled for its configuration";

    // The search let the port go: the program's own session connects there at once.
    CVUR2URA session;
    ASSERT_TRUE(session.Connect(7, 8, false));
    std::optional<FoundAdapter> connected = ConnectedAdapter(session.Snapshot());
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->port, 7);
    EXPECT_EQ(connected->firmware, L"3.0.4.2");
    EXPECT_EQ(connected->hardware, L"2.1");
}

TEST(AdapterSearchOverPty, NothingFoundTellsEveryPortTriedInOrder) {
    ComFolder folder;
    Modem modem(folder, 2);
    Search search({1, 2, 4});
    AdapterSearchOutcome outcome = search.Run();
    EXPECT_FALSE(outcome.found);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.tried, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(search.Trying(), outcome.tried);
    EXPECT_FALSE(ConnectedAdapter(CVUR2URA().Snapshot()));
}

// An adapter whose reader tells nothing is still the adapter, found with its versions once the
// wait for the configuration is over.
TEST(AdapterSearchOverPty, AnAdapterWhoseReaderReportsNothingIsFoundAfterTheWait) {
    ComFolder folder;
    HandshakeAdapter adapter(folder, 2);
    Search search({2, 3});
    search.search.configurationWait = 300ms;
    AdapterSearchOutcome outcome = search.Run();
    ASSERT_TRUE(outcome.found);
    EXPECT_EQ(outcome.found->port, 2);
    EXPECT_EQ(outcome.found->firmware, L"3.0.4.2");
    EXPECT_EQ(outcome.found->configuration.featureLevel, 0);
    EXPECT_EQ(outcome.tried, (std::vector<int>{2}));
}

// Asked to stop while it waits for a reader that never reports, the search ends long before the
// wait would, tries no further port and finds nothing; the adapter hears the stop sequence.
TEST(AdapterSearchOverPty, AStopEndsTheSearchSoon) {
    ComFolder folder;
    HandshakeAdapter adapter(folder, 1);
    MdbSimProcess sim(folder.path / "com2");
    Search search({1, 2});
    search.search.configurationWait = 60s;
    std::future<AdapterSearchOutcome> running = std::async(std::launch::async, [&] { return search.Run(); });
    ASSERT_TRUE(MdbSimProcess::WaitFor([&] { return adapter.Count("D,STATUS") > 0; }, 10s))
        << "the session on COM1 polls";
    search.stop.request_stop();
    ASSERT_EQ(running.wait_for(10s), std::future_status::ready);
    AdapterSearchOutcome outcome = running.get();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.found);
    EXPECT_EQ(outcome.tried, (std::vector<int>{1}));
    EXPECT_EQ(sim.Transcript().size(), 0u) << "COM2 was never opened";
    EXPECT_TRUE(MdbSimProcess::WaitFor([&] { return adapter.Count("D,0") == 2; }, 10s))
        << "master off at the connect and in the stop sequence";
}

} // namespace
} // namespace cassivo
