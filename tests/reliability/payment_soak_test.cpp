// The soak: thousands of payments through the session, the action engine and the tick, in process
// on a manual clock, a random mix with a fixed seed of approvals, declines, cancels by the photo
// booth, customers walking away and reader resets at every moment of a vend, and the reader's
// unkind ways: approvals that cross the photo booth's cancel or the closing of its window, result
// lines said many times, approvals taken back, results left by the reader's time-out before the
// photo booth is told or after, status replies lost, approvals of vends nobody requested. The
// ledger checks every payment as it happens, and the journal's rows of each payment against it;
// at the end every approved sale must have been acknowledged once and completed, and every failed
// one reported. Payments, outcomes and memory are printed.
//
// 10,000 payments by default; CASSIVO_SOAK_PAYMENTS asks for another number (the long soak).
#include "journal/journal_file.h"
#include "journal/journal_names.h"
#include "journal/payment_journal.h"
#include "reliability/payment_rig.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::PaymentRig;

// "VmRSS" or "VmHWM" (the peak) of this process, in kB.
long MemoryKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

int PaymentsToRun() {
    const char* text = std::getenv("CASSIVO_SOAK_PAYMENTS");
    int payments = text ? std::atoi(text) : 0;
    return payments > 0 ? payments : 10000;
}

enum class Kind {
    Approved,
    Declined,
    CancelledByBooth,
    WalkedAway,
    ResetWhileCard,
    ResetWhileVend,
    ResetAfterApproval,
    ResetAfterAcknowledgement,
    BoothNotAnswering,           // approved while the photo booth does not answer: ended as failed
    CancelCrossedByApproval,     // the photo booth cancels at the vend request, the reader approves
    WithdrawalCrossedByApproval, // the photo booth's window closes at the vend request, the reader approves
    ResultSaidManyTimes,         // approved, every result line said 2 to 40 times
    RepliesLost,                 // approved, every second to fourth status reply lost
    ApprovalTakenBack,           // RESULT,1 then RESULT,-1 before the photo booth is told
    ResultTimedOut,              // the reader leaves RESULT by its time-out before the photo booth is told
    GivenUpAfterAcknowledgement, // the reader leaves RESULT after the photo booth was told, before D,END
    ApprovalOfNoVend,            // the reader approves a vend nobody requested, while idle
};

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Approved:
        return "approved";
    case Kind::Declined:
        return "declined";
    case Kind::CancelledByBooth:
        return "cancelled by the photo booth";
    case Kind::WalkedAway:
        return "customer walked away";
    case Kind::ResetWhileCard:
        return "reader reset, card presented";
    case Kind::ResetWhileVend:
        return "reader reset, vend under way";
    case Kind::ResetAfterApproval:
        return "reader reset, approved";
    case Kind::ResetAfterAcknowledgement:
        return "reader reset, acknowledged";
    case Kind::BoothNotAnswering:
        return "photo booth not answering";
    case Kind::CancelCrossedByApproval:
        return "cancel crossed by the approval";
    case Kind::WithdrawalCrossedByApproval:
        return "window closed, crossed by the approval";
    case Kind::ResultSaidManyTimes:
        return "result said many times";
    case Kind::RepliesLost:
        return "status replies lost";
    case Kind::ApprovalTakenBack:
        return "approval taken back";
    case Kind::ResultTimedOut:
        return "result timed out, not told";
    case Kind::GivenUpAfterAcknowledgement:
        return "result timed out, told";
    case Kind::ApprovalOfNoVend:
        return "approval of no vend";
    }
    return "?";
}

// The journal's folder: in memory where the system has such a folder, since the soak is about
// the rows and not about the device (scripts/bench measures the cost of a row on disk).
std::filesystem::path SoakJournalFolder() {
    std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    return base / ("cassivo-soak-journal-" + std::to_string(getpid()));
}

// The journal's rows counted by event, and what is wrong with its payments: a payment that does
// not begin with one request, that has more than one approval or end, or numbers that skip.
struct JournalTally {
    std::map<PaymentEventKind, int> events;
    int payments = 0;
    std::vector<std::string> faults;
};

