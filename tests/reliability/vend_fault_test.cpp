// Faults of the reader around the end of a vend, in process: what a reader in the field may do
// that a well-behaved one never does. It approves a vend whose cancel reached it too late, never
// reports VEND, says a result line many times, takes an approval back, leaves RESULT by its own
// time-out, resets or turns its master off in RESULT, loses a status reply, or approves a vend
// nobody asked for. Whatever it does, the customer is charged ("D,END") only for the vend the photo
// booth was told of, after it was told, once; every approved vend ends once, on record with its
// own amount; and the next customer's payment goes through as if nothing had happened.
//
// Everything is checked from what passes on the wire, what reaches the photo booth window and the
// journal's rows.
#include "reliability/journalled_rig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::JournalledRig;

const std::string kApproval = "d,STATUS,RESULT,1,";
const char* const kFailed = "not delivered, vend ended as failed";
const char* const kGivenUp = "given up by the reader";

// The journal's rows, one text per payment in the order of their numbers: each event with its
// amount, "requested 250; approved 250; completed 250".
std::vector<std::string> Payments(JournalledRig& rig) {
    std::map<long long, std::string> payments;
    for (const JournalRow& row : rig.Rows()) {
        std::string& text = payments[row.payment];
        text += (text.empty() ? "" : "; ") + PaymentEventName(row.event) + " " + std::to_string(row.amount);
    }
    std::vector<std::string> texts;
    for (const auto& [number, text] : payments)
        texts.push_back(text);
    return texts;
}

// The journal's rows, each as the event it was made of, to the ledger, which holds them against the
// wire: every vend one payment with the vend's amount and product, an approved row for an approval,
// a completed row for "D,END", one end row for each approved vend. Once, when every vend has ended.
void LedgerReadsTheJournal(JournalledRig& rig) {
    for (const JournalRow& row : rig.Rows())
        rig.ledger.OnPaymentEvent(
            {row.event, row.amount, row.product, 0, static_cast<std::uint64_t>(row.payment)});
    rig.ledger.Finish();
}

// What a payment of amount should leave on record: its events, each with that amount.
std::string Payment(int amount, const std::vector<std::string>& events) {
    std::string text;
    for (const std::string& event : events)
        text += (text.empty() ? "" : "; ") + event + " " + std::to_string(amount);
    return text;
}

const std::vector<std::string> kSale = {"requested", "approved", "booth told", "completed"};

// The booth of the rig, and a second payment screen: "Large print" asks 4.00 for product 9, and
// its approval is acknowledged too. A customer after a fault pays that, so that a row of the
// earlier vend with the later price would show.
Settings LargePrintSettings() {
    Settings settings = testing::BoothSettings();
    CPhotoBoothAction large = testing::MakeAction(L"Large", ReaderState::CREDIT, L"Large print");
    large.amount = 400;
    large.product = 9;
    settings.fotivoActions.push_back(large);
    settings.fotivoActions.push_back(
        testing::MakeAction(L"Paid large", ReaderState::RESULT, L"Large print", testing::kAccepted));
    return settings;
}

// The next customer pays 4.00 for product 9 from the "Large print" screen: the request goes out
// once, the photo booth is told once, the sale is completed once, and nothing ends it as failed.
void NextCustomerPaysNormally(JournalledRig& rig) {
    std::size_t from = rig.adapter.sent.size();
    std::size_t accepted = rig.Acknowledgements();
    rig.Show(L"Large print");
    EXPECT_TRUE(rig.Pay());
    EXPECT_EQ(rig.adapter.Count("D,REQ,4.00,9", from), 1);
    EXPECT_EQ(rig.adapter.Count("D,END", from), 1);
    EXPECT_EQ(rig.adapter.Count("D,END,-1", from), 0);
    EXPECT_EQ(rig.Acknowledgements(), accepted + 1);
    std::vector<std::string> payments = Payments(rig);
    ASSERT_FALSE(payments.empty());
    EXPECT_EQ(payments.back(), Payment(400, kSale));
}

// The photo booth withdraws the payment the moment its vend request has gone out: it cancels
// (it shows "Stop", which the rig's CREDIT action cancels) or its window closes.
enum class Withdrawal { Cancel, WindowCloses };

