// The reader protocol's decisions, input by input: what it sends, the reader's state, the
// transaction status and the request, with the time moved by hand. The protocol is driven only
// through its inputs, by a driver that records every result.
#include "link/reader_protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using Commands = std::vector<std::wstring>;

// Drives a ReaderProtocol as the session does and keeps every result: the payment events and
// notices it reported, in order, until taken.
class RecordingProtocol {
public:
    ReaderResult Apply(const ReaderIntent& intent, std::chrono::milliseconds now) {
        last = now;
        ReaderResult result = protocol.Apply(intent, now);
        events.insert(events.end(), result.events.begin(), result.events.end());
        notices.insert(notices.end(), result.notices.begin(), result.notices.end());
        results.push_back(result);
        return result;
    }
    // At the time of the last input.
    ReaderResult Apply(const ReaderIntent& intent) { return Apply(intent, last); }

    Commands Line(const std::wstring& line, std::chrono::milliseconds now) {
        return Apply(ReaderIntent::Line(line), now).commands;
    }
    Commands Time(std::chrono::milliseconds now, bool early = false) {
        return Apply(ReaderIntent::Time(early), now).commands;
    }
    // As the session's SetRequest: a positive amount pays, a negative one cancels, 0 withdraws.
    ReaderResult Request(int amount, int product) {
        if (amount > 0)
            return Apply(ReaderIntent::Pay(amount, product));
        return Apply(amount < 0 ? ReaderIntent::Cancel(product) : ReaderIntent::Withdraw(product));
    }

    ReaderState State() const { return protocol.View().state; }
    // The vend in hand, or the last one.
    const Vend& LastVend() const { return protocol.View().vend; }
    ReaderResult Acknowledge() { return Apply(ReaderIntent::Acknowledged(LastVend().id)); }
    ReaderResult EndAsFailed() { return Apply(ReaderIntent::VendUndeliverable(LastVend().id)); }
    TransactionStatus Status() const { return protocol.View().status; }
    int RequestAmount() const { return protocol.View().requestAmount; }
    int ProductNumber() const { return protocol.View().productNumber; }
    bool ReaderEnabled() const { return protocol.View().readerEnabled; }
    std::chrono::milliseconds NextPollTime() const { return protocol.View().nextPollTime; }
    const adapter::ReaderConfiguration& Configuration() const { return protocol.View().configuration; }
    std::vector<std::wstring> TakeNotices() { return std::exchange(notices, {}); }
    std::vector<PaymentEvent> TakePaymentEvents() { return std::exchange(events, {}); }

    std::vector<ReaderResult> results;

private:
    ReaderProtocol protocol;
    std::chrono::milliseconds last{0};
    std::vector<PaymentEvent> events;
    std::vector<std::wstring> notices;
};

struct Step {
    std::chrono::milliseconds advance;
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
            now += step.advance;
            EXPECT_EQ(protocol.Line(step.line, now), step.sent) << "step " << i << ": " << step.line;
            EXPECT_EQ(protocol.State(), step.state) << "step " << i;
            EXPECT_EQ(protocol.Status(), step.status) << "step " << i;
            EXPECT_EQ(protocol.RequestAmount(), step.amount) << "step " << i;
        }
    }

    std::chrono::milliseconds now = 100s;
    RecordingProtocol protocol;
};

TEST_F(SessionLines, AuthorizationFirstPaidVend) {
    protocol.Request(250, 7);
    EXPECT_TRUE(protocol.ReaderEnabled());
    Play({
        {0ms, L"d,STATUS,INIT,0,#,1,1978,1,2,30,0", {L"D,READER,1"}, ReaderState::INIT, TransactionNone, 250},
        {1s, L"d,STATUS,IDLE,#,1,1978,1,2,30,0", {}, ReaderState::IDLE, TransactionNone, 250},
        {1s,
         L"d,STATUS,CREDIT,4.00,-1,#,1,1978,1,2,30,0",
         {L"D,REQ,2.50,7"},
         ReaderState::CREDIT,
         TransactionNone,
         250},
        {1s, L"d,STATUS,CREDIT,4.00,-1", {L"D,REQ,2.50,7"}, ReaderState::CREDIT, TransactionNone, 250},
        {1s, L"d,STATUS,VEND", {}, ReaderState::VEND, TransactionPending, 250},
        {1s, L"d,STATUS,RESULT,1,2.50", {}, ReaderState::RESULT, TransactionSucceeded, 0},
        {500ms, L"d,STATUS,RESULT,1,2.50", {}, ReaderState::RESULT, TransactionSucceeded, 0},
    });
    protocol.Acknowledge();
    Play({
        {500ms, L"d,STATUS,RESULT,1,2.50", {L"D,END"}, ReaderState::RESULT, TransactionComplete, 0},
        // Once: the result read again before the reader took "D,END" charges nothing more.
        {500ms, L"d,STATUS,RESULT,1,2.50", {}, ReaderState::RESULT, TransactionComplete, 0},
        {500ms, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionComplete, 0},
        // Five seconds after the last change of state the outcome is forgotten.
        {5001ms, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionNone, 0},
    });
}