JournalTally TallyJournal(const std::filesystem::path& folder) {
    JournalTally tally;
    std::map<long long, std::vector<PaymentEventKind>> payments;
    for (const std::string& month : JournalMonths(folder)) {
        JournalFileContents contents;
        if (!ReadJournalFile(JournalFilePath(folder, month), contents) || contents.tail != JournalTail::None)
            tally.faults.push_back("file of " + month + " unreadable or torn");
        for (const JournalRow& row : contents.rows) {
            ++tally.events[row.event];
            payments[row.payment].push_back(row.event);
        }
    }
    tally.payments = static_cast<int>(payments.size());
    long long expected = 1;
    for (const auto& [number, events] : payments) {
        if (number != expected++)
            tally.faults.push_back("payment " + std::to_string(number) + " out of sequence");
        int requests = 0, approvals = 0, ends = 0;
        for (PaymentEventKind event : events) {
            requests += event == PaymentEventKind::Requested;
            approvals += event == PaymentEventKind::Approved;
            ends += event != PaymentEventKind::Requested && event != PaymentEventKind::Approved &&
                    event != PaymentEventKind::BoothTold;
        }
        if (events.front() != PaymentEventKind::Requested || requests != 1 || approvals > 1 || ends > 1)
            tally.faults.push_back("payment " + std::to_string(number) + " has " +
                                   std::to_string(events.size()) + " rows: " + std::to_string(requests) +
                                   " requests, " + std::to_string(approvals) + " approvals, " +
                                   std::to_string(ends) + " ends");
    }
    return tally;
}

class Soak {
public:
    Soak(unsigned seed, bool instantReaction) : rig(Cadence(instantReaction)), random(seed) {
        rig.controller.AttachJournal(journal);
        // A window event that the system delivers while the photo booth handles a message asks
        // for a tick then and there, now and again.
        rig.desktop.whileHandling = [this] {
            if (Between(0, 3) == 0)
                rig.controller.OnTimer(Tick::Early);
        };
        // As the main window's alert watch does after each regular tick, the failed vends the
        // action engine ended are taken.
        rig.afterRegularTick = [this] { rig.controller.TakeFailedVends(); };
        // What the photo booth does the moment a vend request goes out, once.
        rig.adapter.onCommand = [this](const std::string& command) {
            rig.ledger.OnCommand(command);
            if (atVendRequest && command.rfind("D,REQ,", 0) == 0 && command != "D,REQ,-1") {
                std::function<void()> act = std::move(atVendRequest);
                atVendRequest = nullptr;
                act();
            }
        };
    }
    ~Soak() {
        journal.Finish(); // nothing written into the folder once it is gone
        std::error_code ignored;
        std::filesystem::remove_all(journalFolder, ignored);
    }