// Arms the withdrawal for the next vend request of 2.50; the time it went out is kept in at.
void WithdrawAtTheVendRequest(JournalledRig& rig, Withdrawal how, std::chrono::milliseconds& at) {
    at = 0ms;
    rig.adapter.onCommand = [&rig, how, &at](const std::string& command) {
        rig.ledger.OnCommand(command);
        if (at != 0ms || command != "D,REQ,2.50,7")
            return;
        at = rig.clock.Now();
        rig.ledger.OnWithdrawn();
        if (how == Withdrawal::Cancel)
            rig.Show(L"Stop");
        else
            rig.CloseBooth();
    };
}

// The photo booth cancels its payment, or its window disappears, right after the vend request went
// out, and the reader approves the vend all the same: its approval had been decided when the
// cancel came. The approval belongs to the withdrawn vend: it is ended as failed ("D,END,-1",
// never "D,END"), the photo booth never hears "Payment accepted" for it, and the journal has the
// failed vend's rows. A sale a moment before (the earlier vend's outcome still fresh) changes
// nothing; nor does a reader that never reports VEND and says its result three times.
TEST(VendFaults, AnApprovalThatCrossesTheWithdrawalOfItsVendIsEndedAsFailed) {
    const struct {
        const char* name;
        bool saleBefore; // a sale completed just before the customer comes
        Withdrawal how;
        bool reportVend;
        int resultCopies;
    } cases[] = {
        {"cancelled, a sale just before", true, Withdrawal::Cancel, true, 1},
        {"cancelled, no sale before", false, Withdrawal::Cancel, true, 1},
        {"window closed, a sale just before", true, Withdrawal::WindowCloses, true, 1},
        {"window closed, no sale before", false, Withdrawal::WindowCloses, true, 1},
        {"cancelled, no VEND reported, the result said three times", true, Withdrawal::Cancel, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JournalledRig rig(AppendDurably, LargePrintSettings());
        ASSERT_TRUE(rig.ReachIdle());
        if (c.saleBefore) {
            ASSERT_TRUE(rig.Pay());
        }
        std::chrono::milliseconds saleEnded = rig.clock.Now();
        std::size_t from = rig.adapter.sent.size();
        std::size_t accepted = rig.Acknowledgements();
        mdbsim::AdapterOptions& reader = rig.adapter.model.Options();
        reader.approveDespiteCancel = true;
        reader.reportVend = c.reportVend;
        reader.resultCopies = c.resultCopies;
        std::chrono::milliseconds requestAt{0};
        WithdrawAtTheVendRequest(rig, c.how, requestAt);

        ASSERT_TRUE(rig.adapter.model.PresentCard(rig.clock.Now()));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.adapter.model.CrossedCancels() == 1; }))
            << "no cancel reached the reader during the vend";
        if (c.saleBefore) {
            EXPECT_TRUE(requestAt >= saleEnded && requestAt - saleEnded < 5s)
                << "the customer came later than meant";
        }
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Idle; }))
            << "the crossing approval was never ended";
        rig.Run(3s);

        if (c.how == Withdrawal::Cancel) {
            EXPECT_TRUE(rig.Logged(L"Action: 'Stop', CREDIT cancel transaction"));
        }
        EXPECT_EQ(rig.adapter.Count("D,END", from), 0) << "the customer was charged";
        EXPECT_GE(rig.adapter.Count("D,END,-1", from), 1);
        EXPECT_EQ(rig.Acknowledgements(), accepted);
        std::vector<std::string> expected;
        if (c.saleBefore)
            expected.push_back(Payment(250, kSale));
        expected.push_back(Payment(250, {"requested", "approved", kFailed}));
        EXPECT_EQ(Payments(rig), expected);
        EXPECT_EQ(rig.Today().approved, c.saleBefore ? 1 : 0);
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});

        reader = testing::ManualAdapter();
        rig.Show(L"Ready");
        rig.Run(1s);
        NextCustomerPaysNormally(rig);
        LedgerReadsTheJournal(rig);
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    }
}

