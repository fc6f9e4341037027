// The session's line handling on a session without a port: what it would send shows in the
// traffic log as "Tx: " lines, and time is a manual clock.
#include "link/reader_session.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::LogCapture;
using testing::ManualClock;

// One line from the adapter and what must hold after it. The clock moves before the line is
// handled, an empty `sent` means the session must stay silent, and state, status and amount are
// those after the line.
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
    // The log keeps growing through a test, so this returns everything sent so far, without the
    // four characters of "Tx: ".
    std::vector<std::wstring> Sent() {
        std::vector<std::wstring> sent;
        for (const std::wstring& m : log.Messages())
            if (m.rfind(L"Tx: ", 0) == 0)
                sent.push_back(m.substr(4));
        return sent;
    }

    void Play(const std::vector<Step>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            clock.Advance(step.advanceMs);
            // Marks where this step's own traffic begins: if 3 lines were sent before and 4 after,
            // only the fourth is compared.
            size_t before = Sent().size();
            // Required by HandleLine but not checked here; the polling time has its own test.
            std::uint64_t nextPoll = 0;
            session.HandleLine(step.line, nextPoll);
            std::vector<std::wstring> sent = Sent();
            EXPECT_EQ(std::vector<std::wstring>(sent.begin() + before, sent.end()), step.sent)
                << "step " << i << ": " << step.line;
            EXPECT_EQ(session.GetReaderState(), step.state) << "step " << i;
            EXPECT_EQ(session.GetTransactionStatus(), step.status) << "step " << i;
            EXPECT_EQ(session.GetRequestAmount(), step.amount) << "step " << i;
        }
    }

    // The order of the three members matters: the session is built last and destroyed first, so
    // the log already captures and the clock already exists throughout its life.
    LogCapture log{2};
    ManualClock clock;
    CVUR2URA session{clock};
};

TEST_F(SessionLines, AuthorizationFirstPaidVend) {
    session.SetRequest(250, 7);
    EXPECT_TRUE(session.IsReaderEnabled());
    // The fourth field after "#" is the number of decimal places, here 2, so 250 is sent as
    // "2.50". The request is repeated on each CREDIT line until VEND shows that the reader took
    // it. The second RESULT line changes nothing, because the success has not been acknowledged
    // yet.
    Play({
        {0, L"d,STATUS,INIT,0,#,1,1978,1,2,30,0", {L"D,READER,1"}, INIT, TransactionNone, 250},
        {1000, L"d,STATUS,IDLE,#,1,1978,1,2,30,0", {}, IDLE, TransactionNone, 250},
        {1000, L"d,STATUS,CREDIT,4.00,-1,#,1,1978,1,2,30,0", {L"D,REQ,2.50,7"}, CREDIT, TransactionNone, 250},
        {1000, L"d,STATUS,CREDIT,4.00,-1", {L"D,REQ,2.50,7"}, CREDIT, TransactionNone, 250},
        {1000, L"d,STATUS,VEND", {}, VEND, TransactionPending, 250},
        {1000, L"d,STATUS,RESULT,1,2.50", {}, RESULT, TransactionSucceeded, 0},
        {500, L"d,STATUS,RESULT,1,2.50", {}, RESULT, TransactionSucceeded, 0},
    });
    session.SetTransactionStatus(TransactionComplete);
    Play({
        {500, L"d,STATUS,RESULT,1,2.50", {L"D,END"}, RESULT, TransactionComplete, 0},
        {500, L"d,STATUS,IDLE,", {}, IDLE, TransactionComplete, 0},
        // Five seconds after the last change of state the outcome is forgotten.
        {5001, L"d,STATUS,IDLE,", {}, IDLE, TransactionNone, 0},
    });
}

TEST_F(SessionLines, SelectionFirstRequestsFromIdleAfterOneSecond) {
    session.SetRequest(150, 3);
    // The 1 after INIT reports selection first, and level 3 allows requests from IDLE. IDLE begins
    // at 100 ms; at 1100 exactly one second has passed and nothing is sent, at 1101 the request
    // goes out. After that it is repeated without a new wait, since the state has not changed.
    Play({
        {0, L"d,STATUS,INIT,1,#,3,1978,1,2,30,0", {L"D,READER,1"}, INIT, TransactionNone, 150},
        {100, L"d,STATUS,IDLE,", {}, IDLE, TransactionNone, 150},
        {1000, L"d,STATUS,IDLE,", {}, IDLE, TransactionNone, 150},
        {1, L"d,STATUS,IDLE,", {L"D,REQ,1.50,3"}, IDLE, TransactionNone, 150},
        {1000, L"d,STATUS,IDLE,", {L"D,REQ,1.50,3"}, IDLE, TransactionNone, 150},
        // Never from CREDIT while the reader runs selection first.
        {0, L"d,STATUS,CREDIT,", {}, CREDIT, TransactionNone, 150},
        {0, L"d,STATUS,VEND", {}, VEND, TransactionPending, 150},
    });
}