TEST_F(SessionLines, SelectionFirstRequestsFromIdleAfterOneSecond) {
    protocol.Request(150, 3);
    Play({
        {0ms, L"d,STATUS,INIT,1,#,3,1978,1,2,30,0", {L"D,READER,1"}, ReaderState::INIT, TransactionNone, 150},
        {100ms, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionNone, 150},
        {1s, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionNone, 150},
        {1ms, L"d,STATUS,IDLE,", {L"D,REQ,1.50,3"}, ReaderState::IDLE, TransactionNone, 150},
        {1s, L"d,STATUS,IDLE,", {L"D,REQ,1.50,3"}, ReaderState::IDLE, TransactionNone, 150},
        // Never from CREDIT while the reader runs selection first.
        {0ms, L"d,STATUS,CREDIT,", {}, ReaderState::CREDIT, TransactionNone, 150},
        {0ms, L"d,STATUS,VEND", {}, ReaderState::VEND, TransactionPending, 150},
    });
}

TEST_F(SessionLines, SelectionFirstNeedsFeatureLevelThree) {
    protocol.Request(150, 3);
    Play({
        {0ms, L"d,STATUS,INIT,1,#,2", {L"D,READER,1"}, ReaderState::INIT, TransactionNone, 150},
        {0ms, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionNone, 150},
        {5s, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionNone, 150},
        {0ms, L"d,STATUS,CREDIT,", {}, ReaderState::CREDIT, TransactionNone, 150},
    });
}

TEST_F(SessionLines, ApprovalWithoutVendLineStillSucceeds) {
    protocol.Request(150, 3);
    Play({
        {0ms, L"d,STATUS,CREDIT,", {L"D,REQ,150.0,3"}, ReaderState::CREDIT, TransactionNone, 150},
        {1s, L"d,STATUS,RESULT,1,1.50", {}, ReaderState::RESULT, TransactionSucceeded, 0},
    });
    protocol.Acknowledge();
    Play({
        {500ms, L"d,STATUS,RESULT,1,1.50", {L"D,END"}, ReaderState::RESULT, TransactionComplete, 0},
        {500ms, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionComplete, 0},
    });
    // The previous sale's outcome still on record: the next customer's fast approval is that
    // customer's vend, not the completed one.
    protocol.Request(150, 3);
    Play({
        {500ms, L"d,STATUS,CREDIT,", {L"D,REQ,150.0,3"}, ReaderState::CREDIT, TransactionNone, 150},
        {500ms, L"d,STATUS,RESULT,1,1.50", {}, ReaderState::RESULT, TransactionSucceeded, 0},
    });
    protocol.Acknowledge();
    Play({{500ms, L"d,STATUS,RESULT,1,1.50", {L"D,END"}, ReaderState::RESULT, TransactionComplete, 0},
          {500ms, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionComplete, 0}});
    // Without a vend requested an approval is not ours: ended as failed, the event log told once.
    Play({{500ms, L"d,STATUS,RESULT,1,1.50", {L"D,END,-1"}, ReaderState::RESULT, TransactionComplete, 0},
          {500ms, L"d,STATUS,RESULT,1,1.50", {L"D,END,-1"}, ReaderState::RESULT, TransactionComplete, 0}});
    EXPECT_EQ(protocol.TakeNotices(), std::vector<std::wstring>{L"The reader approved a vend Cassivo did not "
                                                                L"request: it is ended as failed, the "
                                                                L"customer is not charged"});
}

TEST_F(SessionLines, CustomerLeavesAndDeclines) {
    protocol.Request(250, 7);
    Play({
        {0ms, L"d,STATUS,CREDIT,#,1,1,1,2,5,0", {L"D,REQ,2.50,7"}, ReaderState::CREDIT, TransactionNone, 250},
        // The card went away without a vend.
        {0ms, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionFailed, 0},
    });
    protocol.Apply(ReaderIntent::FailureHandled());
    protocol.Request(250, 7);
    Play({
        {0ms, L"d,STATUS,CREDIT,", {L"D,REQ,2.50,7"}, ReaderState::CREDIT, TransactionNone, 250},
        {0ms, L"d,STATUS,VEND", {}, ReaderState::VEND, TransactionPending, 250},
        {0ms, L"d,STATUS,RESULT,-1,#,1", {}, ReaderState::RESULT, TransactionFailed, 0},
        // The decline said again half a second later is the same outcome, for the photo booth to hear.
        {500ms, L"d,STATUS,RESULT,-1,#,1", {}, ReaderState::RESULT, TransactionFailed, 0},
    });
    EXPECT_EQ(protocol.ProductNumber(), 0);
}

TEST_F(SessionLines, CancelAndDisable) {
    protocol.Apply(ReaderIntent::Enable());
    protocol.Request(-1, 0);
    Play({
        {0ms, L"d,STATUS,CREDIT,", {L"D,REQ,-1"}, ReaderState::CREDIT, TransactionNone, -1},
        {0ms, L"d,STATUS,VEND", {L"D,REQ,-1"}, ReaderState::VEND, TransactionNone, -1},
        {0ms, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionNone, 0},
        {0ms, L"d,STATUS,VEND", {L"D,REQ,-1"}, ReaderState::VEND, TransactionNone, 0},
    });
    protocol.Apply(ReaderIntent::Disable());
    Play({
        {0ms, L"d,STATUS,IDLE,", {L"D,READER,0"}, ReaderState::IDLE, TransactionNone, 0},
        {1s, L"d,STATUS,IDLE,", {L"D,READER,0"}, ReaderState::IDLE, TransactionNone, 0},
        {0ms, L"d,STATUS,INIT,0", {}, ReaderState::INIT, TransactionNone, 0},
    });
}