    // One payment of the given kind; an empty text when it ended as that kind should.
    std::string Run(Kind kind) {
        std::size_t accepted = rig.Sent(testing::kAccepted), cancelled = rig.Sent(testing::kCancelled);
        int completed = rig.adapter.model.Completed();
        bool failed = true; // the photo booth is to hear of a failure
        bool sale = false;  // a sale is to be completed
        bool told = false;  // the photo booth is to be told of an approval that is not completed

        // Each payment begins with a well-behaved reader and a running tick, however the last ended.
        mdbsim::AdapterModel& reader = rig.adapter.model;
        reader.Options() = testing::ManualAdapter();
        atVendRequest = nullptr;
        rig.ticking = true;
        if (kind == Kind::ApprovalOfNoVend)
            return RunApprovalOfNoVend();
        if (kind == Kind::CancelledByBooth)
            rig.Show(L"Stop");
        if (kind == Kind::WalkedAway)
            rig.Show(L"Browse");
        if (kind == Kind::CancelCrossedByApproval || kind == Kind::WithdrawalCrossedByApproval) {
            reader.Options().approveDespiteCancel = true;
            atVendRequest = [this, kind] {
                rig.ledger.OnWithdrawn();
                if (kind == Kind::CancelCrossedByApproval)
                    rig.Show(L"Stop");
                else
                    rig.CloseBooth();
            };
        }
        if (kind == Kind::ResultSaidManyTimes)
            reader.Options().resultCopies = Between(2, 40);
        if (kind == Kind::RepliesLost)
            reader.Options().loseReplyEvery = Between(2, 4);
        if (!rig.RunUntil([&] { return rig.adapter.model.PresentCard(rig.clock.Now()); }, 5s))
            return "no customer session";
        if (!rig.RunUntil([&] { return rig.session.GetReaderState() == ReaderState::CREDIT; }))
            return "card not seen";

        switch (kind) {
        case Kind::BoothNotAnswering: {
            if (!rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Vend; }))
                return "no vend";
            rig.desktop.RefuseMessages(rig.booth, kErrorTimeout);
            int endedAsFailed = rig.adapter.Count("D,END,-1");
            rig.adapter.model.Approve();
            if (!rig.RunUntil([&] { return rig.adapter.Count("D,END,-1") > endedAsFailed; }))
                return "the vend not ended as failed";
            rig.desktop.RefuseMessages(rig.booth, 0); // it answers the failure's report
            break;
        }
        case Kind::Approved:
        case Kind::Declined:
        case Kind::ResultSaidManyTimes:
        case Kind::RepliesLost:
            if (!rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Vend; }))
                return "no vend";
            rig.Run(std::chrono::milliseconds{Between(0, 2000)});
            if (kind == Kind::Declined)
                reader.Decline();
            else
                reader.Approve();
            failed = kind == Kind::Declined;
            sale = !failed;
            break;
        case Kind::CancelCrossedByApproval:
        case Kind::WithdrawalCrossedByApproval: {
            int crossed = reader.CrossedCancels();
            if (!rig.RunUntil([&] { return reader.CrossedCancels() > crossed; }))
                return "no cancel reached the reader during the vend";
            if (!rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Idle; }))
                return "the crossing approval was never ended";
            if (kind == Kind::WithdrawalCrossedByApproval) {
                rig.Run(std::chrono::milliseconds{Between(0, 2000)});
                rig.Show(L"Ready"); // the photo booth application is started again
            }
            break;
        }
        case Kind::ApprovalTakenBack:
        case Kind::ResultTimedOut: {
            if (!rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Vend; }))
                return "no vend";
            // The tick comes only after the reader has left: the photo booth cannot be told.
            rig.ticking = false;
            // Longer than a poll interval, so that the session hears of the approval first.
            if (kind == Kind::ResultTimedOut)
                reader.Options().resultTimeout = std::chrono::milliseconds{Between(1500, 4000)};
            int approvals = rig.adapter.LinesRead("d,STATUS,RESULT,1,");
            reader.Approve();
            if (!rig.RunUntil([&] { return rig.adapter.LinesRead("d,STATUS,RESULT,1,") > approvals; }))
                return "no approval";
            if (kind == Kind::ApprovalTakenBack)
                reader.ReverseApproval();
            if (!rig.RunUntil([&] {
                    return rig.Adapter() == mdbsim::State::Idle &&
                           rig.session.GetReaderState() == ReaderState::IDLE;
                }))
                return "the reader never left";
            rig.Run(std::chrono::milliseconds{Between(0, 1000)});
            rig.ticking = true;
            break;
        }
        case Kind::GivenUpAfterAcknowledgement:
            if (!rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Vend; }))
                return "no vend";
            reader.Approve();
            if (!rig.RunUntil([&] { return rig.Sent(testing::kAccepted) > accepted; }))
                return "no acknowledgement";
            reader.LeaveResult(); // before the session's next poll, which would end the sale
            told = true;
            failed = false;
            break;
        case Kind::CancelledByBooth:
        case Kind::ApprovalOfNoVend: // run on its own above
            break;
        case Kind::WalkedAway:
            rig.Run(std::chrono::milliseconds{Between(500, 4000)});
            rig.adapter.model.RemoveCard();
            break;
        case Kind::ResetWhileCard:
            rig.Run(std::chrono::milliseconds{Between(0, 900)});
            break;
        case Kind::ResetWhileVend:
            if (!rig.RunUntil([&] {
                    return rig.session.GetReaderState() == ReaderState::VEND &&
                           rig.session.GetTransactionStatus() == TransactionPending;
                }))
                return "no vend";
            rig.Run(std::chrono::milliseconds{Between(0, 1000)});
            break;
        case Kind::ResetAfterApproval:
        case Kind::ResetAfterAcknowledgement: {
            if (!rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Vend; }))
                return "no vend";
            told = kind == Kind::ResetAfterAcknowledgement;
            rig.ticking = told;
            rig.adapter.model.Approve();
            if (!rig.RunUntil([&] {
                    return told ? rig.Sent(testing::kAccepted) > accepted
                                : rig.session.GetReaderState() == ReaderState::RESULT &&
                                      rig.session.GetTransactionStatus() == TransactionSucceeded;
                }))
                return "no approval";
            // Not yet told of the approval, the photo booth hears of the failure.
            failed = kind == Kind::ResetAfterApproval;
            break;
        }
        }
        if (kind >= Kind::ResetWhileCard && kind <= Kind::ResetAfterAcknowledgement) {
            // The next tick comes only after the session has seen the reset.
            rig.ticking = false;
            rig.adapter.model.Reset();
            if (!rig.RunUntil([&] { return rig.session.GetReaderState() == ReaderState::OFF; }))
                return "reset not seen";
            rig.ticking = true;
        }
        if (!rig.RunUntil([&] {
                return rig.Adapter() == mdbsim::State::Idle &&
                       rig.session.GetReaderState() == ReaderState::IDLE;
            }))
            return "reader not back to idle";
        rig.Run(2s); // the outcome reaches the photo booth within the next tick
        rig.Show(L"Ready");
        rig.Run(std::chrono::milliseconds{Between(0, 3000)});

        if (rig.adapter.model.Completed() != completed + (sale ? 1 : 0))
            return "sales completed: " + std::to_string(rig.adapter.model.Completed() - completed);
        if (rig.Sent(testing::kAccepted) != accepted + (sale || told ? 1 : 0))
            return "acknowledgements: " + std::to_string(rig.Sent(testing::kAccepted) - accepted);
        if (rig.Sent(testing::kCancelled) != cancelled + (failed ? 1 : 0))
            return "failure reports: " + std::to_string(rig.Sent(testing::kCancelled) - cancelled);
        return {};
    }

    // The approval of a vend nobody requested, while idle: it is ended as failed, and there is
    // neither a payment nor anything to tell the photo booth.
    std::string RunApprovalOfNoVend() {
        std::size_t accepted = rig.Sent(testing::kAccepted), cancelled = rig.Sent(testing::kCancelled);
        std::size_t from = rig.adapter.sent.size();
        if (!rig.RunUntil([&] { return rig.adapter.model.ApproveUnrequested(250, rig.clock.Now()); }, 5s))
            return "the reader was not idle";
        if (!rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Idle; }))
            return "the approval was never ended";
        rig.Run(std::chrono::milliseconds{Between(1000, 3000)});
        if (rig.adapter.Count("D,END,-1", from) == 0 || rig.adapter.Count("D,END", from) != 0)
            return "not ended as failed";
        if (rig.Sent(testing::kAccepted) != accepted || rig.Sent(testing::kCancelled) != cancelled)
            return "the photo booth was told of it";
        return {};
    }

    // The rows written since the last call, each as the event it was made of, to the ledger, which
    // holds them against what passed on the wire and reached the photo booth; then every vend but
    // the one in hand must have ended on record as the wire says.
    void LedgerReadsTheJournal() {
        EXPECT_TRUE(journal.AwaitOnDisk(testing::kLongEnough));
        for (const std::string& month : JournalMonths(journalFolder)) {
            std::ifstream file(JournalFilePath(journalFolder, month), std::ios::binary);
            std::size_t& offset = journalRead[month];
            file.seekg(static_cast<std::streamoff>(offset));
            std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            JournalFileContents contents = ScanJournal(bytes, [&](const JournalRow& row) {
                rig.ledger.OnPaymentEvent(
                    {row.event, row.amount, row.product, 0, static_cast<std::uint64_t>(row.payment)});
            });
            offset += contents.completeLength;
        }
        rig.ledger.Finish();
    }

    // What the rig keeps for inspection goes, so that memory shows the program's own.
    void Forget() {
        LedgerReadsTheJournal();
        rig.ledger.Fold();
        rig.desktop.sent.clear();
        rig.view.Forget();
        rig.adapter.sent.clear();
        rig.adapter.lines.clear();
        rig.adapter.model.TakeEvents();
    }

    Kind Pick() {
        static const std::pair<Kind, int> weights[] = {
            {Kind::Approved, 45},
            {Kind::Declined, 12},
            {Kind::CancelledByBooth, 10},
            {Kind::WalkedAway, 10},
            {Kind::ResetWhileCard, 6},
            {Kind::ResetWhileVend, 6},
            {Kind::ResetAfterApproval, 6},
            {Kind::ResetAfterAcknowledgement, 5},
            {Kind::BoothNotAnswering, 4},
            {Kind::CancelCrossedByApproval, 4},
            {Kind::WithdrawalCrossedByApproval, 2},
            {Kind::ResultSaidManyTimes, 4},
            {Kind::RepliesLost, 3},
            {Kind::ApprovalTakenBack, 2},
            {Kind::ResultTimedOut, 2},
            {Kind::GivenUpAfterAcknowledgement, 2},
            {Kind::ApprovalOfNoVend, 1},
        };
        int total = 0;
        for (const auto& w : weights)
            total += w.second;
        int pick = Between(0, total - 1);
        for (const auto& w : weights)
            if ((pick -= w.second) < 0)
                return w.first;
        return Kind::Approved;
    }

    PaymentRig rig;
    std::filesystem::path journalFolder = SoakJournalFolder();
    std::vector<std::wstring> journalNotices;
    PaymentJournal journal{journalFolder,
                           [this](const std::wstring& text) { journalNotices.push_back(text); }};
    std::map<std::string, std::size_t> journalRead; // how far each month's file was read
    std::function<void()> atVendRequest;

