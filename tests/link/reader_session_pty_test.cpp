// The reader session against mdb-sim over a pty, with the real clock and the real reader thread.
#include "link/reader_session.h"
#include "support/log_capture.h"
#include "support/mdb_sim_process.h"
#include "support/pty_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::ComFolder;
using testing::LogCapture;
using testing::MdbSimProcess;
using testing::PtyPort;

bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds{10}) {
    return MdbSimProcess::WaitFor(condition, timeout);
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line, size_t from = 0) {
    // The index counts from the start of the list even when the search begins at `from`, and a
    // line that is not found gives lines.size(). Clamping `from` keeps the iterator valid when an
    // earlier search that found nothing passes its result on: with 8 lines, a `from` of 8 searches
    // an empty range and gives 8 again.
    auto it = std::find(lines.begin() + static_cast<long>(std::min(from, lines.size())), lines.end(), line);
    return static_cast<size_t>(it - lines.begin());
}

TEST(ReaderSessionOverPty, ScanSkipsMissingAndSilentPorts) {
    ComFolder folder;
    PtyPort silent(folder, 2);
    MdbSimProcess sim(folder.path / "com3");
    LogCapture log(2);
    // Declared last, so it is destroyed first, while the simulator, the silent port and the folder
    // still exist.
    CVUR2URA session;
    ASSERT_TRUE(session.Connect(1, 20, false));
    EXPECT_EQ(session.GetPortName(), L"COM3");
    EXPECT_TRUE(log.Logged(L"Attempting to open: COM1"));
    EXPECT_TRUE(log.Logged(L"Closing: COM2"));
    // The range runs up to 20, but the scan stops at the first adapter that answers, so COM4 is
    // not touched.
    EXPECT_FALSE(log.Logged(L"Attempting to open: COM4"));
    EXPECT_EQ(session.GetDeviceInfo().substr(0, 41), L"MDB-USB Interface F/W 3.0.4.2, H/W: 2.1");
    // "D,0" goes out before the first poll.
    ASSERT_TRUE(WaitFor([&] { return sim.Count("D,STATUS") > 0; }));
    // Taken after the first poll has arrived, so both lines can be in it. A missing "D,0" would
    // give the list's size as its index and fail the comparison.
    std::vector<std::string> sent = sim.Transcript();
    EXPECT_LT(IndexOf(sent, "D,0"), IndexOf(sent, "D,STATUS"));
    // The connection succeeds before the reader's configuration is known; that comes later with a
    // status line, so it has to be waited for.
    ASSERT_TRUE(
        WaitFor([&] { return session.GetDeviceInfo().find(L"Feature level=3") != std::wstring::npos; }));
    EXPECT_NE(session.GetDeviceInfo().find(L"decimal places=2, timeout=30, flags=0x08"), std::wstring::npos);
}

// The end of the range is never tried, and an empty range tries nothing: with the adapter free on
// COM3, a range ending at 3 misses it and one ending at 4 finds it.
TEST(ReaderSessionOverPty, TheEndOfTheRangeIsNotTried) {
    ComFolder folder;
    MdbSimProcess sim(folder.path / "com3");
    LogCapture log(2);
    CVUR2URA session;
    EXPECT_FALSE(session.Connect(1, 3, false));
    EXPECT_FALSE(session.Connect(3, 3, false));
    // Checked before the next call, which does open COM3 and would put this message in the log.
    EXPECT_FALSE(log.Logged(L"Attempting to open: COM3"));
    EXPECT_TRUE(session.Connect(3, 4, false));
    EXPECT_EQ(session.GetPortName(), L"COM3");
}

TEST(ReaderSessionOverPty, HandshakeRefusals) {
    struct Case {
        // The adapter sits on a port inside the range and answers, so what fails here is the
        // version: too old a firmware, too old a hardware, or a firmware text that is no number.
        std::vector<std::string> arguments;
    } cases[] = {{{"--firmware", "2.9"}}, {{"--hardware", "1.5"}}, {{"--firmware", "x3"}}};
    for (const Case& c : cases) {
        // A new folder, simulator and session for each case, so that one refusal cannot influence
        // the next.
        ComFolder folder;
        MdbSimProcess sim(folder.path / "com1", c.arguments);
        CVUR2URA session;
        EXPECT_FALSE(session.Connect(1, 2, false)) << c.arguments[1];
        EXPECT_FALSE(session.IsConnected());
    }
}