TEST_F(SessionLines, MasterOffErrorsAndReset) {
    Play({
        {0ms, L"d,STATUS,IDLE,", {L"D,READER,0"}, ReaderState::IDLE, TransactionNone, 0},
        {0ms, L"D,ERR,\"cashless master is off\"", {L"D,2"}, ReaderState::OFF, TransactionNone, 0},
        {0ms, L"D,ERR,\"-1\"", {}, ReaderState::OFF, TransactionNone, 0},
        {0ms, L"garbage \x01\xff", {}, ReaderState::OFF, TransactionNone, 0},
        {0ms, L"d,STATUS,INIT,0", {}, ReaderState::INIT, TransactionNone, 0},
        {0ms, L"d,STATUS,RESET,", {}, ReaderState::OFF, TransactionNone, 0},
    });
}

TEST_F(SessionLines, StaleOutcomesAreForgotten) {
    protocol.Request(100, 1);
    Play({
        {0ms, L"d,STATUS,CREDIT,", {L"D,REQ,100.0,1"}, ReaderState::CREDIT, TransactionNone, 100},
        {0ms, L"d,STATUS,VEND", {}, ReaderState::VEND, TransactionPending, 100},
        // The reader went back to IDLE without a result: the customer's vend has ended.
        {6s, L"d,STATUS,IDLE,", {}, ReaderState::IDLE, TransactionFailed, 0},
        {0ms, L"d,STATUS,INIT,0", {L"D,READER,1"}, ReaderState::INIT, TransactionFailed, 0},
        {5s, L"d,STATUS,INIT,0", {L"D,READER,1"}, ReaderState::INIT, TransactionFailed, 0},
        {1ms, L"d,STATUS,INIT,0", {L"D,READER,1"}, ReaderState::INIT, TransactionNone, 0},
    });
    // A VEND of no request of ours is cancelled, and nothing is pending.
    protocol.Request(100, 1);
    Play({{0ms, L"d,STATUS,VEND", {L"D,REQ,-1"}, ReaderState::VEND, TransactionNone, 100}});
}

TEST_F(SessionLines, ResultMovesTheNextPoll) {
    EXPECT_EQ(protocol.Apply(ReaderIntent::Connected(L"COM1"), now).commands, Commands{L"D,0"});
    EXPECT_EQ(protocol.Time(now), std::vector<std::wstring>{L"D,STATUS"});
    EXPECT_EQ(protocol.NextPollTime(), now + 1s);
    protocol.Line(L"d,STATUS,RESULT,1,", now);
    EXPECT_EQ(protocol.NextPollTime(), now + 500ms);
    protocol.Line(L"d,STATUS,IDLE,", now + 100ms);
    EXPECT_EQ(protocol.NextPollTime(), now + 500ms);
    EXPECT_EQ(protocol.Time(now + 499ms), std::vector<std::wstring>{});
    EXPECT_EQ(protocol.Time(now + 500ms), std::vector<std::wstring>{L"D,STATUS"});
}

// The protocol says which request is new enough to be carried at once; the session, with instant
// reaction, then gives it the time early, and the poll goes out before its second is over.
TEST_F(SessionLines, ANewPaymentOrCancelIsReportedAndAnEarlyTimePollsAtOnce) {
    struct Case {
        int amount;
        int product;
        bool requestChanged;
    } cases[] = {
        {150, 3, true},  // a new payment
        {-1, 0, true},   // a cancel
        {250, 7, false}, // the request that stands already: set again on every tick
        {0, 0, false},   // withdrawn: nothing to carry
    };
    for (const Case& c : cases) {
        for (bool early : {false, true}) {
            RecordingProtocol fresh;
            fresh.Apply(ReaderIntent::Connected(L"COM1"), now);
            fresh.Time(now); // the first poll; the next is due in a second
            fresh.Request(250, 7);
            EXPECT_EQ(fresh.Request(c.amount, c.product).requestChanged, c.requestChanged) << c.amount;
            EXPECT_EQ(fresh.Time(now + 1ms, early && c.requestChanged),
                      early && c.requestChanged ? Commands{L"D,STATUS"} : Commands{})
                << c.amount;
        }
    }
}

TEST_F(SessionLines, ConfigurationAndDeviceInfo) {
    protocol.Line(L"d,STATUS,IDLE,#,3,1,1,2,5,0", now);
    // The second line has only two numbers. The other four fields keep their values from the
    // first, which the scale factor, timeout and flags in the text below confirm.
    protocol.Line(L"d,STATUS,IDLE,#,2,1978", now);
    adapter::ReaderConfiguration c = protocol.Configuration();
    EXPECT_EQ(c.featureLevel, 2);
    EXPECT_EQ(c.currencyCode, 1978);
    EXPECT_EQ(c.decimalPlaces, 2);
    // A view with versions but no configuration gives the first line only; the second line appears
    // once a configuration is set.
    ReaderView view;
    view.firmware = L"3.0.4.2";
    view.hardware = L"2.1";
    EXPECT_EQ(DeviceInfoText(view, true), L"MDB-USB Interface F/W 3.0.4.2, H/W: 2.1");
    view.configuration = c;
    EXPECT_EQ(DeviceInfoText(view, true), L"MDB-USB Interface F/W 3.0.4.2, H/W: 2.1\nFeature level=2, "
                                          L"currency=1978, scale factor=1, decimal places=2, timeout=5, "
                                          L"flags=0x00");
    // Without a connection the versions and configuration still held in the view are not shown.
    EXPECT_EQ(DeviceInfoText(view, false), L"MDB-USB Interface not connected");
}

