// The adapter unplugged and plugged in again, for real: the reader session with its reader thread
// on a pty against mdb-sim (its clock five times as fast), the controller's tick driven by the
// test on a manual clock (so the ten seconds between reconnect attempts pass at once), a fake
// desktop for the photo booth.
// One adapter is unplugged at each moment of a payment in turn, and plugged in again on the
// same or another COM number of the range; the next payment must come through.
#include "reliability/payment_rig.h"
#include "reliability/pty_payment_path.h"
#include "support/mdb_sim_process.h"
#include "support/pty_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::ComFolder;
using testing::MdbSimProcess;

// The simulator is a base of its own, before the payment path, so that it outlives the session.
struct SimulatorOnPty {
    ComFolder folder;
    MdbSimProcess sim{folder.path / "com1", {"--manual-result", "--result-delay", "100"}};
};

class UnplugOverPty : public ::testing::Test, protected SimulatorOnPty, protected testing::PtyPaymentPath {
protected:
    UnplugOverPty() : PtyPaymentPath(6) {}

    static bool WaitFor(const std::function<bool()>& condition) {
        return MdbSimProcess::WaitFor(condition, 15s);
    }

    bool Logged(const std::wstring& text) const {
        std::vector<std::wstring> lines = view.LogTexts();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    bool Idle() { return session.IsConnected() && session.GetReaderState() == ReaderState::IDLE; }

    // A customer taps, the vend is approved, the photo booth is told and the sale completed.
    void Pay() {
        std::size_t acknowledged = Sent(testing::kAccepted);
        int ended = sim.Count("D,END");
        sim.Command("tap");
        ASSERT_TRUE(TickUntil([&] { return session.GetTransactionStatus() == TransactionPending; }));
        sim.Command("approve");
        ASSERT_TRUE(TickUntil([&] { return sim.Count("D,END") == ended + 1 && Idle(); }));
        EXPECT_EQ(Sent(testing::kAccepted), acknowledged + 1);
    }
};

TEST_F(UnplugOverPty, AdapterUnpluggedAtEachMomentOfAPaymentAndPluggedInAgain) {
    enum Moment { WhileIdle, DuringVend, AcknowledgedBeforeEnd, ApprovedBeforeAcknowledged };
    const struct {
        const char* name;
        Moment moment;
        int port;                 // where it is plugged in again
        std::size_t acknowledged; // how often the photo booth hears of the interrupted vend
    } cases[] = {
        {"while idle", WhileIdle, 4, 0},
        {"during VEND", DuringVend, 1, 0},
        {"acknowledged, before D,END", AcknowledgedBeforeEnd, 5, 1},
        // The reader thread has ended and an automatic attempt is due, so the first tick starts
        // it, and a new connection forgets the approval before the action engine can acknowledge
        // it: the booth is not told, and the sale is never completed.
        {"approved, before the acknowledgement", ApprovedBeforeAcknowledged, 2, 0},
    };
    ASSERT_TRUE(TickUntil([&] { return Idle(); }));
    EXPECT_TRUE(Logged(L"Connected to VUR2URA interface on COM1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t acknowledged = Sent(testing::kAccepted);
        int ended = sim.Count("D,END");
        if (c.moment != WhileIdle) {
            sim.Command("tap");
            ASSERT_TRUE(TickUntil([&] { return session.GetTransactionStatus() == TransactionPending; }));
        }
        if (c.moment == AcknowledgedBeforeEnd || c.moment == ApprovedBeforeAcknowledged) {
            // No tick until the approval is in; then the adapter answers nothing more, so that
            // "D,END" cannot go out before the plug is pulled.
            sim.Command("approve");
            ASSERT_TRUE(WaitFor([&] { return session.GetTransactionStatus() == TransactionSucceeded; }));
            sim.Command("silent");
        }
        if (c.moment == AcknowledgedBeforeEnd) {
            Tick();
            ASSERT_EQ(Sent(testing::kAccepted), acknowledged + 1);
        }

        sim.Command("unplug");
        ASSERT_TRUE(WaitFor([&] {
            return !session.IsConnected() && session.Snapshot().thread == ReaderThreadState::Stopped;
        }));
        clock.Advance(10s); // as after a long time connected: an automatic attempt is due
        for (int i = 0; i < 12; ++i)
            Tick(); // reconnect attempts, all failing
        EXPECT_TRUE(Logged(L"Unable to connect to VUR2URA interface"));
        EXPECT_EQ(view.GetText(ViewText::Caption).rfind(L"Cassivo - Disconnected", 0), 0u);

        std::string port = "com" + std::to_string(c.port);
        sim.Command("plug " + (folder.path / port).string());
        sim.Command("talk");
        ASSERT_TRUE(TickUntil([&] { return Idle(); }));
        EXPECT_TRUE(Logged(L"Connected to VUR2URA interface on COM" + std::to_wstring(c.port)));
        std::size_t interrupted = Sent(testing::kAccepted) - acknowledged;
        EXPECT_EQ(interrupted, c.acknowledged);
        EXPECT_EQ(sim.Count("D,END"), ended) << "a sale completed across the unplugging";

        Pay();
        EXPECT_EQ(Sent(testing::kAccepted), acknowledged + interrupted + 1);
    }
}

} // namespace
} // namespace cassivo
