// Whole payments through the real parts: the reader session on a pty against mdb-sim, the
// controller ticked by the test, and a fake desktop whose window stands for the photo booth
// application in authorization first mode.
#include "controller/payment_controller.h"
#include "journal/journal_file.h"
#include "link/reader_session.h"
#include "support/booth_actions.h"
#include "support/fake_desktop.h"
#include "support/mdb_sim_process.h"
#include "support/pty_port.h"
#include "support/recording_view.h"
#include "support/temp_folder.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::ComFolder;
using testing::FakeDesktop;
using testing::MdbSimProcess;
using testing::PaymentBoothActions;
using testing::RecordingView;
using testing::TempFolder;

// "payment event" for every row of the journal files in folder, oldest first.
std::vector<std::string> JournalRows(const std::filesystem::path& folder) {
    std::vector<std::string> rows;
    for (const std::string& month : JournalMonths(folder)) {
        JournalFileContents contents;
        EXPECT_TRUE(ReadJournalFile(JournalFilePath(folder, month), contents));
        for (const JournalRow& row : contents.rows)
            rows.push_back(std::to_string(row.payment) + " " + PaymentEventName(row.event));
    }
    return rows;
}

// The photo booth's window, which looks at the journal when a command reaches it.
struct JournalWatchingDesktop : FakeDesktop {
    CopyDataOutcome SendCopyData(WindowHandle target, std::uintptr_t dwData, const void* data,
                                 std::uint32_t byteCount) override {
        rowsWhenSent.push_back(JournalRows(journalFolder));
        return FakeDesktop::SendCopyData(target, dwData, data, byteCount);
    }
    std::filesystem::path journalFolder;
    std::vector<std::vector<std::string>> rowsWhenSent;
};

class PaymentOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        settings.autoConnect = true;
        settings.minComPort = 1;
        settings.maxComPort = 2;
        settings.alwaysIdle = false;

        PaymentBoothActions booth;
        booth.failed.name = L"Declined";
        settings.fotivoActions = booth.List();
        desktop.journalFolder = journalFolder.path;
        controller.AttachJournal(journal);
    }

    // The journal's rows once what was recorded so far is written.
    std::vector<std::string> Rows() {
        EXPECT_TRUE(journal.AwaitOnDisk(testing::kLongEnough));
        return JournalRows(journalFolder.path);
    }

    // Ticks until the condition holds after a tick; a tick every 200 ms.
    bool TickUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s) {
        constexpr std::chrono::milliseconds kTickEvery = 200ms;
        for (std::chrono::milliseconds waited{0}; waited < timeout; waited += kTickEvery) {
            controller.OnTimer();
            if (condition())
                return true;
            std::this_thread::sleep_for(kTickEvery);
        }
        return false;
    }
    bool Logged(const std::wstring& text) const {
        std::vector<std::wstring> lines = view.LogTexts();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    std::vector<std::wstring> Sent() const {
        std::vector<std::wstring> sent;
        for (const FakeDesktop::SentMessage& message : desktop.sent)
            sent.push_back(message.Text());
        return sent;
    }

    // Connected by the first tick, the reader enabled by the INIT action and waiting in IDLE.
    void ReachIdle() {
        ASSERT_TRUE(TickUntil([&] { return session.IsConnected(); }, 1s));
        EXPECT_TRUE(Logged(L"Connected to VUR2URA interface on COM1"));
        ASSERT_TRUE(TickUntil([&] { return session.GetReaderState() == ReaderState::IDLE; }));
        EXPECT_TRUE(Logged(L"Action: 'Enable', INIT, enable reader"));
        EXPECT_EQ(view.GetText(ViewText::BoothStatus), L"Screen - Ready");
    }

    ComFolder folder;
    std::vector<std::string> simArguments;
    Settings settings;
    JournalWatchingDesktop desktop;
    WindowHandle booth = desktop.AddWindow(L"Orvane Systems Photobooth - Ready");
    RecordingView view;
    CVUR2URA session;
    PaymentController controller{session, settings, desktop, SystemClock(), view};
    TempFolder journalFolder;
    PaymentJournal journal{journalFolder.path,
                           [this](const std::wstring& text) { controller.Log().AddLogLine(text); }};
};