private:
    static Settings Cadence(bool instantReaction) {
        Settings settings = testing::BoothSettings();
        settings.instantReaction = instantReaction;
        return settings;
    }

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::mt19937 random;
};

// Both cadences: instant reaction (the default) and the one-second tick alone.
class PaymentSoak : public ::testing::TestWithParam<bool> {};

TEST_P(PaymentSoak, ThousandsOfPaymentsKeepEveryRule) {
    const int payments = PaymentsToRun();
    Soak soak(20240613, GetParam());
    ASSERT_TRUE(soak.rig.ReachIdle());
    long startRss = MemoryKb("VmRSS"), startPeak = MemoryKb("VmHWM");
    auto started = std::chrono::steady_clock::now();

    std::map<Kind, int> outcomes;
    std::vector<std::string> problems;
    for (int i = 0; i < payments; ++i) {
        Kind kind = soak.Pick();
        ++outcomes[kind];
        std::string problem = soak.Run(kind);
        if (!problem.empty())
            problems.push_back("payment " + std::to_string(i) + " (" + KindName(kind) + "): " + problem);
        if (!soak.rig.ledger.breaches.empty() || problems.size() > 10)
            break;
        soak.Forget();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    testing::PaymentLedger::Totals totals = soak.rig.ledger.Tally();
    const mdbsim::AdapterModel& reader = soak.rig.adapter.model;
    std::printf("soak (%s): %d payments in %.1f s (%.1f simulated hours, %d ticks)\n",
                GetParam() ? "instant reaction" : "one-second cadence", payments, seconds,
                std::chrono::duration<double, std::chrono::hours::period>(soak.rig.clock.Now()).count(),
                soak.rig.ticks);
    for (const auto& [kind, count] : outcomes)
        std::printf("  %-40s %d\n", KindName(kind), count);
    std::printf("  vends %d, approved %d, acknowledged %d, completed %d (adapter: %d), ended as failed %d, "
                "declined %d, withdrawn %d\n",
                totals.vends, totals.approved, totals.acknowledged, totals.ended, reader.Completed(),
                totals.endedAsFailed, totals.declined, totals.withdrawn);
    std::printf(
        "  reader: %d approvals crossed a cancel, %d taken back, %d results timed out, %d status replies "
        "lost\n",
        reader.CrossedCancels(), reader.ReversedApprovals(), reader.ResultsTimedOut(), reader.RepliesLost());
    std::printf("  memory: RSS %ld kB at start, %ld kB at end; peak %ld kB at start, %ld kB at end\n",
                startRss, MemoryKb("VmRSS"), startPeak, MemoryKb("VmHWM"));

    EXPECT_TRUE(soak.journal.AwaitOnDisk(testing::kLongEnough));
    JournalTally journal = TallyJournal(soak.journalFolder);
    std::map<PaymentEventKind, int>& rows = journal.events;
    std::printf(
        "  journal: %d payments; requested %d, approved %d, booth told %d, completed %d, declined %d, "
        "reader reset %d, customer left %d, cancelled %d, lost %d, ended as failed %d, given up by the "
        "reader %d\n",
        journal.payments, rows[PaymentEventKind::Requested], rows[PaymentEventKind::Approved],
        rows[PaymentEventKind::BoothTold], rows[PaymentEventKind::Completed],
        rows[PaymentEventKind::Declined], rows[PaymentEventKind::ReaderReset],
        rows[PaymentEventKind::CustomerLeft], rows[PaymentEventKind::Cancelled],
        rows[PaymentEventKind::LostWithAdapter], rows[PaymentEventKind::VendFailed],
        rows[PaymentEventKind::ReaderGaveUp]);

    auto count = [&](std::initializer_list<Kind> kinds) {
        int n = 0;
        for (Kind kind : kinds)
            n += outcomes[kind];
        return n;
    };
    const int sales = count({Kind::Approved, Kind::ResultSaidManyTimes, Kind::RepliesLost});
    const int crossed = count({Kind::CancelCrossedByApproval, Kind::WithdrawalCrossedByApproval});
    const int failedUntold =
        count({Kind::BoothNotAnswering, Kind::CancelCrossedByApproval, Kind::WithdrawalCrossedByApproval,
               Kind::ApprovalTakenBack, Kind::ResultTimedOut});
    const int givenUp = count({Kind::ResetAfterAcknowledgement, Kind::GivenUpAfterAcknowledgement});

    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(soak.rig.ledger.breaches, std::vector<std::string>{});
    EXPECT_EQ(reader.Completed(), sales);
    EXPECT_EQ(totals.ended, sales);
    EXPECT_EQ(reader.CrossedCancels(), crossed);
    EXPECT_EQ(totals.withdrawn, crossed);
    EXPECT_EQ(totals.endedAsFailed, count({Kind::BoothNotAnswering}) + crossed);

    // The journal agrees with the ledger event by event.
    EXPECT_EQ(journal.faults, std::vector<std::string>{});
    EXPECT_EQ(soak.journalNotices, std::vector<std::wstring>{});
    EXPECT_EQ(journal.payments, totals.vends);
    EXPECT_EQ(rows[PaymentEventKind::Requested], totals.vends);
    EXPECT_EQ(rows[PaymentEventKind::Approved], totals.approved);
    EXPECT_EQ(rows[PaymentEventKind::BoothTold], totals.acknowledged);
    EXPECT_EQ(rows[PaymentEventKind::Completed], totals.ended);
    EXPECT_EQ(rows[PaymentEventKind::Declined], totals.declined);
    EXPECT_EQ(rows[PaymentEventKind::Declined], outcomes[Kind::Declined]);
    EXPECT_EQ(rows[PaymentEventKind::Approved],
              sales + failedUntold + givenUp + outcomes[Kind::ResetAfterApproval]);
    EXPECT_EQ(rows[PaymentEventKind::VendFailed], failedUntold);
    EXPECT_EQ(rows[PaymentEventKind::ReaderGaveUp], givenUp);
    EXPECT_EQ(rows[PaymentEventKind::ReaderReset],
              journal.payments - rows[PaymentEventKind::Completed] - rows[PaymentEventKind::Declined] -
                  rows[PaymentEventKind::VendFailed] - rows[PaymentEventKind::ReaderGaveUp] -
                  rows[PaymentEventKind::Cancelled] - rows[PaymentEventKind::CustomerLeft]);
}

INSTANTIATE_TEST_SUITE_P(Cadences, PaymentSoak, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "InstantReaction" : "OneSecondCadence";
                         });

} // namespace
} // namespace cassivo