TEST_F(SessionLines, SelectionFirstNeedsFeatureLevelThree) {
    session.SetRequest(150, 3);
    // Selection first at level 2 gets no request at all: IDLE would need level 3, and CREDIT is
    // not used in this mode.
    Play({
        {0, L"d,STATUS,INIT,1,#,2", {L"D,READER,1"}, INIT, TransactionNone, 150},
        {0, L"d,STATUS,IDLE,", {}, IDLE, TransactionNone, 150},
        {5000, L"d,STATUS,IDLE,", {}, IDLE, TransactionNone, 150},
        {0, L"d,STATUS,CREDIT,", {}, CREDIT, TransactionNone, 150},
    });
}

TEST_F(SessionLines, ApprovalWithoutVendLineStillSucceeds) {
    session.SetRequest(150, 3);
    // No configuration has arrived, so there are no decimal places to apply and 150 goes out as
    // "150.0". The approval follows CREDIT directly: an open request is enough for it to count,
    // even if no poll ever saw VEND.
    Play({
        {0, L"d,STATUS,CREDIT,", {L"D,REQ,150.0,3"}, CREDIT, TransactionNone, 150},
        {1000, L"d,STATUS,RESULT,1,1.50", {}, RESULT, TransactionSucceeded, 0},
    });
    // The previous payment's outcome still on record: a fast approval of the next one is not
    // taken for the completed vend.
    session.SetTransactionStatus(TransactionComplete);
    // The status is still TransactionComplete, which normally makes a RESULT line send "D,END".
    // The open amount takes precedence, so the approval becomes a new success.
    session.SetRequest(150, 3);
    Play({
        {500, L"d,STATUS,RESULT,1,1.50", {}, RESULT, TransactionSucceeded, 0},
    });
    session.SetTransactionStatus(TransactionComplete);
    // Now the amount is 0 and the success acknowledged, so the same line closes the vend.
    Play({{500, L"d,STATUS,RESULT,1,1.50", {L"D,END"}, RESULT, TransactionComplete, 0}});
    // Without a request an approval is not ours.
    session.SetTransactionStatus(TransactionNone);
    Play({{500, L"d,STATUS,RESULT,1,1.50", {}, RESULT, TransactionNone, 0}});
}

TEST_F(SessionLines, CustomerLeavesAndDeclines) {
    session.SetRequest(250, 7);
    // Falling back from CREDIT to IDLE with a request open counts as a failure and clears the
    // amount, so the next customer is not asked for it.
    Play({
        {0, L"d,STATUS,CREDIT,#,1,1,1,2,5,0", {L"D,REQ,2.50,7"}, CREDIT, TransactionNone, 250},
        // The card went away without a vend.
        {0, L"d,STATUS,IDLE,", {}, IDLE, TransactionFailed, 0},
    });
    session.SetTransactionStatus(TransactionNone);
    session.SetRequest(250, 7);
    // These lines carry no configuration, yet the amount is still "2.50": the decimal places from
    // the earlier line are kept. The repeated decline turns TransactionFailed into TransactionNone
    // after 500 ms, well before the five seconds after which outcomes are forgotten.
    Play({
        {0, L"d,STATUS,CREDIT,", {L"D,REQ,2.50,7"}, CREDIT, TransactionNone, 250},
        {0, L"d,STATUS,VEND", {}, VEND, TransactionPending, 250},
        {0, L"d,STATUS,RESULT,-1,#,1", {}, RESULT, TransactionFailed, 0},
        // A second decline half a second later: nothing is requested any more.
        {500, L"d,STATUS,RESULT,-1,#,1", {}, RESULT, TransactionNone, 0},
    });
    EXPECT_EQ(session.GetProductNumber(), 0);
}

TEST_F(SessionLines, CancelAndDisable) {
    // Without this the reader would count as unwanted and the IDLE line would be answered with
    // "D,READER,0".
    session.SetReaderEnabled(true);
    session.SetRequest(-1, 0);
    // A cancel is repeated in CREDIT and VEND and does not make the vend pending. IDLE ends it,
    // with the amount back at 0 and no failure reported. The last VEND comes with no request open,
    // so it is cancelled as well.
    Play({
        {0, L"d,STATUS,CREDIT,", {L"D,REQ,-1"}, CREDIT, TransactionNone, -1},
        {0, L"d,STATUS,VEND", {L"D,REQ,-1"}, VEND, TransactionNone, -1},
        {0, L"d,STATUS,IDLE,", {}, IDLE, TransactionNone, 0},
        {0, L"d,STATUS,VEND", {L"D,REQ,-1"}, VEND, TransactionNone, 0},
    });
    session.SetReaderEnabled(false);
    // The command is repeated on each IDLE line until INIT confirms that the reader is off.
    Play({
        {0, L"d,STATUS,IDLE,", {L"D,READER,0"}, IDLE, TransactionNone, 0},
        {1000, L"d,STATUS,IDLE,", {L"D,READER,0"}, IDLE, TransactionNone, 0},
        {0, L"d,STATUS,INIT,0", {}, INIT, TransactionNone, 0},
    });
}

