// The action engine against a session that is not connected: the reader's state and the
// transaction status are set through the session's accessors, commands go to a fake desktop.
#include "controller/action_engine.h"
#include "support/booth_actions.h"
#include "support/fake_desktop.h"
#include "support/manual_clock.h"
#include "support/recorded_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::FakeDesktop;
using testing::MakeAction;
using testing::ManualClock;
using testing::RecordedEvents;

// GoogleTest builds a new fixture for each test, so statuses, sent messages and the engine's
// memory of patterns it has already reported do not carry over from one test to the next.
class ActionEngineTest : public ::testing::Test {
protected:
    // The session as the reader thread would have left it: status first, since a change of
    // status withdraws the request.
    void SetSession(ReaderState state, TransactionStatus status, int amount = 40, int product = 9,
                    bool enabled = true) {
        session.SetReaderState(state);
        session.SetTransactionStatus(status);
        session.SetRequest(amount, product);
        session.SetReaderEnabled(enabled);
    }
    // One call stands for one tick. The snapshot is taken anew here, so a status changed by one
    // Run is seen by the next, while the actions of a single Run are all handed the same snapshot.
    void Run(const ActionList& actions, std::wstring statusText = L"- Ready") {
        engine.RunActions(actions, {statusText, booth}, TakeTickSnapshot(session));
    }
    // Texts only, in the order of sending and over all ticks so far. Clearing events.lines does
    // not clear these.
    std::vector<std::wstring> Sent() const {
        std::vector<std::wstring> sent;
        for (const FakeDesktop::SentMessage& message : desktop.sent)
            sent.push_back(message.Text());
        return sent;
    }

    ManualClock clock;
    CVUR2URA session{clock};
    FakeDesktop desktop;
    // The initialiser calls AddWindow on desktop, so desktop has to be declared above it: members
    // are built in the order of declaration.
    WindowHandle booth = desktop.AddWindow(L"Orvane Systems Photobooth - Ready");
    RecordedEvents events;
    Settings settings;
    // Built last, from members that already exist, and destroyed first. Tests set
    // settings.alwaysIdle after this point, which takes effect only if the engine looks at this
    // object and not at a copy.
    ActionEngine engine{session, desktop, events, settings};
};

// The lines written, each with the request and the reader's enable as the session held them when
// it was written.
struct LinesWithSession : EventSink {
    // In session(session) the outer name is the member and the inner one the parameter.
    explicit LinesWithSession(const CVUR2URA& session) : session(session) {}
    void AddLogLine(const std::wstring& text) override {
        lines.push_back(text);
        // The values are copied while the line is being written. Looking at the session after the
        // tick would show only where the action left it, not what it held when the line was
        // logged.
        ReaderSnapshot now = session.Snapshot();
        asWritten.push_back({now.requestAmount, now.productNumber, now.readerEnabled});
    }
    // EXPECT_EQ needs operator==; the defaulted one compares amount, product and enabled, so a
    // difference in one of them is enough to fail.
    struct SessionState {
        int amount, product;
        bool enabled;
        bool operator==(const SessionState&) const = default;
    };
    // A reference, so the session has to outlive this sink. The table test declares the session
    // first for that reason.
    const CVUR2URA& session;
    std::vector<std::wstring> lines;
    // Runs parallel to lines: asWritten[i] is the session at the moment lines[i] was added,
    // because both grow in the same call.
    std::vector<SessionState> asWritten;
};

// One row: the action with the conditions it meets, then what must be seen after one tick. The
// request beforehand is not a field, since it is 40 for product 9 in all rows.
struct RowCase {
    const char* row;
    CPhotoBoothAction action;
    bool alwaysIdle;
    TransactionStatus status;
    bool enabledBefore;
    std::wstring line; // the action's log line; empty when it logs nothing
    // From here on the fields are expected results. A row that repeats 40, 9 states that the
    // action must leave the request alone.
    int amount, product;
    bool enabled;
    TransactionStatus statusAfter;
    bool sends; // the action's command reaches the photo booth window
};

