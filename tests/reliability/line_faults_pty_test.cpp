// Faults in the bytes on the serial line, for real: the reader session's own framing and reader
// thread on a pty, against mdb-sim with its fault options (line ends, garbage lines) and against
// an adapter played by the test that splits its lines across read time-outs and sends binary
// bytes and 10 kB lines. (mdb-sim splits its handshake replies too, which no session accepts.)
#include "reliability/payment_rig.h"
#include "reliability/pty_payment_path.h"
#include "support/handshake_adapter.h"
#include "support/mdb_sim_process.h"
#include "support/press_connect.h"
#include "support/pty_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::ComFolder;
using testing::MdbSimProcess;

// The program's payment path over the pty, scanning COM1.
struct Booth : testing::PtyPaymentPath {
    Booth() : PtyPaymentPath(2) {}
};

TEST(LineFaultsOverPty, CrOnlyAndLfOnlyLineEndsWithGarbageLines) {
    const std::vector<std::string> faults[] = {
        {"--eol", "cr", "--garbage-every", "3"},
        {"--eol", "lf", "--garbage-every", "4"},
    };
    for (const std::vector<std::string>& fault : faults) {
        SCOPED_TRACE(fault[1]);
        ComFolder folder;
        std::vector<std::string> arguments = fault;
        arguments.insert(arguments.end(), {"--manual-result", "--result-delay", "100"});
        MdbSimProcess sim(folder.path / "com1", arguments);
        Booth booth;
        ASSERT_TRUE(booth.TickUntil([&] { return booth.session.GetReaderState() == ReaderState::IDLE; }));
        sim.Command("tap");
        ASSERT_TRUE(
            booth.TickUntil([&] { return booth.session.GetTransactionStatus() == TransactionPending; }));
        sim.Command("approve");
        ASSERT_TRUE(booth.TickUntil(
            [&] { return sim.Count("D,END") == 1 && booth.session.GetReaderState() == ReaderState::IDLE; }));
        EXPECT_EQ(booth.Sent(testing::kAccepted), 1u);
        EXPECT_EQ(sim.Count("D,REQ,2.50,7"), 1);
    }
}

// A whole payment in which every line of the adapter arrives in three pieces, each pause longer
// than a read time-out.
TEST(LineFaultsOverPty, LinesSplitAcrossReadTimeOuts) {
    ComFolder folder;
    testing::HandshakeAdapter adapter(folder, 1);
    Booth booth;
    ASSERT_TRUE(testing::PressConnect(booth.controller, booth.session));
    ASSERT_TRUE(booth.session.IsConnected());
    auto send = [&](const std::string& line) {
        std::string bytes = line + "\r\n";
        std::size_t third = bytes.size() / 3;
        adapter.SendBytes(bytes.substr(0, third));
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        adapter.SendBytes(bytes.substr(third, third));
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        adapter.SendBytes(bytes.substr(2 * third));
    };
    auto waitFor = [&](const std::function<bool()>& condition) {
        return MdbSimProcess::WaitFor(condition, 5s);
    };
    const std::string config = ",#,3,1978,1,2,30,8";

    send("d,STATUS,INIT,0" + config);
    ASSERT_TRUE(waitFor([&] { return booth.session.GetReaderState() == ReaderState::INIT; }));
    booth.TickUntil([] { return false; }, 1); // the INIT action enables the reader
    send("d,STATUS,INIT,0" + config);
    EXPECT_TRUE(waitFor([&] { return adapter.Count("D,READER,1") > 0; }));
    send("d,STATUS,IDLE" + config);
    send("d,STATUS,CREDIT,4.00,-1" + config);
    ASSERT_TRUE(waitFor([&] { return booth.session.GetReaderState() == ReaderState::CREDIT; }));
    booth.TickUntil([&] { return booth.session.GetRequestAmount() == 250; }, 3);
    send("d,STATUS,CREDIT,4.00,-1" + config);
    EXPECT_TRUE(waitFor([&] { return adapter.Count("D,REQ,2.50,7") == 1; }));
    send("d,STATUS,VEND" + config);
    send("d,STATUS,RESULT,1,2.50" + config);
    ASSERT_TRUE(waitFor([&] { return booth.session.GetTransactionStatus() == TransactionSucceeded; }));
    booth.TickUntil([&] { return booth.Sent(testing::kAccepted) == 1; }, 3);
    send("d,STATUS,RESULT,1,2.50" + config);
    EXPECT_TRUE(waitFor([&] { return adapter.Count("D,END") == 1; }));
    EXPECT_EQ(booth.Sent(testing::kAccepted), 1u);
}

TEST(LineFaultsOverPty, BinaryBytesAnd10kBLines) {
    ComFolder folder;
    testing::HandshakeAdapter adapter(folder, 1);
    Booth booth;
    ASSERT_TRUE(testing::PressConnect(booth.controller, booth.session));
    ASSERT_TRUE(booth.session.IsConnected());
    auto reaches = [&](ReaderState state) {
        return MdbSimProcess::WaitFor([&] { return booth.session.GetReaderState() == state; }, 5s);
    };
    const std::string config = ",#,3,1978,1,2,30,8\r\n";

    std::string binary;
    for (int b = 0; b < 256; ++b)
        binary += static_cast<char>(b); // its CR and LF end two lines
    adapter.SendBytes(binary + "\r\n");
    adapter.SendBytes("d,STATUS,INIT,0" + config);
    EXPECT_TRUE(reaches(ReaderState::INIT));

    adapter.SendBytes(std::string(10240, 'x') + "\r\n");
    adapter.SendBytes("d,STATUS,?,#," + std::string(10240, '7') + "\r\n");
    adapter.SendBytes(std::string(10240, '\xff') + "d,STATUS,IDLE" + config); // one line: not a status
    adapter.SendBytes("d,STATUS,IDLE" + config);
    EXPECT_TRUE(reaches(ReaderState::IDLE));
    EXPECT_EQ(booth.session.Snapshot().configuration.decimalPlaces, 2);

    adapter.SendBytes("d,STATUS,CREDIT,4.00,-1" + config);
    EXPECT_TRUE(reaches(ReaderState::CREDIT));
    booth.TickUntil([&] { return booth.session.GetRequestAmount() == 250; }, 3);
    adapter.SendBytes("d,STATUS,CREDIT,4.00,-1" + config);
    EXPECT_TRUE(MdbSimProcess::WaitFor([&] { return adapter.Count("D,REQ,2.50,7") == 1; }, 5s));
}

} // namespace
} // namespace cassivo
