// The reader protocol's decisions, line by line: what it sends, the reader's state, the
// transaction status and the request, with the time moved by hand.
#include "link/reader_protocol.h"
#include "link/reader_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace cassivo {
namespace {

struct Step {
    std::uint64_t advanceMs;
    std::wstring line;
    std::vector<std::wstring> sent;
    ReaderState state;
    TransactionStatus status;
    int amount;
};

class SessionLines : public ::testing::Test {
protected:
    void Play(const std::vector<Step>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            now += step.advanceMs;
            EXPECT_EQ(protocol.OnLine(step.line, now), step.sent) << "step " << i << ": " << step.line;
            EXPECT_EQ(protocol.State(), step.state) << "step " << i;
            EXPECT_EQ(protocol.Status(), step.status) << "step " << i;
            EXPECT_EQ(protocol.RequestAmount(), step.amount) << "step " << i;
        }
    }

    std::uint64_t now = 100000;
    ReaderProtocol protocol;
};

TEST_F(SessionLines, AuthorizationFirstPaidVend) {
    protocol.SetRequest(250, 7);
    EXPECT_TRUE(protocol.ReaderEnabled());
    Play({
        {0, L"d,STATUS,INIT,0,#,1,1978,1,2,30,0", {L"D,READER,1"}, ReaderState::INIT, TransactionNone, 250},
        {1000, L"d,STATUS,IDLE,#,1,1978,1,2,30,0", {}, ReaderState::IDLE, TransactionNone, 250},
        {1000,
         L"d,STATUS,CREDIT,4.00,-1,#,1,1978,1,2,30,0",
         {L"D,REQ,2.50,7"},
         ReaderState::CREDIT,
         TransactionNone,
         250},
        {1000, L"d,STATUS,CREDIT,4.00,-1", {L"D,REQ,2.50,7"}, ReaderState::CREDIT, TransactionNone, 250},
        {1000, L"d,STATUS,VEND", {}, ReaderState::VEND, TransactionPending, 250},
        {1000, L"d,STATUS,RESULT,1,2.50", {}, ReaderState::RESULT, TransactionSucceeded, 0},
        {500, L"d,STATUS,RESULT,1,2.50", {}, ReaderState::RESULT, TransactionSucceeded, 0},
    });
    protocol.SetStatus(TransactionComplete);
    Play({
        {500, L"d,STATUS,RESULT,1,2.50", {L"D,END"}, ReaderState::RESULT, TransactionComplete, 0},
        {500, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionComplete, 0},
        // Five seconds after the last change of state the outcome is forgotten.
        {5001, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionNone, 0},
    });
}

TEST_F(SessionLines, SelectionFirstRequestsFromIdleAfterOneSecond) {
    protocol.SetRequest(150, 3);
    Play({
        {0, L"d,STATUS,INIT,1,#,3,1978,1,2,30,0", {L"D,READER,1"}, ReaderState::INIT, TransactionNone, 150},
        {100, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionNone, 150},
        {1000, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionNone, 150},
        {1, L"d,STATUS,IDLE,", {L"D,REQ,1.50,3"}, ReaderState::IDLE, TransactionNone, 150},
        {1000, L"d,STATUS,IDLE,", {L"D,REQ,1.50,3"}, ReaderState::IDLE, TransactionNone, 150},
        // Never from CREDIT while the reader runs selection first.
        {0, L"d,STATUS,CREDIT,", {}, ReaderState::CREDIT, TransactionNone, 150},
        {0, L"d,STATUS,VEND", {}, ReaderState::VEND, TransactionPending, 150},
    });
}

TEST_F(SessionLines, SelectionFirstNeedsFeatureLevelThree) {
    protocol.SetRequest(150, 3);
    Play({
        {0, L"d,STATUS,INIT,1,#,2", {L"D,READER,1"}, ReaderState::INIT, TransactionNone, 150},
        {0, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionNone, 150},
        {5000, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionNone, 150},
        {0, L"d,STATUS,CREDIT,", {}, ReaderState::CREDIT, TransactionNone, 150},
    });
}