// The action is taken by value, so the shared base actions of the table stay unchanged and each
// row gets its own variant.
CPhotoBoothAction With(CPhotoBoothAction action, bool enable, bool cancel, int amount, int product,
                       bool trigger = false) {
    action.enable = enable;
    action.cancel = cancel;
    action.amount = amount;
    action.product = product;
    action.triggerWhenTransactionFails = trigger;
    return action;
}

// Runs one action per row against a session, desktop and engine of its own, then compares the log,
// the request, the reader's enable, the transaction status and the message sent. A change to the
// engine's rules for a state should show up as a failing row here.
TEST(ActionEngineRows, EveryRowOfTheTable) {
    const std::wstring start = L"Start photobooth";
    // The base actions all use the plain pattern Ready, which is found in the status text "-
    // Ready". The pattern therefore matches in all rows, and the outcome depends on state, status
    // and settings alone.
    const CPhotoBoothAction off = MakeAction(L"A", ReaderState::OFF, L"Ready");
    const CPhotoBoothAction init = MakeAction(L"A", ReaderState::INIT, L"Ready", start);
    const CPhotoBoothAction idle = MakeAction(L"A", ReaderState::IDLE, L"Ready", start);
    const CPhotoBoothAction credit = MakeAction(L"A", ReaderState::CREDIT, L"Ready", start);
    const CPhotoBoothAction vend = MakeAction(L"A", ReaderState::VEND, L"Ready", start);
    const CPhotoBoothAction result = MakeAction(L"A", ReaderState::RESULT, L"Ready", L"Payment accepted");
    const auto None = TransactionNone, Failed = TransactionFailed, Pending = TransactionPending,
               Succeeded = TransactionSucceeded;
    // The session starts with request 40 for product 9.
    const RowCase cases[] = {
        {"OFF, no command", off, true, None, true, L"", 40, 9, true, None, false},
        {"OFF, command", MakeAction(L"A", ReaderState::OFF, L"Ready", start), true, None, true,
         L"Action: 'A', OFF cmd: Start photobooth", 40, 9, true, None, true},
        {"INIT, always idle, amount", With(init, true, false, 150, 3), true, None, false,
         L"Action: 'A', INIT set amount to 150, cmd: Start photobooth", 150, 3, true, None, true},
        {"INIT, amount 0, enable", With(init, true, false, 0, 3), true, None, false,
         L"Action: 'A', INIT, enable reader, cmd: Start photobooth", 0, 1, true, None, true},
        {"INIT, authorization first, disable", With(init, false, false, 150, 3), false, None, true,
         L"Action: 'A', INIT, cmd: Start photobooth", 0, 1, true, None, true},
        {"IDLE, failed trigger, enable", With(idle, true, false, 0, 1, true), true, Failed, true,
         L"Action: 'A', IDLE transaction failed, cmd: Start photobooth", 0, 9, true, None, true},
        {"IDLE, failed trigger, disable", With(idle, false, false, 0, 1, true), true, Failed, true,
         L"Action: 'A', IDLE transaction failed, disable reader, cmd: Start photobooth", 0, 9, false, None,
         true},
        {"IDLE, trigger without failure", With(idle, false, false, 150, 3, true), true, Pending, true, L"",
         40, 9, true, Pending, false},
        {"IDLE, disable", With(idle, false, false, 150, 3), true, None, true,
         L"Action: 'A', IDLE disable reader, cmd: Start photobooth", 40, 9, false, None, true},
        {"IDLE, always idle, amount", With(idle, true, false, 150, 3), true, None, true,
         L"Action: 'A', IDLE set amount to 150, cmd: Start photobooth", 150, 3, true, None, true},
        {"IDLE, amount after a failure", With(idle, true, false, 150, 3), true, Failed, true,
         L"Action: 'A', IDLE, cmd: Start photobooth", 40, 9, true, Failed, true},
        {"IDLE, authorization first", With(idle, true, false, 150, 3), false, None, true,
         L"Action: 'A', IDLE, cmd: Start photobooth", 40, 9, true, None, true},
        {"CREDIT, cancel", With(credit, true, true, 150, 3), true, None, true,
         L"Action: 'A', CREDIT cancel transaction, cmd: Start photobooth", -1, 0, true, None, true},
        {"CREDIT, amount", With(credit, true, false, 250, 7), false, None, false,
         L"Action: 'A', CREDIT set amount to 250, cmd: Start photobooth", 250, 7, true, None, true},
        {"CREDIT, disable", With(credit, false, false, 0, 1), false, None, true,
         L"Action: 'A', CREDIT disable reader + cancel transaction, cmd: Start photobooth", -1, 0, false,
         None, true},
        {"VEND, cancel", With(vend, true, true, 150, 3), true, Pending, true,
         L"Action: 'A', VEND cancel transaction, cmd: Start photobooth", 0, 0, true, Pending, true},
        {"VEND, enable", With(vend, true, false, 150, 3), true, Pending, true,
         L"Action: 'A', VEND, cmd: Start photobooth", 40, 9, true, Pending, true},
        {"VEND, disable", With(vend, false, true, 150, 3), true, Pending, true,
         L"Action: 'A', VEND disable reader, cmd: Start photobooth", 0, 0, false, Pending, true},
        {"RESULT, succeeded", result, true, Succeeded, true, L"Action: 'A', RESULT, cmd: Payment accepted", 0,
         9, true, TransactionComplete, true},
        {"RESULT, failed", result, true, Failed, true, L"", 40, 9, true, Failed, false},
    };
    for (const RowCase& c : cases) {
        // Adds the row's name to a failure message; without it the checks below, shared by all
        // rows, would not tell which row failed.
        SCOPED_TRACE(c.row);
        ManualClock rowClock;
        CVUR2URA rowSession{rowClock};
        FakeDesktop rowDesktop;
        WindowHandle target = rowDesktop.AddWindow(L"Orvane Systems Photobooth - Ready");
        LinesWithSession rowEvents{rowSession};
        Settings rowSettings;
        rowSettings.alwaysIdle = c.alwaysIdle;
        ActionEngine rowEngine{rowSession, rowDesktop, rowEvents, rowSettings};
        // The session is put into the action's own state, so a row that expects no line is silent
        // for another reason, such as a trigger without a failure.
        rowSession.SetReaderState(static_cast<ReaderState>(c.action.state));
        rowSession.SetTransactionStatus(c.status);
        // Has to follow the status, whose change would withdraw the request and leave the row
        // without its starting 40 and 9.
        rowSession.SetRequest(40, 9);
        rowSession.SetReaderEnabled(c.enabledBefore);

        rowEngine.RunActions({c.action}, {L"- Ready", target}, TakeTickSnapshot(rowSession));

        // The action's own line comes first and the sending line second. For "RESULT, succeeded"
        // that is "Action: 'A', RESULT, cmd: Payment accepted", then "Sending photo booth command:
        // Payment accepted"; for "OFF, no command" the list stays empty.
        std::vector<std::wstring> expectedLines;
        if (!c.line.empty())
            expectedLines.push_back(c.line);
        if (c.sends)
            expectedLines.push_back(L"Sending photo booth command: " + c.action.command);
        EXPECT_EQ(rowEvents.lines, expectedLines);
        // The action is in the log before the reader is asked anything: with instant reaction the
        // reader thread sends it at once.
        if (!c.line.empty()) {
            // In "CREDIT, disable" the row ends at -1, 0 and a disabled reader, yet the session
            // must still hold 40, 9 and enabled when the line is written.
            EXPECT_EQ(rowEvents.asWritten[0], (LinesWithSession::SessionState{40, 9, c.enabledBefore}));
        }
        EXPECT_EQ(rowSession.GetRequestAmount(), c.amount);
        EXPECT_EQ(rowSession.Snapshot().productNumber, c.product);
        EXPECT_EQ(rowSession.Snapshot().readerEnabled, c.enabled);
        EXPECT_EQ(rowSession.GetTransactionStatus(), c.statusAfter);
        // ASSERT and not EXPECT, because sent[0] is read next: with no message the test has to
        // stop here instead of indexing an empty vector.
        ASSERT_EQ(rowDesktop.sent.size(), c.sends ? 1u : 0u);
        if (c.sends) {
            EXPECT_EQ(rowDesktop.sent[0].target, target);
            EXPECT_EQ(rowDesktop.sent[0].Text(), c.action.command);
        }
    }
}