TEST_F(PaymentOverPty, AnApprovedPaymentIsAcknowledgedAndEnded) {
    MdbSimProcess sim(folder.path / "com1", {"--result-delay", "800"});
    ReachIdle();

    sim.Command("tap");
    ASSERT_TRUE(TickUntil([&] { return sim.Count("D,REQ,2.50,7") > 0; }));
    EXPECT_TRUE(Logged(L"Action: 'Charge', CREDIT set amount to 250"));
    ASSERT_TRUE(TickUntil([&] { return !desktop.sent.empty(); }));
    EXPECT_EQ(desktop.sent[0].target, booth);
    EXPECT_TRUE(Logged(L"Action: 'Paid', RESULT, cmd: Payment accepted"));
    ASSERT_TRUE(
        TickUntil([&] { return sim.Count("D,END") == 1 && session.GetReaderState() == ReaderState::IDLE; }));
    TickUntil([] { return false; }, 1s);
    EXPECT_EQ(Sent(), std::vector<std::wstring>{L"Payment accepted"});
    EXPECT_EQ(session.GetTransactionStatus(), TransactionComplete);
    // The approval was on disk before the photo booth heard of it, the acknowledgement before
    // "D,END" completed the sale.
    ASSERT_EQ(desktop.rowsWhenSent.size(), 1u);
    EXPECT_EQ(desktop.rowsWhenSent[0], (std::vector<std::string>{"1 requested", "1 approved"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 requested", "1 approved", "1 booth told", "1 completed"}));
}

TEST_F(PaymentOverPty, ADeclinedPaymentReachesTheFailureTrigger) {
    MdbSimProcess sim(folder.path / "com1", {"--result-delay", "800", "--decline-every", "1"});
    ReachIdle();

    sim.Command("tap");
    ASSERT_TRUE(TickUntil([&] { return sim.Count("D,REQ,2.50,7") > 0; }));
    ASSERT_TRUE(TickUntil([&] { return !desktop.sent.empty(); }));
    EXPECT_TRUE(Logged(L"Action: 'Declined', IDLE transaction failed, cmd: Payment cancelled"));
    EXPECT_EQ(session.GetTransactionStatus(), TransactionNone);
    TickUntil([] { return false; }, 1s);
    EXPECT_EQ(Sent(), std::vector<std::wstring>{L"Payment cancelled"});
    EXPECT_EQ(sim.Count("D,END"), 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 requested", "1 declined"}));
}

TEST_F(PaymentOverPty, TheApprovalReachesTheJournalOnTheSessionsNoticeBeforeTheNextTick) {
    // Shared with the notice: the reader thread may still call it as the test ends and the adapter
    // goes away.
    auto notices = std::make_shared<std::atomic<int>>(0);
    session.SetChangeNotice([notices] { ++*notices; });
    MdbSimProcess sim(folder.path / "com1", {"--result-delay", "800"});
    ReachIdle();

    sim.Command("tap");
    ASSERT_TRUE(TickUntil([&] { return sim.Count("D,REQ,2.50,7") > 0; }));
    int before = *notices;
    // No tick from here on: the window hears of the approval through the notice alone.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (*notices == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(notices->load(), before);
    EXPECT_EQ(session.GetTransactionStatus(), TransactionSucceeded);
    controller.OnReaderChange(); // what the window does with the notice
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 requested", "1 approved"}));
    EXPECT_TRUE(desktop.sent.empty());
}

TEST_F(PaymentOverPty, APaymentOpenWhenTheAdapterIsUnpluggedIsLostWithIt) {
    MdbSimProcess sim(folder.path / "com1", {"--result-delay", "5000"});
    ReachIdle();

    sim.Command("tap");
    ASSERT_TRUE(TickUntil([&] { return sim.Count("D,REQ,2.50,7") > 0; }));
    sim.Command("unplug");
    ASSERT_TRUE(TickUntil([&] { return !session.IsConnected(); }));
    controller.OnTimer();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 requested", "1 lost with the adapter"}));
    EXPECT_TRUE(Sent().empty());
}

} // namespace
} // namespace cassivo