TEST_F(SessionLines, ApprovalWithoutVendLineStillSucceeds) {
    protocol.SetRequest(150, 3);
    Play({
        {0, L"d,STATUS,CREDIT,", {L"D,REQ,150.0,3"}, ReaderState::CREDIT, TransactionNone, 150},
        {1000, L"d,STATUS,RESULT,1,1.50", {}, ReaderState::RESULT, TransactionSucceeded, 0},
    });
    // The previous payment's outcome still on record: a fast approval of the next one is not
    // taken for the completed vend.
    protocol.SetStatus(TransactionComplete);
    protocol.SetRequest(150, 3);
    Play({
        {500, L"d,STATUS,RESULT,1,1.50", {}, ReaderState::RESULT, TransactionSucceeded, 0},
    });
    protocol.SetStatus(TransactionComplete);
    Play({{500, L"d,STATUS,RESULT,1,1.50", {L"D,END"}, ReaderState::RESULT, TransactionComplete, 0}});
    // Without a request an approval is not ours.
    protocol.SetStatus(TransactionNone);
    Play({{500, L"d,STATUS,RESULT,1,1.50", {}, ReaderState::RESULT, TransactionNone, 0}});
}

TEST_F(SessionLines, CustomerLeavesAndDeclines) {
    protocol.SetRequest(250, 7);
    Play({
        {0, L"d,STATUS,CREDIT,#,1,1,1,2,5,0", {L"D,REQ,2.50,7"}, ReaderState::CREDIT, TransactionNone, 250},
        // The card went away without a vend.
        {0, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionFailed, 0},
    });
    protocol.SetStatus(TransactionNone);
    protocol.SetRequest(250, 7);
    Play({
        {0, L"d,STATUS,CREDIT,", {L"D,REQ,2.50,7"}, ReaderState::CREDIT, TransactionNone, 250},
        {0, L"d,STATUS,VEND", {}, ReaderState::VEND, TransactionPending, 250},
        {0, L"d,STATUS,RESULT,-1,#,1", {}, ReaderState::RESULT, TransactionFailed, 0},
        // A second decline half a second later: nothing is requested any more.
        {500, L"d,STATUS,RESULT,-1,#,1", {}, ReaderState::RESULT, TransactionNone, 0},
    });
    EXPECT_EQ(protocol.ProductNumber(), 0);
}

TEST_F(SessionLines, CancelAndDisable) {
    protocol.SetReaderEnabled(true);
    protocol.SetRequest(-1, 0);
    Play({
        {0, L"d,STATUS,CREDIT,", {L"D,REQ,-1"}, ReaderState::CREDIT, TransactionNone, -1},
        {0, L"d,STATUS,VEND", {L"D,REQ,-1"}, ReaderState::VEND, TransactionNone, -1},
        {0, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionNone, 0},
        {0, L"d,STATUS,VEND", {L"D,REQ,-1"}, ReaderState::VEND, TransactionNone, 0},
    });
    protocol.SetReaderEnabled(false);
    Play({
        {0, L"d,STATUS,IDLE,", {L"D,READER,0"}, ReaderState::IDLE, TransactionNone, 0},
        {1000, L"d,STATUS,IDLE,", {L"D,READER,0"}, ReaderState::IDLE, TransactionNone, 0},
        {0, L"d,STATUS,INIT,0", {}, ReaderState::INIT, TransactionNone, 0},
    });
}

TEST_F(SessionLines, MasterOffErrorsAndReset) {
    Play({
        {0, L"d,STATUS,IDLE,", {L"D,READER,0"}, ReaderState::IDLE, TransactionNone, 0},
        {0, L"D,ERR,\"cashless master is off\"", {L"D,2"}, ReaderState::OFF, TransactionNone, 0},
        {0, L"D,ERR,\"-1\"", {}, ReaderState::OFF, TransactionNone, 0},
        {0, L"garbage \x01\xff", {}, ReaderState::OFF, TransactionNone, 0},
        {0, L"d,STATUS,INIT,0", {}, ReaderState::INIT, TransactionNone, 0},
        {0, L"d,STATUS,RESET,", {}, ReaderState::OFF, TransactionNone, 0},
    });
}