TEST(SessionPorts, TheScanKeepsToCom1ToCom256) {
    // The end is exclusive, so 257 makes COM256 the last port tried. Limits outside the range are
    // pulled in, and 3 to 20 passes unchanged.
    PortRange range = ScanRange(-5, 2147483647);
    EXPECT_EQ(range.first, 1);
    EXPECT_EQ(range.end, 257);
    range = ScanRange(3, 20);
    EXPECT_EQ(range.first, 3);
    EXPECT_EQ(range.end, 20);
}

// Every input reports what it changed: the session notifies from the result alone.
TEST(SessionResults, StateAndStatusChangesAreReportedByTheInputThatMadeThem) {
    RecordingProtocol protocol;
    protocol.Request(150, 3);
    ReaderResult init = protocol.Apply(ReaderIntent::Line(L"d,STATUS,INIT,0,#,1,1978,1,2,30,0"), 1s);
    EXPECT_TRUE(init.stateChanged);
    EXPECT_FALSE(init.statusChanged);
    EXPECT_FALSE(protocol.Apply(ReaderIntent::Line(L"d,STATUS,INIT,0"), 1500ms).stateChanged);
    protocol.Line(L"d,STATUS,CREDIT,", 1600ms);
    ReaderResult approved = protocol.Apply(ReaderIntent::Line(L"d,STATUS,RESULT,1,1.50"), 2s);
    EXPECT_TRUE(approved.stateChanged);
    EXPECT_TRUE(approved.statusChanged);
    ASSERT_EQ(approved.events.size(), 1u);
    EXPECT_EQ(approved.events[0].kind, PaymentEventKind::Approved);
    ReaderResult acknowledged = protocol.Acknowledge();
    EXPECT_TRUE(acknowledged.accepted);
    EXPECT_TRUE(acknowledged.statusChanged);
    EXPECT_FALSE(acknowledged.stateChanged);
    EXPECT_TRUE(acknowledged.commands.empty());
}

TEST(SessionResults, LettingGoSendsTheStopSequenceAndLeavesThePaymentToTheDisconnection) {
    RecordingProtocol protocol;
    protocol.Request(150, 3);
    protocol.Line(L"d,STATUS,CREDIT,", 1s);
    protocol.Line(L"d,STATUS,RESULT,1,1.50", 2s);
    ReaderResult stopping = protocol.Apply(ReaderIntent::Stopping());
    EXPECT_EQ(stopping.commands, (Commands{L"D,REQ,-1", L"D,END,-1", L"D,READER,0", L"D,0"}));
    EXPECT_FALSE(stopping.stateChanged || stopping.statusChanged);
    EXPECT_TRUE(stopping.events.empty());
    ReaderResult lost = protocol.Apply(ReaderIntent::Disconnected());
    EXPECT_TRUE(lost.statusChanged);
    EXPECT_EQ(protocol.Status(), TransactionNone);
    ASSERT_EQ(lost.events.size(), 1u);
    EXPECT_EQ(lost.events[0].kind, PaymentEventKind::LostWithAdapter);
    EXPECT_EQ(lost.events[0].amount, 150);
    EXPECT_TRUE(protocol.Apply(ReaderIntent::Disconnected()).events.empty()) << "lost once";
}

TEST(SessionResults, AnOverlongLineIsNoticedOncePerConnection) {
    RecordingProtocol protocol;
    protocol.Apply(ReaderIntent::Connected(L"COM3"), 1s);
    const std::wstring notice = L"MDB-USB interface on COM3 sent a line of more than 256 characters, dropped";
    EXPECT_EQ(protocol.Apply(ReaderIntent::Overlong()).notices, Commands{notice});
    EXPECT_EQ(protocol.Apply(ReaderIntent::Overlong()).notices, Commands{});
    protocol.Apply(ReaderIntent::Connected(L"COM4"), 2s);
    EXPECT_EQ(protocol.Apply(ReaderIntent::Overlong()).notices,
              Commands{L"MDB-USB interface on COM4 sent a line of more than 256 characters, dropped"});
}

TEST_F(SessionLines, AnAdapterSilentForTenPollIntervalsIsGivenUpButAnyLineIsAnAnswer) {
    protocol.Apply(ReaderIntent::Connected(L"COM3"), now);
    EXPECT_FALSE(protocol.Apply(ReaderIntent::Time(), now + 9999ms).silent);
    ReaderResult givenUp = protocol.Apply(ReaderIntent::Time(), now + 10s);
    EXPECT_TRUE(givenUp.silent);
    EXPECT_EQ(givenUp.commands, Commands{});
    EXPECT_EQ(givenUp.notices, Commands{L"MDB-USB interface not answering on COM3, disconnected"});
    protocol.Line(L"D,ERR,\"busy\"", now + 9s); // an error line is an answer too
    EXPECT_FALSE(protocol.Apply(ReaderIntent::Time(), now + 18999ms).silent);
    EXPECT_TRUE(protocol.Apply(ReaderIntent::Time(), now + 19s).silent);
}