// The reader leaves an approved vend before "D,END" on its own: its time-out runs out, it takes
// the approval back (RESULT,1, then RESULT,-1), it resets, or its cashless master goes off; before
// the photo booth was told, while the photo booth takes "Payment accepted" (slowly, the reader
// polled meanwhile), or after. Nobody is charged: "D,END" never goes out for it. Not yet told,
// the photo booth never hears "Payment accepted" for it and the vend ends as failed, or as a
// reset; once told, it ends as given up by the reader, and the photo booth is not told afterwards
// that the payment it accepted was cancelled. Either way it is no sale in the summary. The next
// customer's vend, at another price, is requested once and completed normally, and no row of the
// earlier vend carries its price.
TEST(VendFaults, AnApprovedVendTheReaderLeavesBeforeItsEndChargesNobody) {
    enum class Leaves { TimeOut, TakesTheApprovalBack, Resets, ResetsItsReportLost, MasterOff };
    enum class When { BeforeTheBoothIsTold, WhileTheBoothTakesIt, AfterTheBoothWasTold };
    using enum When;
    const struct {
        const char* name;
        Leaves how;
        When when;
        const char* end;
    } cases[] = {
        {"time-out, before the photo booth was told", Leaves::TimeOut, BeforeTheBoothIsTold, kFailed},
        {"time-out, while the photo booth takes the message", Leaves::TimeOut, WhileTheBoothTakesIt,
         kGivenUp},
        {"time-out, after", Leaves::TimeOut, AfterTheBoothWasTold, kGivenUp},
        {"approval taken back, before", Leaves::TakesTheApprovalBack, BeforeTheBoothIsTold, kFailed},
        {"approval taken back, after", Leaves::TakesTheApprovalBack, AfterTheBoothWasTold, kGivenUp},
        {"reset, before", Leaves::Resets, BeforeTheBoothIsTold, "reader reset"},
        {"reset, while the photo booth takes the message", Leaves::Resets, WhileTheBoothTakesIt, kGivenUp},
        {"reset, after", Leaves::Resets, AfterTheBoothWasTold, kGivenUp},
        {"reset whose RESET report is lost, after", Leaves::ResetsItsReportLost, AfterTheBoothWasTold,
         kGivenUp},
        {"master off, before", Leaves::MasterOff, BeforeTheBoothIsTold, "reader reset"},
        {"master off, after", Leaves::MasterOff, AfterTheBoothWasTold, kGivenUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JournalledRig rig(AppendDurably, LargePrintSettings());
        ASSERT_TRUE(rig.ReachIdle());
        std::size_t from = rig.adapter.sent.size();
        mdbsim::AdapterModel& reader = rig.adapter.model;
        bool left = false; // the reader has left while the photo booth took the message
        auto leave = [&] {
            switch (c.how) {
            case Leaves::TimeOut:
                reader.LeaveResult();
                break;
            case Leaves::TakesTheApprovalBack:
                reader.ReverseApproval();
                break;
            case Leaves::ResetsItsReportLost:
                reader.LoseReplies(1);
                [[fallthrough]];
            case Leaves::Resets:
                reader.Reset();
                break;
            case Leaves::MasterOff:
                reader.MasterOff();
                break;
            }
        };
        ASSERT_TRUE(reader.PresentCard(rig.clock.Now()));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Vend; }));
        switch (c.when) {
        case BeforeTheBoothIsTold: {
            // The tick is held until the reader has left: the photo booth cannot be told meanwhile.
            // The time-out is the reader's own here.
            rig.ticking = false;
            if (c.how == Leaves::TimeOut)
                reader.Options().resultTimeout = 3s;
            int approvals = rig.adapter.LinesRead(kApproval);
            reader.Approve();
            ASSERT_TRUE(rig.RunUntil([&] { return rig.adapter.LinesRead(kApproval) > approvals; }));
            if (c.how != Leaves::TimeOut)
                leave();
            break;
        }
        case WhileTheBoothTakesIt:
            rig.desktop.whileHandling = [&] {
                if (left)
                    return;
                left = true;
                leave();
                rig.RunReader(2s);
            };
            reader.Approve();
            ASSERT_TRUE(rig.RunUntil([&] { return rig.Acknowledgements() == 1; }));
            break;
        case AfterTheBoothWasTold:
            reader.Approve();
            ASSERT_TRUE(rig.RunUntil([&] { return rig.Acknowledgements() == 1; }));
            leave(); // before the session's next poll
            break;
        }
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Idle; }, 10s));
        rig.RunReader(2s);
        rig.ticking = true;
        rig.Run(3s);

        bool told = c.when != BeforeTheBoothIsTold;
        EXPECT_EQ(rig.adapter.Count("D,END", from), 0) << "the customer was charged";
        EXPECT_EQ(rig.Acknowledgements(), told ? 1u : 0u);
        if (told) {
            EXPECT_EQ(rig.Sent(testing::kCancelled), 0u) << "told of a cancel after the acceptance";
        }
        std::vector<std::string> events = {"requested", "approved"};
        if (told)
            events.push_back("booth told");
        events.push_back(c.end);
        EXPECT_EQ(Payments(rig), std::vector<std::string>{Payment(250, events)});
        EXPECT_EQ(rig.Today().approved, 0);
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});

        rig.desktop.whileHandling = nullptr;
        reader.Options().resultTimeout = 0ms;
        NextCustomerPaysNormally(rig);
        EXPECT_EQ(Payments(rig).size(), 2u);
        EXPECT_EQ(rig.Today().approved, 1);
        EXPECT_EQ(rig.Today().approvedSum, 400);
        LedgerReadsTheJournal(rig);
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    }
}