TEST(ReaderSessionOverPty, PaidVendAuthorizationFirst) {
    ComFolder folder;
    MdbSimProcess sim(folder.path / "com1", {"--result-delay", "1200"});
    CVUR2URA session;
    ASSERT_TRUE(session.Connect(1, 2, false));
    session.SetReaderEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return session.GetReaderState() == ReaderState::IDLE; }));
    EXPECT_EQ(sim.Count("D,1"), 1);
    session.SetRequest(250, 7);
    sim.Command("tap");
    ASSERT_TRUE(WaitFor([&] { return session.GetTransactionStatus() == TransactionPending; }));
    EXPECT_EQ(session.GetRequestAmount(), 250);
    ASSERT_TRUE(WaitFor([&] { return session.GetTransactionStatus() == TransactionSucceeded; }));
    EXPECT_EQ(session.GetRequestAmount(), 0);
    EXPECT_EQ(sim.Count("D,REQ,2.50,7"), 1);
    // The vend stays open until the program has acknowledged the success.
    ASSERT_TRUE(WaitFor([&] { return session.GetReaderState() == ReaderState::RESULT; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(sim.Count("D,END"), 0);
    EXPECT_TRUE(session.AcknowledgeVend(session.Snapshot().vend.id));
    ASSERT_TRUE(WaitFor([&] { return sim.Count("D,END") == 1; }));
    ASSERT_TRUE(WaitFor([&] { return session.GetReaderState() == ReaderState::IDLE; }));
}

TEST(ReaderSessionOverPty, SelectionFirstVendFromIdle) {
    ComFolder folder;
    MdbSimProcess sim(folder.path / "com1", {"--result-delay", "300"});
    CVUR2URA session;
    // With true the session starts the adapter with "D,2" instead of "D,1", and the request goes
    // out from IDLE; hence no tap in this test.
    ASSERT_TRUE(session.Connect(1, 2, true));
    session.SetRequest(150, 3);
    ASSERT_TRUE(WaitFor([&] { return session.GetTransactionStatus() == TransactionSucceeded; }));
    EXPECT_TRUE(session.IsAlwaysIdleActive());
    EXPECT_EQ(sim.Count("D,2"), 1);
    // At least one, because the request is repeated with later IDLE lines until the vend begins.
    EXPECT_GE(sim.Count("D,REQ,1.50,3"), 1);
}

TEST(ReaderSessionOverPty, DeclineCancelAndDisable) {
    ComFolder folder;
    MdbSimProcess sim(folder.path / "com1", {"--result-delay", "300", "--decline-every", "1"});
    CVUR2URA session;
    ASSERT_TRUE(session.Connect(1, 2, false));
    session.SetRequest(100, 2);
    ASSERT_TRUE(WaitFor([&] { return session.GetReaderState() == ReaderState::IDLE; }));
    sim.Command("tap");
    ASSERT_TRUE(WaitFor([&] { return session.GetTransactionStatus() == TransactionFailed; }));
    EXPECT_EQ(session.Snapshot().productNumber, 0);

    // A cancel while the customer's card is there.
    session.Intend(ReaderIntent::FailureHandled());
    ASSERT_TRUE(WaitFor([&] { return session.GetReaderState() == ReaderState::IDLE; }));
    session.SetRequest(-1, 0);
    sim.Command("tap");
    ASSERT_TRUE(WaitFor([&] { return sim.Count("D,REQ,-1") >= 1; }));
    ASSERT_TRUE(WaitFor([&] { return session.GetReaderState() == ReaderState::IDLE; }));

    session.SetReaderEnabled(false);
    ASSERT_TRUE(WaitFor([&] { return session.GetReaderState() == ReaderState::INIT; }));
    EXPECT_GE(sim.Count("D,READER,0"), 1);
}

TEST(ReaderSessionOverPty, DisconnectSendsTheStopSequence) {
    ComFolder folder;
    MdbSimProcess sim(folder.path / "com1");
    CVUR2URA session;
    ASSERT_TRUE(session.Connect(1, 2, false));
    ASSERT_TRUE(WaitFor([&] { return sim.Count("D,STATUS") > 0; }));
    EXPECT_TRUE(session.Disconnect());
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(session.GetReaderState(), ReaderState::OFF);
    EXPECT_EQ(session.Snapshot().thread, ReaderThreadState::Stopped);
    // One "D,0" belongs to connecting and the second ends the stop sequence. The wait is needed
    // because the simulator may still be reading from the pty when Disconnect returns.
    ASSERT_TRUE(WaitFor([&] { return sim.Count("D,0") == 2; }));
    std::vector<std::string> sent = sim.Transcript();
    size_t cancel = IndexOf(sent, "D,REQ,-1");
    // Each search starts where the previous one ended; a search for "D,0" from the start would
    // find the one sent on connecting.
    size_t end = IndexOf(sent, "D,END,-1", cancel);
    size_t disable = IndexOf(sent, "D,READER,0", end);
    size_t off = IndexOf(sent, "D,0", disable);
    EXPECT_LT(cancel, end);
    EXPECT_LT(end, disable);
    EXPECT_LT(disable, off);
    // If one of the four lines were missing, its index would be the list's size and so would the
    // later ones, and one of these comparisons would fail.
    EXPECT_LT(off, sent.size());
    EXPECT_FALSE(session.Disconnect());
}

TEST(ReaderSessionOverPty, UnplugMidVendEndsTheThreadAndReconnectWorks) {
    ComFolder folder;
    MdbSimProcess sim(folder.path / "com1", {"--manual-result"});
    CVUR2URA session;
    ASSERT_TRUE(session.Connect(1, 2, false));
    session.SetRequest(250, 7);
    ASSERT_TRUE(WaitFor([&] { return session.GetReaderState() == ReaderState::IDLE; }));
    sim.Command("tap");
    ASSERT_TRUE(WaitFor([&] { return session.GetReaderState() == ReaderState::VEND; }));
    sim.Command("unplug");
    ASSERT_TRUE(WaitFor([&] { return !session.IsConnected(); }, 5s));
    ASSERT_TRUE(WaitFor([&] { return session.Snapshot().thread == ReaderThreadState::Stopped; }, 5s));
    sim.Command("plug");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::is_symlink(folder.path / "com1"); }));
    ASSERT_TRUE(session.Connect(1, 2, false));
    ASSERT_TRUE(WaitFor([&] { return session.GetReaderState() == ReaderState::IDLE; }));
}

} // namespace
} // namespace cassivo