TEST_F(SessionLines, AVendRequestThatCannotBeFormedIsNoticedOncePerVend) {
    const std::wstring notice =
        L"Vend request of 250 for product 7 not sent: the reader reports 12 decimal places";
    protocol.Request(250, 7);
    protocol.Line(L"d,STATUS,IDLE,#,3,1978,1,12,30,8", now);
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_EQ(protocol.Line(L"d,STATUS,CREDIT,4.00,-1", now + poll * 1s), std::vector<std::wstring>{});
    EXPECT_EQ(protocol.TakeNotices(), std::vector<std::wstring>{notice});
    protocol.Request(250, 7); // the action asks again on the next tick: the same vend
    protocol.Line(L"d,STATUS,CREDIT,4.00,-1", now + 4s);
    EXPECT_EQ(protocol.TakeNotices(), std::vector<std::wstring>{});
    protocol.Line(L"d,STATUS,IDLE,", now + 4500ms); // the customer left; the next customer's vend
    protocol.Request(250, 7);
    protocol.Line(L"d,STATUS,CREDIT,4.00,-1", now + 5s);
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
         {Kind::Requested, Kind::Approved}}, // the request sent again and the result said twice: one each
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
        {"cancelled before any request", -1, {L"d,STATUS,CREDIT,", L"d,STATUS,IDLE,"}, {}},
        {"nothing asked", 0, {L"d,STATUS,IDLE,", L"d,STATUS,CREDIT,", L"d,STATUS,RESULT,1"}, {}},
    };
    for (const Case& c : cases) {
        RecordingProtocol protocol;
        protocol.Request(c.amount, 7);
        std::chrono::milliseconds now = 100s;
        for (const std::wstring& line : c.lines)
            protocol.Line(line, now += 1s);
        std::vector<PaymentEvent> events = protocol.TakePaymentEvents();
        std::vector<Kind> kinds;
        for (const PaymentEvent& event : events)
            kinds.push_back(event.kind);
        EXPECT_EQ(kinds, c.events) << c.name;
        if (c.amount > 0 && !events.empty()) {
            EXPECT_EQ(events.front().amount, c.amount) << c.name;
            EXPECT_EQ(events.back().product, 7) << c.name; // the product stays for the outcome
        }
        for (const PaymentEvent& event : events)
            EXPECT_EQ(event.vend, events.front().vend) << c.name << ": one vend";
        EXPECT_TRUE(protocol.TakePaymentEvents().empty()) << c.name;
    }
}

TEST(SessionPaymentEvents, TheAcknowledgedVendIsCompletedWithDEnd) {
    RecordingProtocol protocol;
    protocol.Line(L"d,STATUS,INIT,0,#,1,1978,1,2,30,0", 1s);
    protocol.Request(150, 3);
    protocol.Line(L"d,STATUS,CREDIT,", 1500ms);
    protocol.Line(L"d,STATUS,RESULT,1,1.50", 2s);
    protocol.Acknowledge();
    EXPECT_EQ(protocol.Line(L"d,STATUS,RESULT,1,1.50", 2500ms), Commands{L"D,END"});
    std::vector<PaymentEvent> events = protocol.TakePaymentEvents();
    std::vector<PaymentEventKind> kinds;
    for (const PaymentEvent& event : events) {
        kinds.push_back(event.kind);
        EXPECT_EQ(event.decimalPlaces, 2);
        EXPECT_EQ(event.amount, 150);
    }
    EXPECT_EQ(kinds,
              (std::vector<PaymentEventKind>{PaymentEventKind::Requested, PaymentEventKind::Approved,
                                             PaymentEventKind::BoothTold, PaymentEventKind::Completed}));
}