TEST_F(SessionLines, StaleOutcomesAreForgotten) {
    protocol.SetRequest(100, 1);
    Play({
        {0, L"d,STATUS,VEND", {}, ReaderState::VEND, TransactionPending, 100},
        // A pending vend survives a long IDLE; other outcomes do not.
        {6000, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionPending, 100},
    });
    protocol.SetStatus(TransactionFailed);
    Play({
        {0, L"d,STATUS,INIT,0", {L"D,READER,1"}, ReaderState::INIT, TransactionFailed, 0},
        {5000, L"d,STATUS,INIT,0", {L"D,READER,1"}, ReaderState::INIT, TransactionFailed, 0},
        {1, L"d,STATUS,INIT,0", {L"D,READER,1"}, ReaderState::INIT, TransactionNone, 0},
    });
}

TEST_F(SessionLines, ResultMovesTheNextPoll) {
    EXPECT_EQ(protocol.OnTime(now), std::vector<std::wstring>{L"D,STATUS"});
    EXPECT_EQ(protocol.NextPollTime(), now + 1000);
    protocol.OnLine(L"d,STATUS,RESULT,1,", now);
    EXPECT_EQ(protocol.NextPollTime(), now + 500);
    protocol.OnLine(L"d,STATUS,IDLE,", now + 100);
    EXPECT_EQ(protocol.NextPollTime(), now + 500);
    EXPECT_EQ(protocol.OnTime(now + 499), std::vector<std::wstring>{});
    EXPECT_EQ(protocol.OnTime(now + 500), std::vector<std::wstring>{L"D,STATUS"});
}

TEST_F(SessionLines, WithInstantReactionANewPaymentOrCancelMakesThePollDueAtOnce) {
    struct Case {
        bool instant;
        int amount;
        int product;
        bool pollAtOnce;
    } cases[] = {
        {true, 150, 3, true},   // a new payment
        {true, -1, 0, true},    // a cancel
        {true, 250, 7, false},  // the request that stands already: set again on every tick
        {true, 0, 0, false},    // withdrawn: nothing to carry
        {false, 150, 3, false}, // the one-second cadence
        {false, -1, 0, false},
    };
    for (const Case& c : cases) {
        ReaderProtocol fresh;
        fresh.Begin(now);
        fresh.OnTime(now); // the first poll; the next is due in a second
        fresh.SetRequest(250, 7);
        fresh.SetInstantReaction(c.instant);
        EXPECT_EQ(fresh.SetRequest(c.amount, c.product), c.pollAtOnce) << c.instant << " " << c.amount;
        EXPECT_EQ(fresh.OnTime(now + 1),
                  c.pollAtOnce ? std::vector<std::wstring>{L"D,STATUS"} : std::vector<std::wstring>{})
            << c.instant << " " << c.amount;
    }
}

TEST_F(SessionLines, Configuration) {
    protocol.OnLine(L"d,STATUS,IDLE,#,3,1,1,2,5,0", now);
    protocol.OnLine(L"d,STATUS,IDLE,#,2,1978", now);
    adapter::ReaderConfiguration c = protocol.Configuration();
    EXPECT_EQ(c.featureLevel, 2);
    EXPECT_EQ(c.currencyCode, 1978);
    EXPECT_EQ(c.decimalPlaces, 2);
}

TEST_F(SessionLines, AnAdapterSilentForTenPollIntervalsIsGivenUpButAnyLineIsAnAnswer) {
    protocol.Begin(now);
    EXPECT_FALSE(protocol.AdapterSilent(now + 9999));
    EXPECT_TRUE(protocol.AdapterSilent(now + 10000));
    protocol.OnLine(L"D,ERR,\"busy\"", now + 9000); // an error line is an answer too
    EXPECT_FALSE(protocol.AdapterSilent(now + 18999));
    EXPECT_TRUE(protocol.AdapterSilent(now + 19000));
}