// In the table each logged action also has a command. This covers the other case: the amount is
// still set, but the line has no ", cmd:" part and no sending line follows.
TEST_F(ActionEngineTest, NoCommandMeansNoSendAndNoCommandText) {
    SetSession(ReaderState::IDLE, TransactionNone, 0, 1);
    settings.alwaysIdle = true;
    CPhotoBoothAction pay = With(MakeAction(L"Pay", ReaderState::IDLE, L"Ready"), true, false, 150, 2);
    Run({pay});
    EXPECT_EQ(events.lines, std::vector<std::wstring>{L"Action: 'Pay', IDLE set amount to 150"});
    EXPECT_TRUE(desktop.sent.empty());
}

// A plain pattern may stand anywhere in the text, while a regular expression has to cover all of
// it: Ready is found in "Not Ready" as plain text but not as an expression, which needs .*Ready.
// Both respect case. An empty plain pattern matches nothing, although a substring search for it
// would succeed on any text.
TEST_F(ActionEngineTest, PlainAndRegularExpressionPatterns) {
    const struct {
        std::wstring pattern;
        bool isRegEx;
        std::wstring text;
        bool matches;
    } cases[] = {
        {L"Ready", false, L"Ready", true},   {L"Ready", false, L"Not Ready", true},
        {L"Ready", false, L"- Ready", true}, {L"Ready", false, L"ready", false},
        {L"Ready", true, L"Ready", true},    {L"Ready", true, L"Not Ready", false},
        {L"Ready", true, L"- Ready", false}, {L".*Ready", true, L"- Ready", true},
        {L"Ready", true, L"ready", false},   {L"(Ready|Start)\\d+", true, L"Start12", true},
        {L".*", true, L"- Ready", true},     {L"", false, L"Ready", false},
        {L"", true, L"Ready", false},        {L"\u00e9t\u00e9", false, L"L'\u00e9t\u00e9", true},
    };
    // c has to be a reference: &c - cases gives the index printed on failure, and that works only
    // for an element of the array, not for a copy.
    for (const auto& c : cases) {
        CPhotoBoothAction action = MakeAction(L"A", ReaderState::IDLE, c.pattern);
        action.isRegEx = c.isRegEx;
        EXPECT_EQ(engine.ActionMatches(action, c.text, ReaderState::IDLE), c.matches)
            << "case " << (&c - cases);
        EXPECT_FALSE(engine.ActionMatches(action, c.text, ReaderState::INIT)); // another state never matches
    }
    // Matching by itself logs nothing as long as the pattern is valid, even when it does not
    // match.
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(ActionEngineTest, AnInvalidPatternIsReportedOnceWhileItStaysInTheListAndSkipped) {
    SetSession(ReaderState::IDLE, TransactionNone);
    CPhotoBoothAction broken = MakeAction(L"Broken", ReaderState::IDLE, L"(");
    broken.isRegEx = true;
    const std::wstring report =
        L"Invalid regular expression for action 'Broken': ( (the parentheses ( ) do not pair up)";
    const ActionList actions{broken, MakeAction(L"Next", ReaderState::IDLE, L"Ready")};
    // Two ticks give three lines: the report and Next in the first, Next alone in the second. The
    // broken action neither stops the ones after it nor fills the log on each tick.
    Run(actions);
    Run(actions);
    EXPECT_EQ(events.lines,
              (std::vector<std::wstring>{report, L"Action: 'Next', IDLE", L"Action: 'Next', IDLE"}));

    // In another state the pattern is not even compiled.
    events.lines.clear();
    session.SetReaderState(ReaderState::INIT);
    Run(ActionList{MakeAction(L"Other", ReaderState::IDLE, L"(")});
    EXPECT_TRUE(events.lines.empty());

    // Once it has left the list, its return is reported again.
    session.SetReaderState(ReaderState::IDLE);
    // A tick with an empty list makes the engine forget the report. Of the two ticks that follow,
    // the first reports the pattern again and the second stays silent, hence one line.
    Run({});
    Run({broken});
    Run({broken});
    EXPECT_EQ(events.lines, std::vector<std::wstring>{report});
}

// The name stays 'A' while the pattern changes, so anything the engine keeps between ticks must
// depend on the pattern's text and not on the name alone. Of the five ticks, the second logs
// nothing, because .*Start does not match "- Ready"; the fourth logs the report.
TEST_F(ActionEngineTest, AnEditedPatternTakesEffectOnTheNextTick) {
    SetSession(ReaderState::IDLE, TransactionNone);
    CPhotoBoothAction action = MakeAction(L"A", ReaderState::IDLE, L".*Ready");
    action.isRegEx = true;
    Run({action});
    action.pattern = L".*Start";
    Run({action});
    Run({action}, L"- Start");
    action.pattern = L"(";
    Run({action}, L"- Start");
    action.pattern = L".*Start";
    Run({action}, L"- Start");
    EXPECT_EQ(events.lines,
              (std::vector<std::wstring>{
                  L"Action: 'A', IDLE", L"Action: 'A', IDLE",
                  L"Invalid regular expression for action 'A': ( (the parentheses ( ) do not pair up)",
                  L"Action: 'A', IDLE"}));
}

TEST_F(ActionEngineTest, APatternTooLargeForTheMatcherIsReportedLikeAnInvalidOne) {
    SetSession(ReaderState::IDLE, TransactionNone);
    // Written out, this is 1000 times 1000, so a million copies of a, from a pattern of a few
    // characters. The length of the pattern text therefore says nothing about its cost.
    CPhotoBoothAction huge = MakeAction(L"Huge", ReaderState::IDLE, L"(a{1000}){1000}");
    huge.isRegEx = true;
    Run({huge}, L"aaaa");
    EXPECT_EQ(events.lines,
              std::vector<std::wstring>{L"Invalid regular expression for action 'Huge': (a{1000}){1000} "
                                        L"(it is too large (shorten it, or repeat less with { }))"});
}

// A backtracking matcher takes seconds for the ones that do not match at 20 characters, and would
// not finish here; the test's time-out catches one that does not.
TEST_F(ActionEngineTest, NestedRepetitionOverALongStatusDoesNotHoldTheTick) {
    // 67 characters: 60 times x, then a space and "Ready!". With (x|x)* there are two ways to take
    // each x, so 2 to the power of 60 ways through the run, which a matcher that tries them one by
    // one would not get through.
    const std::wstring status = std::wstring(60, L'x') + L" Ready!";
    const struct {
        const wchar_t* pattern;
        bool matches;
    } cases[] = {
        {L"(.*)*Ready", false},  {L"(.*)*Ready!", true},   {L"(x+x+)+y", false},
        {L"(x|x)*Ready", false}, {L"(x|x)* Ready!", true}, {L"((x*)*)* (R|e|a|d|y)*", false},
    };
    for (const auto& c : cases) {
        CPhotoBoothAction action = MakeAction(L"A", ReaderState::IDLE, c.pattern);
        action.isRegEx = true;
        EXPECT_EQ(engine.ActionMatches(action, status, ReaderState::IDLE), c.matches)
            << "case " << (&c - cases);
    }
    // None of these patterns may be turned away as invalid or too large; a rejected one would also
    // return false and could pass for a correct mismatch.
    EXPECT_TRUE(events.lines.empty());
}

// A match does not end the walk through the list, and nothing is remembered about a status already
// handled: while the text stays "- Ready", both actions run again in the next tick and the command
// goes out again.
TEST_F(ActionEngineTest, TwoMatchingActionsBothRunInListOrderOnEveryTick) {
    SetSession(ReaderState::IDLE, TransactionNone, 0, 1);
    settings.alwaysIdle = false;
    ActionList actions{MakeAction(L"First", ReaderState::IDLE, L"Ready", L"Start photobooth"),
                       MakeAction(L"Second", ReaderState::IDLE, L"Ready")};
    Run(actions);
    Run(actions);
    const std::vector<std::wstring> tick{L"Action: 'First', IDLE, cmd: Start photobooth",
                                         L"Sending photo booth command: Start photobooth",
                                         L"Action: 'Second', IDLE"};
    std::vector<std::wstring> twoTicks = tick;
    // The second half is copied from tick and not from twoTicks itself, since inserting a vector's
    // own range into it is not allowed.
    twoTicks.insert(twoTicks.end(), tick.begin(), tick.end());
    EXPECT_EQ(events.lines, twoTicks);
    // Two messages for four action runs: Second has no command, so only First sends, once per
    // tick.
    EXPECT_EQ(Sent(), std::vector<std::wstring>(2, L"Start photobooth"));
}

// Paid moves the status to TransactionComplete in the middle of the tick. Again matches the same
// state and text but must stay silent, although the snapshot taken before the tick said
// TransactionSucceeded. Otherwise one payment would be confirmed to the photo booth twice.
TEST_F(ActionEngineTest, OnlyTheFirstMatchingResultActionAcknowledgesASuccess) {
    SetSession(ReaderState::RESULT, TransactionSucceeded, 0, 1);
    ActionList actions{MakeAction(L"Paid", ReaderState::RESULT, L"Ready", L"Payment accepted"),
                       MakeAction(L"Again", ReaderState::RESULT, L"Ready", L"Payment accepted")};
    Run(actions);
    EXPECT_EQ(events.lines, (std::vector<std::wstring>{L"Action: 'Paid', RESULT, cmd: Payment accepted",
                                                       L"Sending photo booth command: Payment accepted"}));
    EXPECT_EQ(session.GetTransactionStatus(), TransactionComplete);
    // In the next tick the status is already TransactionComplete, so Paid stays silent too and the
    // totals remain two lines and one message.
    Run(actions);
    EXPECT_EQ(events.lines.size(), 2u);
    EXPECT_EQ(Sent(), std::vector<std::wstring>{L"Payment accepted"});
}

// The opposite of the result actions: Declined sets the status back to TransactionNone, yet Stop
// after it must still fire, since both are triggered by the failure the tick began with. Pay runs
// in that tick as well, but without setting its amount.
TEST_F(ActionEngineTest, EveryFailureTriggerFiresInTheTickThatSeesTheFailureAndOnlyThen) {
    SetSession(ReaderState::IDLE, TransactionFailed, 0, 0);
    settings.alwaysIdle = true;
    CPhotoBoothAction declined = With(
        MakeAction(L"Declined", ReaderState::IDLE, L"Ready", L"Payment cancelled"), true, false, 0, 1, true);
    CPhotoBoothAction stop = With(MakeAction(L"Stop", ReaderState::IDLE, L"Ready"), false, false, 0, 1, true);
    CPhotoBoothAction pay = With(MakeAction(L"Pay", ReaderState::IDLE, L"Ready"), true, false, 150, 2);
    ActionList actions{declined, stop, pay};
    Run(actions);
    EXPECT_EQ(events.lines,
              (std::vector<std::wstring>{
                  L"Action: 'Declined', IDLE transaction failed, cmd: Payment cancelled",
                  L"Sending photo booth command: Payment cancelled",
                  L"Action: 'Stop', IDLE transaction failed, disable reader", L"Action: 'Pay', IDLE"}));
    EXPECT_EQ(session.GetTransactionStatus(), TransactionNone);
    EXPECT_EQ(session.GetRequestAmount(), 0); // the normal action's amount waits for TransactionNone

    events.lines.clear();
    // The failure is now used up, so the two triggers stay silent and Pay sets its 150, which it
    // could not do one tick earlier.
    Run(actions);
    EXPECT_EQ(events.lines, std::vector<std::wstring>{L"Action: 'Pay', IDLE set amount to 150"});
    // The messages were not cleared between the ticks, so this one entry also shows that the
    // second tick sent nothing.
    EXPECT_EQ(Sent(), std::vector<std::wstring>{L"Payment cancelled"});
}

TEST_F(ActionEngineTest, AnUnknownReaderStateRunsNothing) {
    CPhotoBoothAction odd = MakeAction(L"Odd", static_cast<ReaderState>(7), L"Ready", L"Start photobooth");
    // Calls the engine directly, because Run would take the state from the session. Action and
    // snapshot both hold 7 and the pattern matches, so only the missing rule for that state keeps
    // the command from being sent.
    engine.RunActions({odd}, {L"- Ready", booth}, {static_cast<ReaderState>(7), TransactionNone});
    EXPECT_TRUE(events.lines.empty());
    EXPECT_TRUE(desktop.sent.empty());
}

} // namespace
} // namespace cassivo