// An approved vend ends once, one way: acknowledged and completed with "D,END" (once); ended as
// failed with "D,END,-1" (the photo booth could not be told), sent at every approval line until the
// reader leaves the vend; left by the reader itself, before the acknowledgement (failed) or after
// it (given up: the customer may or may not be charged); another result after the approval; or
// lost with the connection. Only the approved vend that still waits can be acknowledged or ended
// as failed, and only by its own number.
TEST(SessionPaymentEvents, AnApprovedVendEndsOnceWhicheverWayItEnds) {
    using Kind = PaymentEventKind;
    enum class Then { Acknowledge, EndAsFailed, Nothing, LoseConnection };
    const struct {
        const char* name;
        Then then;
        std::vector<std::wstring> linesAfter; // the adapter's lines after the controller's act
        Commands sent;
        TransactionStatus statusAfter;
        std::vector<Kind> events;
    } cases[] = {
        {"acknowledged",
         Then::Acknowledge,
         {L"d,STATUS,RESULT,1,1.50", L"d,STATUS,RESULT,1,1.50", L"d,STATUS,IDLE,"},
         {L"D,END"},
         TransactionComplete,
         {Kind::Requested, Kind::Approved, Kind::BoothTold, Kind::Completed}},
        {"ended as failed",
         Then::EndAsFailed,
         {L"d,STATUS,RESULT,1,1.50", L"d,STATUS,RESULT,1,1.50", L"d,STATUS,IDLE,"},
         {L"D,END,-1", L"D,END,-1"},
         TransactionFailed,
         {Kind::Requested, Kind::Approved, Kind::VendFailed}},
        {"left by the reader before the acknowledgement",
         Then::Nothing,
         {L"d,STATUS,IDLE,"},
         {},
         TransactionFailed,
         {Kind::Requested, Kind::Approved, Kind::VendFailed}},
        {"left by the reader after the acknowledgement",
         Then::Acknowledge,
         {L"d,STATUS,IDLE,", L"d,STATUS,RESULT,1,1.50"},
         {L"D,END,-1"}, // the approval after the vend was given up is no vend of ours any more
         TransactionComplete,
         {Kind::Requested, Kind::Approved, Kind::BoothTold, Kind::ReaderGaveUp}},
        {"another result before the acknowledgement",
         Then::Nothing,
         {L"d,STATUS,RESULT,-1", L"d,STATUS,IDLE,"},
         {},
         TransactionFailed,
         {Kind::Requested, Kind::Approved, Kind::VendFailed}},
        {"another result after the acknowledgement",
         Then::Acknowledge,
         {L"d,STATUS,RESULT,-1", L"d,STATUS,IDLE,"},
         {},
         TransactionComplete, // nothing more for the photo booth to hear
         {Kind::Requested, Kind::Approved, Kind::BoothTold, Kind::ReaderGaveUp}},
        {"reset before the acknowledgement",
         Then::Nothing,
         {L"d,STATUS,RESET,"},
         {},
         TransactionFailed,
         {Kind::Requested, Kind::Approved, Kind::ReaderReset}},
        {"reset after the acknowledgement",
         Then::Acknowledge,
         {L"d,STATUS,RESET,"},
         {},
         TransactionComplete,
         {Kind::Requested, Kind::Approved, Kind::BoothTold, Kind::ReaderGaveUp}},
        {"connection lost",
         Then::LoseConnection,
         {},
         {},
         TransactionNone,
         {Kind::Requested, Kind::Approved, Kind::LostWithAdapter}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingProtocol protocol;
        protocol.Line(L"d,STATUS,INIT,0,#,1,1978,1,2,30,0", 1s);
        protocol.Request(150, 3);
        protocol.Line(L"d,STATUS,CREDIT,", 1500ms);
        protocol.Line(L"d,STATUS,RESULT,1,1.50", 2s);
        ASSERT_EQ(protocol.Status(), TransactionSucceeded);
        VendId vend = protocol.LastVend().id;
        EXPECT_FALSE(protocol.Apply(ReaderIntent::Acknowledged(vend + 1)).accepted) << "another vend's";
        switch (c.then) {
        case Then::Acknowledge:
            EXPECT_TRUE(protocol.Acknowledge().accepted);
            EXPECT_FALSE(protocol.EndAsFailed().accepted) << "acknowledged is final";
            EXPECT_FALSE(protocol.Acknowledge().accepted) << "acknowledged once";
            break;
        case Then::EndAsFailed:
            EXPECT_TRUE(protocol.EndAsFailed().accepted);
            EXPECT_FALSE(protocol.Acknowledge().accepted) << "ended as failed is final";
            break;
        case Then::Nothing:
            break;
        case Then::LoseConnection:
            protocol.Apply(ReaderIntent::Disconnected());
            break;
        }
        Commands sent;
        std::chrono::milliseconds at = 2s;
        for (const std::wstring& line : c.linesAfter)
            for (const std::wstring& command : protocol.Line(line, at += 500ms))
                sent.push_back(command);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(protocol.Status(), c.statusAfter);
        EXPECT_FALSE(protocol.Acknowledge().accepted) << "nothing left to acknowledge";
        std::vector<std::wstring> notices = protocol.TakeNotices();
        bool gaveUp = std::find(c.events.begin(), c.events.end(), Kind::ReaderGaveUp) != c.events.end();
        EXPECT_EQ(std::count_if(notices.begin(), notices.end(),
                                [](const std::wstring& notice) {
                                    return notice.starts_with(
                                        L"The reader ended the vend of 150 for product 3 "
                                        L"on its own");
                                }),
                  gaveUp ? 1 : 0);
        std::vector<Kind> kinds;
        for (const PaymentEvent& event : protocol.TakePaymentEvents()) {
            kinds.push_back(event.kind);
            EXPECT_EQ(event.vend, vend);
        }
        EXPECT_EQ(kinds, c.events);
    }
}

// The reader leaves the approved vend while the photo booth is being told of it (it takes its
// time over the message): the vend ends as the photo booth then has it. Told: given up by the
// reader, nothing to complete; not told: as the reader ended it. Never "D,END".
TEST(SessionPaymentEvents, AVendTheReaderLeavesWhileThePhotoBoothIsToldEndsAsThePhotoBoothHasIt) {
    using Kind = PaymentEventKind;
    enum class Outcome { Delivered, Undeliverable, NoWindow };
    const struct {
        const char* name;
        std::wstring leave;
        Outcome outcome;
        Kind end;
    } cases[] = {
        {"left, told", L"d,STATUS,IDLE,", Outcome::Delivered, Kind::ReaderGaveUp},
        {"reset, told", L"d,STATUS,RESET,", Outcome::Delivered, Kind::ReaderGaveUp},
        {"another result, told", L"d,STATUS,RESULT,-1", Outcome::Delivered, Kind::ReaderGaveUp},
        {"left, not answered", L"d,STATUS,IDLE,", Outcome::Undeliverable, Kind::VendFailed},
        {"reset, the window gone", L"d,STATUS,RESET,", Outcome::NoWindow, Kind::ReaderReset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingProtocol protocol;
        protocol.Line(L"d,STATUS,IDLE,#,1,1978,1,2,30,0", 1s);
        protocol.Request(150, 3);
        protocol.Line(L"d,STATUS,CREDIT,", 2s);
        protocol.Line(L"d,STATUS,RESULT,1,1.50", 2500ms);
        VendId vend = protocol.LastVend().id;
        EXPECT_TRUE(protocol.Apply(ReaderIntent::Telling(vend)).accepted);
        protocol.TakePaymentEvents();
        EXPECT_EQ(protocol.Line(c.leave, 3s), Commands{});
        EXPECT_TRUE(protocol.TakePaymentEvents().empty()) << "the end waits for the photo booth";
        EXPECT_FALSE(protocol.LastVend().InHand());
        // An approval after the reader left is of a session of its own, not ours; said after another
        // result, in the same session, it waits with the vend for the photo booth.
        const bool left = c.leave != L"d,STATUS,RESULT,-1";
        const Commands answer = left ? Commands{L"D,END,-1"} : Commands{};
        EXPECT_EQ(protocol.Line(L"d,STATUS,RESULT,1,1.50", 3500ms), answer);
        ReaderResult outcome =
            protocol.Apply(c.outcome == Outcome::Delivered       ? ReaderIntent::Acknowledged(vend)
                           : c.outcome == Outcome::Undeliverable ? ReaderIntent::VendUndeliverable(vend)
                                                                 : ReaderIntent::NotTold(vend));
        EXPECT_EQ(outcome.accepted, c.outcome != Outcome::Delivered) << "nothing to complete";
        std::vector<Kind> kinds;
        for (const PaymentEvent& event : protocol.TakePaymentEvents())
            kinds.push_back(event.kind);
        std::vector<Kind> ends = {c.end};
        if (c.outcome == Outcome::Delivered)
            ends.insert(ends.begin(), Kind::BoothTold);
        EXPECT_EQ(kinds, ends);
        EXPECT_EQ(protocol.Line(L"d,STATUS,RESULT,1,1.50", 4s), answer);
        EXPECT_FALSE(protocol.Acknowledge().accepted);
    }
    // A vend the reader left before the telling began is not told at all.
    RecordingProtocol protocol;
    protocol.Line(L"d,STATUS,IDLE,#,1,1978,1,2,30,0", 1s);
    protocol.Request(150, 3);
    protocol.Line(L"d,STATUS,CREDIT,", 2s);
    protocol.Line(L"d,STATUS,RESULT,1,1.50", 2500ms);
    protocol.Line(L"d,STATUS,IDLE,", 3s);
    EXPECT_FALSE(protocol.Apply(ReaderIntent::Telling(protocol.LastVend().id)).accepted);
}

// An approval that crosses a cancel or a withdrawal (the photo booth cancelled, or its window went
// away, after the vend request went out) belongs to the withdrawn vend: it is ended as failed at
// once, never completed, whether or not the last customer's sale is still on record.
TEST(SessionPaymentEvents, AnApprovalThatCrossesACancelIsEndedAsFailed) {
    using Kind = PaymentEventKind;
    for (bool saleBefore : {true, false}) {
        for (bool cancel : {true, false}) {
            SCOPED_TRACE(std::string(saleBefore ? "after a sale, " : "first customer, ") +
                         (cancel ? "cancelled" : "withdrawn"));
            RecordingProtocol protocol;
            std::chrono::milliseconds now = 1s;
            protocol.Line(L"d,STATUS,IDLE,#,1,1978,1,2,30,0", now);
            if (saleBefore) {
                protocol.Request(150, 3);
                protocol.Line(L"d,STATUS,CREDIT,", now += 1s);
                protocol.Line(L"d,STATUS,VEND", now += 1s);
                protocol.Line(L"d,STATUS,RESULT,1,1.50", now += 1s);
                protocol.Acknowledge();
                EXPECT_EQ(protocol.Line(L"d,STATUS,RESULT,1,1.50", now += 500ms), Commands{L"D,END"});
                protocol.Line(L"d,STATUS,IDLE,", now += 500ms);
                ASSERT_EQ(protocol.Status(), TransactionComplete); // within the 5 s after the sale
                protocol.TakePaymentEvents();
            }
            protocol.Request(150, 3);
            EXPECT_EQ(protocol.Line(L"d,STATUS,CREDIT,", now += 1s), Commands{L"D,REQ,1.50,3"});
            EXPECT_TRUE(protocol.Request(cancel ? -1 : 0, 0).requestChanged) << "the poll carries it at once";
            Commands sent = protocol.Line(L"d,STATUS,RESULT,1,1.50", now += 500ms);
            for (const std::wstring line : {L"d,STATUS,RESULT,1,1.50", L"d,STATUS,IDLE,"})
                for (const std::wstring& command : protocol.Line(line, now += 500ms))
                    sent.push_back(command);
            EXPECT_EQ(sent, (Commands{L"D,END,-1", L"D,END,-1"}));
            EXPECT_EQ(protocol.TakeNotices(),
                      std::vector<std::wstring>{L"The reader approved the vend of 150 for "
                                                L"product 3 after it was cancelled: it is "
                                                L"ended as failed, the customer is not "
                                                L"charged"});
            EXPECT_FALSE(protocol.Acknowledge().accepted);
            std::vector<Kind> kinds;
            for (const PaymentEvent& event : protocol.TakePaymentEvents())
                kinds.push_back(event.kind);
            EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Requested, Kind::Approved, Kind::VendFailed}));
        }
    }
}