// A result line said many times over (in reply to one poll, and at every poll until the vend is
// ended) is one outcome: one approval, told once and completed with one "D,END"; one decline. A
// reader that loses every third status reply on the way gets the same sale.
TEST(VendFaults, AResultSaidManyTimesIsOneOutcome) {
    const struct {
        const char* name;
        bool approve;
        int resultCopies;
        int resultReports; // polls that report a decline
        int loseReplyEvery;
        std::vector<std::string> events;
    } cases[] = {
        {"approval said 40 times a poll", true, 40, 1, 0, kSale},
        {"decline said 40 times a poll", false, 40, 1, 0, {"requested", "declined"}},
        {"decline said at three polls", false, 1, 3, 0, {"requested", "declined"}},
        {"approval, every third status reply lost", true, 1, 1, 3, kSale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JournalledRig rig;
        ASSERT_TRUE(rig.ReachIdle());
        mdbsim::AdapterModel& reader = rig.adapter.model;
        reader.Options().resultCopies = c.resultCopies;
        reader.Options().resultReports = c.resultReports;
        reader.Options().loseReplyEvery = c.loseReplyEvery;
        ASSERT_TRUE(reader.PresentCard(rig.clock.Now()));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Vend; }));
        if (c.approve)
            reader.Approve();
        else
            reader.Decline();
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Idle; }));
        rig.Run(3s);

        EXPECT_GE(rig.adapter.LinesRead("d,STATUS,RESULT,"), c.resultCopies * c.resultReports);
        if (c.loseReplyEvery > 0) {
            EXPECT_GT(reader.RepliesLost(), 0);
        }
        EXPECT_EQ(rig.adapter.Count("D,END"), c.approve ? 1 : 0);
        EXPECT_EQ(rig.adapter.Count("D,END,-1"), 0);
        EXPECT_EQ(rig.Acknowledgements(), c.approve ? 1u : 0u);
        EXPECT_EQ(rig.Sent(testing::kCancelled), c.approve ? 0u : 1u);
        EXPECT_EQ(reader.Completed(), c.approve ? 1 : 0);
        EXPECT_EQ(Payments(rig), std::vector<std::string>{Payment(250, c.events)});
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
        reader.Options().loseReplyEvery = 0;
        EXPECT_TRUE(rig.Pay());
        LedgerReadsTheJournal(rig);
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    }
}

// The reader approves a vend nobody requested: while idle, or right after a completed sale, whose
// outcome is still fresh. It is ended as failed ("D,END,-1", never "D,END"), the photo booth is
// not told, no payment is put on record for it, and the event log says so once.
TEST(VendFaults, AnApprovalOfNoVendRequestedIsEndedAsFailed) {
    for (bool saleBefore : {false, true}) {
        SCOPED_TRACE(saleBefore ? "right after a sale" : "idle");
        JournalledRig rig;
        ASSERT_TRUE(rig.ReachIdle());
        if (saleBefore) {
            ASSERT_TRUE(rig.Pay());
        }
        std::size_t from = rig.adapter.sent.size();
        std::size_t payments = Payments(rig).size();
        rig.adapter.model.Options().resultCopies = 2;
        ASSERT_TRUE(rig.adapter.model.ApproveUnrequested(250, rig.clock.Now()));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Idle; }))
            << "the approval was never ended";
        rig.Run(3s);

        EXPECT_EQ(rig.adapter.Count("D,END", from), 0);
        EXPECT_GE(rig.adapter.Count("D,END,-1", from), 1);
        EXPECT_EQ(rig.Acknowledgements(), saleBefore ? 1u : 0u);
        EXPECT_EQ(Payments(rig).size(), payments);
        EXPECT_EQ(
            rig.TimesLogged(L"The reader approved a vend Cassivo did not request: it is ended as failed, "
                            L"the customer is not charged"),
            1);
        rig.adapter.model.Options().resultCopies = 1;
        EXPECT_TRUE(rig.Pay());
        LedgerReadsTheJournal(rig);
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    }
}

} // namespace
} // namespace cassivo