TEST_F(SessionLines, MasterOffErrorsAndReset) {
    // Nothing has enabled the reader, so IDLE is answered with "D,READER,0". Of the two errors
    // only the one about the master is acted on: the state drops to OFF and "D,2" starts the
    // adapter again. Unreadable input changes nothing, and RESET also leads to OFF.
    Play({
        {0, L"d,STATUS,IDLE,", {L"D,READER,0"}, IDLE, TransactionNone, 0},
        {0, L"D,ERR,\"cashless master is off\"", {L"D,2"}, OFF, TransactionNone, 0},
        {0, L"D,ERR,\"-1\"", {}, OFF, TransactionNone, 0},
        {0, L"garbage \x01\xff", {}, OFF, TransactionNone, 0},
        {0, L"d,STATUS,INIT,0", {}, INIT, TransactionNone, 0},
        {0, L"d,STATUS,RESET,", {}, OFF, TransactionNone, 0},
    });
}

TEST_F(SessionLines, StaleOutcomesAreForgotten) {
    session.SetRequest(100, 1);
    Play({
        {0, L"d,STATUS,VEND", {}, VEND, TransactionPending, 100},
        // A pending vend survives a long IDLE; other outcomes do not.
        {6000, L"d,STATUS,IDLE,", {}, IDLE, TransactionPending, 100},
    });
    session.SetTransactionStatus(TransactionFailed);
    // The change to INIT restarts the five seconds. At exactly 5000 ms the failure is still on
    // record, one millisecond later it is gone. The failed payment's amount is already 0 on the
    // first line.
    Play({
        {0, L"d,STATUS,INIT,0", {L"D,READER,1"}, INIT, TransactionFailed, 0},
        {5000, L"d,STATUS,INIT,0", {L"D,READER,1"}, INIT, TransactionFailed, 0},
        {1, L"d,STATUS,INIT,0", {L"D,READER,1"}, INIT, TransactionNone, 0},
    });
}

TEST_F(SessionLines, ResultMovesTheNextPoll) {
    std::uint64_t nextPoll = 0;
    session.HandleLine(L"d,STATUS,RESULT,1,", nextPoll);
    // A result is polled again after half a second, so that the acknowledgement is passed on soon.
    EXPECT_EQ(nextPoll, clock.NowMs() + 500);
    // An arbitrary value that must come back untouched: other states leave the caller's polling
    // time alone.
    nextPoll = 7;
    session.HandleLine(L"d,STATUS,IDLE,", nextPoll);
    EXPECT_EQ(nextPoll, 7u);
}

TEST_F(SessionLines, ConfigurationAndDeviceInfo) {
    std::uint64_t nextPoll = 0;
    session.HandleLine(L"d,STATUS,IDLE,#,3,1,1,2,5,0", nextPoll);
    // A shorter configuration replaces only the fields it carries: level and currency change, the
    // decimal places stay at 2 from the line before.
    session.HandleLine(L"d,STATUS,IDLE,#,2,1978", nextPoll);
    adapter::ReaderConfiguration c = session.GetConfiguration();
    EXPECT_EQ(c.featureLevel, 2);
    EXPECT_EQ(c.currencyCode, 1978);
    EXPECT_EQ(c.decimalPlaces, 2);
    // Having a configuration is not enough; without a port the device info still says not
    // connected.
    EXPECT_EQ(session.GetDeviceInfo(), L"MDB-USB Interface not connected");
}

TEST(SessionNames, StatesAndStatuses) {
    EXPECT_EQ(ReaderStateName(RESULT), L"RESULT");
    // Numbers outside the named values, negative ones included, give a text instead of failing.
    EXPECT_EQ(ReaderStateName(6), L"UNKNOWN");
    EXPECT_EQ(ReaderStateName(-1), L"UNKNOWN");
    EXPECT_EQ(TransactionStatusName(TransactionComplete), L"TransactionComplete");
    EXPECT_EQ(TransactionStatusName(5), L"UNKNOWN");
}

} // namespace
} // namespace cassivo