// A vend's approval is one and is the vend's: the payment asked for again by a tick that began in
// CREDIT while the approval arrived, and a price changed after the request went out, change
// neither the approval nor its amount.
TEST(SessionPaymentEvents, TheSameApprovalTwiceIsOneAndTheAmountIsTheVends) {
    RecordingProtocol protocol;
    protocol.Line(L"d,STATUS,IDLE,#,1,1978,1,2,30,0", 1s);
    protocol.Request(150, 3);
    EXPECT_EQ(protocol.Line(L"d,STATUS,CREDIT,", 2s), Commands{L"D,REQ,1.50,3"});
    protocol.Request(200, 4); // the photo booth's price changed after the request went out
    EXPECT_EQ(protocol.Line(L"d,STATUS,CREDIT,", 2500ms), Commands{L"D,REQ,1.50,3"}) << "sent as it went out";
    protocol.Line(L"d,STATUS,VEND", 3s);
    protocol.Line(L"d,STATUS,RESULT,1,1.50", 3500ms);
    protocol.Request(200, 4); // the tick that began in CREDIT asks again
    EXPECT_EQ(protocol.RequestAmount(), 0);
    EXPECT_EQ(protocol.Line(L"d,STATUS,RESULT,1,1.50", 4s), Commands{});
    protocol.Acknowledge();
    EXPECT_EQ(protocol.Line(L"d,STATUS,RESULT,1,1.50", 4500ms), Commands{L"D,END"});
    EXPECT_EQ(protocol.Line(L"d,STATUS,RESULT,1,1.50", 5s), Commands{});
    std::vector<PaymentEventKind> kinds;
    for (const PaymentEvent& event : protocol.TakePaymentEvents()) {
        kinds.push_back(event.kind);
        EXPECT_EQ(event.amount, 150);
        EXPECT_EQ(event.product, 3);
    }
    EXPECT_EQ(kinds,
              (std::vector<PaymentEventKind>{PaymentEventKind::Requested, PaymentEventKind::Approved,
                                             PaymentEventKind::BoothTold, PaymentEventKind::Completed}));
}