TEST_F(SessionLines, AVendRequestThatCannotBeFormedIsNoticedOncePerVend) {
    const std::wstring notice =
        L"Vend request of 250 for product 7 not sent: the reader reports 12 decimal places";
    protocol.SetRequest(250, 7);
    protocol.OnLine(L"d,STATUS,IDLE,#,3,1978,1,12,30,8", now);
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_EQ(protocol.OnLine(L"d,STATUS,CREDIT,4.00,-1", now + 1000 * poll),
                  std::vector<std::wstring>{});
    EXPECT_EQ(protocol.TakeNotices(), std::vector<std::wstring>{notice});
    protocol.SetRequest(250, 7); // the action asks again on the next tick: the same vend
    protocol.OnLine(L"d,STATUS,CREDIT,4.00,-1", now + 4000);
    EXPECT_EQ(protocol.TakeNotices(), std::vector<std::wstring>{});
    protocol.SetStatus(TransactionFailed); // the customer left; the next customer's vend
    protocol.SetRequest(250, 7);
    protocol.OnLine(L"d,STATUS,CREDIT,4.00,-1", now + 5000);
    EXPECT_EQ(protocol.TakeNotices(), std::vector<std::wstring>{notice});
}

TEST(SessionPaymentEvents, EachTurnOfAPaymentIsReportedWithItsAmountAndProduct) {
    using Kind = PaymentEventKind;
    struct Case {
        const char* name;
        int amount;
        std::vector<std::wstring> lines;
        std::vector<Kind> events;
    } cases[] = {
        {"paid",
         250,
         {L"d,STATUS,INIT,0,#,1,1978,1,2,30,0", L"d,STATUS,CREDIT,", L"d,STATUS,CREDIT,", L"d,STATUS,VEND",
          L"d,STATUS,RESULT,1,2.50", L"d,STATUS,RESULT,1,2.50"},
         {Kind::Requested, Kind::Requested, Kind::Approved}},
        {"declined",
         250,
         {L"d,STATUS,CREDIT,", L"d,STATUS,VEND", L"d,STATUS,RESULT,-1", L"d,STATUS,RESULT,-1"},
         {Kind::Requested, Kind::Declined}},
        {"customer left",
         250,
         {L"d,STATUS,CREDIT,", L"d,STATUS,IDLE,"},
         {Kind::Requested, Kind::CustomerLeft}},
        {"reader reset",
         250,
         {L"d,STATUS,CREDIT,", L"d,STATUS,VEND", L"d,STATUS,RESET,"},
         {Kind::Requested, Kind::ReaderReset}},
        {"reset after the approval",
         250,
         {L"d,STATUS,CREDIT,", L"d,STATUS,VEND", L"d,STATUS,RESULT,1,2.50", L"d,STATUS,RESET,"},
         {Kind::Requested, Kind::Approved, Kind::ReaderReset}},
        {"master off",
         250,
         {L"d,STATUS,CREDIT,", L"D,ERR,\"cashless master is off\""},
         {Kind::Requested, Kind::ReaderReset}},
        {"cancelled", -1, {L"d,STATUS,CREDIT,", L"d,STATUS,IDLE,"}, {Kind::Cancelled, Kind::CustomerLeft}},
        {"nothing asked", 0, {L"d,STATUS,IDLE,", L"d,STATUS,CREDIT,", L"d,STATUS,RESULT,1"}, {}},
    };
    for (const Case& c : cases) {
        ReaderProtocol protocol;
        protocol.SetRequest(c.amount, 7);
        std::uint64_t now = 100000;
        for (const std::wstring& line : c.lines)
            protocol.OnLine(line, now += 1000);
        std::vector<PaymentEvent> events = protocol.TakePaymentEvents();
        std::vector<Kind> kinds;
        for (const PaymentEvent& event : events)
            kinds.push_back(event.kind);
        EXPECT_EQ(kinds, c.events) << c.name;
        if (c.amount > 0 && !events.empty()) {
            EXPECT_EQ(events.front().amount, c.amount) << c.name;
            EXPECT_EQ(events.back().product, 7) << c.name; // the product stays for the outcome
        }
        EXPECT_TRUE(protocol.TakePaymentEvents().empty()) << c.name;
    }
}

TEST(SessionPaymentEvents, TheAcknowledgedVendIsCompletedWithDEnd) {
    ReaderProtocol protocol;
    protocol.OnLine(L"d,STATUS,INIT,0,#,1,1978,1,2,30,0", 1000);
    protocol.SetRequest(150, 3);
    protocol.OnLine(L"d,STATUS,RESULT,1,1.50", 2000);
    protocol.SetStatus(TransactionComplete);
    EXPECT_EQ(protocol.OnLine(L"d,STATUS,RESULT,1,1.50", 2500), ReaderProtocol::Commands{L"D,END"});
    std::vector<PaymentEvent> events = protocol.TakePaymentEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, PaymentEventKind::Approved);
    EXPECT_EQ(events[0].decimalPlaces, 2);
    EXPECT_EQ(events[1].kind, PaymentEventKind::Completed);
}

