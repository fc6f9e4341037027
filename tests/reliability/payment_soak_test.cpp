// The soak: thousands of payments through the session, the action engine and the tick, in process
// on a manual clock, a random mix with a fixed seed of approvals, declines, cancels by the photo
// booth, customers walking away and reader resets at every moment of a vend. The ledger checks
// every payment as it happens; at the end every approved sale must have been acknowledged once
// and completed, and every failed one reported. The payment journal is written throughout; its
// rows must agree with the ledger event by event. Payments, outcomes and memory are printed.
//
// 10,000 payments by default; CASSIVO_SOAK_PAYMENTS asks for another number (the long soak).
#include "journal/journal_file.h"
#include "journal/payment_journal.h"
#include "reliability/payment_rig.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace cassivo {
namespace {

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
    BoothNotAnswering // approved while the photo booth does not answer: ended as failed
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

        if (kind == Kind::CancelledByBooth)
            rig.Show(L"Stop");
        if (kind == Kind::WalkedAway)
            rig.Show(L"Browse");
        if (!rig.RunUntil([&] { return rig.adapter.model.PresentCard(rig.clock.NowMs()); }, 5000))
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
            if (!rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Vend; }))
                return "no vend";
            rig.Run(Between(0, 2000));
            if (kind == Kind::Approved)
                rig.adapter.model.Approve();
            else
                rig.adapter.model.Decline();
            failed = kind == Kind::Declined;
            sale = !failed;
            break;
        case Kind::CancelledByBooth:
            break;
        case Kind::WalkedAway:
            rig.Run(Between(500, 4000));
            rig.adapter.model.RemoveCard();
            break;
        case Kind::ResetWhileCard:
            rig.Run(Between(0, 900));
            break;
        case Kind::ResetWhileVend:
            if (!rig.RunUntil([&] {
                    return rig.session.GetReaderState() == ReaderState::VEND &&
                           rig.session.GetTransactionStatus() == TransactionPending;
                }))
                return "no vend";
            rig.Run(Between(0, 1000));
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
            failed = false;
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
        rig.Run(2000); // the outcome reaches the photo booth within the next tick
        rig.Show(L"Ready");
        rig.Run(Between(0, 3000));

        if (rig.adapter.model.Completed() != completed + (sale ? 1 : 0))
            return "sales completed: " + std::to_string(rig.adapter.model.Completed() - completed);
        if (rig.Sent(testing::kAccepted) != accepted + (sale || told ? 1 : 0))
            return "acknowledgements: " + std::to_string(rig.Sent(testing::kAccepted) - accepted);
        if (rig.Sent(testing::kCancelled) != cancelled + (failed ? 1 : 0))
            return "failure reports: " + std::to_string(rig.Sent(testing::kCancelled) - cancelled);
        return {};
    }

    // What the rig keeps for inspection goes, so that memory shows the program's own.
    void Forget() {
        rig.ledger.Fold();
        rig.desktop.sent.clear();
        rig.view.Forget();
        rig.adapter.sent.clear();
        rig.adapter.model.TakeEvents();
    }

    Kind Pick() {
        static const std::pair<Kind, int> weights[] = {
            {Kind::Approved, 45},          {Kind::Declined, 12},
            {Kind::CancelledByBooth, 10},  {Kind::WalkedAway, 10},
            {Kind::ResetWhileCard, 6},     {Kind::ResetWhileVend, 6},
            {Kind::ResetAfterApproval, 6}, {Kind::ResetAfterAcknowledgement, 5},
            {Kind::BoothNotAnswering, 4},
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
    std::printf("soak (%s): %d payments in %.1f s (%.1f simulated hours, %d ticks)\n",
                GetParam() ? "instant reaction" : "one-second cadence", payments, seconds,
                soak.rig.clock.NowMs() / 3600000.0, soak.rig.ticks);
    for (const auto& [kind, count] : outcomes)
        std::printf("  %-32s %d\n", KindName(kind), count);
    std::printf("  vends %d, approved %d, acknowledged %d, completed %d (adapter: %d), ended as failed %d, "
                "declined %d\n",
                totals.vends, totals.approved, totals.acknowledged, totals.ended,
                soak.rig.adapter.model.Completed(), totals.endedAsFailed, totals.declined);
    std::printf("  memory: RSS %ld kB at start, %ld kB at end; peak %ld kB at start, %ld kB at end\n",
                startRss, MemoryKb("VmRSS"), startPeak, MemoryKb("VmHWM"));

    EXPECT_TRUE(soak.journal.AwaitOnDisk(testing::kLongEnough));
    JournalTally journal = TallyJournal(soak.journalFolder);
    std::printf(
        "  journal: %d payments; requested %d, approved %d, booth told %d, completed %d, declined %d, "
        "reader reset %d, customer left %d, cancelled %d, lost %d, ended as failed %d\n",
        journal.payments, journal.events[PaymentEventKind::Requested],
        journal.events[PaymentEventKind::Approved], journal.events[PaymentEventKind::BoothTold],
        journal.events[PaymentEventKind::Completed], journal.events[PaymentEventKind::Declined],
        journal.events[PaymentEventKind::ReaderReset], journal.events[PaymentEventKind::CustomerLeft],
        journal.events[PaymentEventKind::Cancelled], journal.events[PaymentEventKind::LostWithAdapter],
        journal.events[PaymentEventKind::VendFailed]);

    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(soak.rig.ledger.breaches, std::vector<std::string>{});
    EXPECT_EQ(soak.rig.adapter.model.Completed(), outcomes[Kind::Approved]);
    EXPECT_EQ(totals.ended, outcomes[Kind::Approved]);

    // The journal agrees with the ledger event by event.
    EXPECT_EQ(journal.faults, std::vector<std::string>{});
    EXPECT_EQ(soak.journalNotices, std::vector<std::wstring>{});
    EXPECT_EQ(journal.payments, totals.vends);
    EXPECT_EQ(journal.events[PaymentEventKind::Requested], totals.vends);
    EXPECT_EQ(journal.events[PaymentEventKind::Approved], totals.approved);
    EXPECT_EQ(journal.events[PaymentEventKind::BoothTold], totals.acknowledged);
    EXPECT_EQ(journal.events[PaymentEventKind::Completed], totals.ended);
    EXPECT_EQ(journal.events[PaymentEventKind::Declined], totals.declined);
    EXPECT_EQ(journal.events[PaymentEventKind::Declined], outcomes[Kind::Declined]);
    EXPECT_EQ(journal.events[PaymentEventKind::Approved],
              outcomes[Kind::Approved] + outcomes[Kind::ResetAfterApproval] +
                  outcomes[Kind::ResetAfterAcknowledgement] + outcomes[Kind::BoothNotAnswering]);
    EXPECT_EQ(journal.events[PaymentEventKind::VendFailed], totals.endedAsFailed);
    EXPECT_EQ(journal.events[PaymentEventKind::VendFailed], outcomes[Kind::BoothNotAnswering]);
    EXPECT_EQ(journal.events[PaymentEventKind::ReaderReset],
              journal.payments - journal.events[PaymentEventKind::Completed] -
                  journal.events[PaymentEventKind::Declined] - journal.events[PaymentEventKind::VendFailed]);
}

INSTANTIATE_TEST_SUITE_P(Cadences, PaymentSoak, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "InstantReaction" : "OneSecondCadence";
                         });

} // namespace
} // namespace cassivo