// After a reset or master-off in RESULT the approved vend is gone: the photo booth is not told of
// it, and the next customer's vend is a vend of its own, approved and completed as usual.
TEST(SessionPaymentEvents, AVendDroppedByTheReaderIsNotToldAndTheNextVendIsItsOwn) {
    for (const wchar_t* drop : {L"d,STATUS,RESET,", L"D,ERR,\"cashless master is off\""}) {
        SCOPED_TRACE(std::wstring(drop));
        RecordingProtocol protocol;
        protocol.Line(L"d,STATUS,IDLE,#,1,1978,1,2,30,0", 1s);
        protocol.Request(150, 3);
        protocol.Line(L"d,STATUS,CREDIT,", 2s);
        protocol.Line(L"d,STATUS,RESULT,1,1.50", 2500ms);
        VendId dropped = protocol.LastVend().id;
        protocol.Line(drop, 3s);
        EXPECT_FALSE(protocol.Apply(ReaderIntent::Acknowledged(dropped)).accepted);
        EXPECT_FALSE(protocol.Apply(ReaderIntent::VendUndeliverable(dropped)).accepted);
        EXPECT_EQ(protocol.Status(), TransactionFailed);
        protocol.Line(L"d,STATUS,INIT,0", 3500ms);
        protocol.Line(L"d,STATUS,IDLE,", 4s);
        protocol.Apply(ReaderIntent::FailureHandled());
        protocol.Request(250, 7);
        EXPECT_EQ(protocol.Line(L"d,STATUS,CREDIT,", 5s), Commands{L"D,REQ,2.50,7"});
        EXPECT_EQ(protocol.Line(L"d,STATUS,RESULT,1,2.50", 5500ms), Commands{});
        EXPECT_NE(protocol.LastVend().id, dropped);
        EXPECT_TRUE(protocol.Acknowledge().accepted);
        EXPECT_EQ(protocol.Line(L"d,STATUS,RESULT,1,2.50", 6s), Commands{L"D,END"});
    }
}

// Values outside the enumerations, such as 6 and -1 for a state or 5 for a status, must give
// "UNKNOWN" and not reach past a table of names.
TEST(SessionNames, StatesAndStatuses) {
    EXPECT_EQ(ReaderStateName(ReaderState::RESULT), L"RESULT");
    EXPECT_EQ(ReaderStateName(static_cast<ReaderState>(6)), L"UNKNOWN");
    EXPECT_EQ(ReaderStateName(static_cast<ReaderState>(-1)), L"UNKNOWN");
    EXPECT_EQ(TransactionStatusName(TransactionComplete), L"TransactionComplete");
    EXPECT_EQ(TransactionStatusName(5), L"UNKNOWN");
}

} // namespace
} // namespace cassivo