// An approved vend ends one of three ways, each once: acknowledged and completed with "D,END";
// ended as failed with "D,END,-1" (the photo booth could not be told), sent at every approval line
// until the reader leaves the vend; or left by the reader itself before it was acknowledged.
// Only an approved vend that still waits can be acknowledged or ended as failed, and a lost
// connection takes the vend with it.
TEST(SessionPaymentEvents, AnApprovedVendEndsCompletedEndedAsFailedOrLeft) {
    using Kind = PaymentEventKind;
    enum class Then { Acknowledge, EndAsFailed, Nothing, LoseConnection };
    const struct {
        const char* name;
        Then then;
        std::vector<std::wstring> sentAtTheNextTwoApprovals;
        TransactionStatus statusInIdle;
        std::vector<Kind> events;
    } cases[] = {
        {"acknowledged",
         Then::Acknowledge,
         {L"D,END", L"D,END"},
         TransactionComplete,
         {Kind::Approved, Kind::Completed, Kind::Completed}}, // each "D,END" goes on record
        {"ended as failed",
         Then::EndAsFailed,
         {L"D,END,-1", L"D,END,-1"},
         TransactionFailed,
         {Kind::Approved, Kind::VendFailed}},
        {"left by the reader", Then::Nothing, {}, TransactionFailed, {Kind::Approved, Kind::VendFailed}},
        {"connection lost", Then::LoseConnection, {}, TransactionNone, {Kind::Approved}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderProtocol protocol;
        protocol.OnLine(L"d,STATUS,INIT,0,#,1,1978,1,2,30,0", 1000);
        protocol.SetRequest(150, 3);
        protocol.OnLine(L"d,STATUS,RESULT,1,1.50", 2000);
        ASSERT_EQ(protocol.Status(), TransactionSucceeded);
        switch (c.then) {
        case Then::Acknowledge:
            EXPECT_TRUE(protocol.AcknowledgeVend());
            EXPECT_FALSE(protocol.EndVendAsFailed()) << "acknowledged is final";
            break;
        case Then::EndAsFailed:
            EXPECT_TRUE(protocol.EndVendAsFailed());
            EXPECT_FALSE(protocol.AcknowledgeVend()) << "ended as failed is final";
            break;
        case Then::Nothing:
            break;
        case Then::LoseConnection:
            protocol.End();
            EXPECT_FALSE(protocol.AcknowledgeVend());
            EXPECT_FALSE(protocol.EndVendAsFailed());
            break;
        }
        ReaderProtocol::Commands sent;
        if (c.then != Then::Nothing && c.then != Then::LoseConnection)
            for (std::uint64_t at : {2500, 3000})
                for (const std::wstring& command : protocol.OnLine(L"d,STATUS,RESULT,1,1.50", at))
                    sent.push_back(command);
        EXPECT_EQ(sent, c.sentAtTheNextTwoApprovals);
        if (c.then != Then::LoseConnection)
            protocol.OnLine(L"d,STATUS,IDLE,", 3500);
        EXPECT_EQ(protocol.Status(), c.statusInIdle);
        std::vector<Kind> kinds;
        for (const PaymentEvent& event : protocol.TakePaymentEvents())
            kinds.push_back(event.kind);
        EXPECT_EQ(kinds, c.events);
    }
}

TEST(SessionNames, StatesAndStatuses) {
    EXPECT_EQ(ReaderStateName(ReaderState::RESULT), L"RESULT");
    EXPECT_EQ(ReaderStateName(static_cast<ReaderState>(6)), L"UNKNOWN");
    EXPECT_EQ(ReaderStateName(static_cast<ReaderState>(-1)), L"UNKNOWN");
    EXPECT_EQ(TransactionStatusName(TransactionComplete), L"TransactionComplete");
    EXPECT_EQ(TransactionStatusName(5), L"UNKNOWN");
}

} // namespace
} // namespace cassivo
