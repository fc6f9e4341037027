// The action engine against a recording reader: the test sets the reader's state, the transaction
// status and the vend the reader holds, and reads back the intents the engine states; commands go
// to a fake desktop.
#include "controller/action_engine.h"
#include "support/booth_actions.h"
#include "support/fake_desktop.h"
#include "support/recorded_events.h"
#include "support/recording_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::FakeDesktop;
using testing::MakeAction;
using testing::RecordedEvents;
using testing::RecordingReader;

// A vend the reader has approved, the photo booth not yet told of it.
Vend ApprovedVend(VendId id) {
    Vend vend;
    vend.id = id;
    vend.amount = 250;
    vend.product = 7;
    vend.vending = true;
    vend.approved = true;
    return vend;
}

// The reader as it answers an acknowledgement: the vend it names, if it waits for one, is told.
void TellsTheVendWhenAcknowledged(RecordingReader& reader) {
    reader.answer = [&reader](const ReaderIntent& intent) {
        Vend& vend = reader.snapshot.vend;
        if (intent.kind != ReaderIntent::Kind::Acknowledged)
            return true;
        if (intent.vend != vend.id || !vend.AwaitingBooth())
            return false;
        vend.told = true;
        return true;
    };
}

class ActionEngineTest : public ::testing::Test {
protected:
    void SetReader(ReaderState state, TransactionStatus status, int amount = 40, int product = 9) {
        reader.snapshot.readerState = state;
        reader.snapshot.transactionStatus = status;
        reader.snapshot.requestAmount = amount;
        reader.snapshot.productNumber = product;
        reader.snapshot.readerEnabled = true;
    }
    void Run(const ActionList& actions, std::wstring statusText = L"- Ready") {
        engine.RunActions(actions, {statusText, booth}, TakeTickSnapshot(reader));
    }
    std::vector<std::wstring> Sent() const {
        std::vector<std::wstring> sent;
        for (const FakeDesktop::SentMessage& message : desktop.sent)
            sent.push_back(message.Text());
        return sent;
    }

    RecordingReader reader;
    FakeDesktop desktop;
    WindowHandle booth = desktop.AddWindow(L"Orvane Systems Photobooth - Ready");
    RecordedEvents events;
    Settings settings;
    ActionEngine engine{reader, desktop, events, settings};
};

// The lines written, each with how many intents the reader had been given when it was written.
struct LinesWithIntents : EventSink {
    explicit LinesWithIntents(const RecordingReader& reader) : reader(reader) {}
    void AddLogLine(const std::wstring& text) override {
        lines.push_back(text);
        intentsAsWritten.push_back(reader.intents.size());
    }
    const RecordingReader& reader;
    std::vector<std::wstring> lines;
    std::vector<std::size_t> intentsAsWritten;
};

struct RowCase {
    const char* row;
    CPhotoBoothAction action;
    bool alwaysIdle;
    TransactionStatus status;
    std::wstring line;              // the action's log line; empty when it logs nothing
    std::vector<std::string> asked; // the intents stated, in order
    bool sends;                     // the action's command reaches the photo booth window
    Vend vend = {};                 // the vend the reader holds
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

TEST(ActionEngineRows, EveryRowOfTheTable) {
    const std::wstring start = L"Start photobooth";
    const CPhotoBoothAction off = MakeAction(L"A", ReaderState::OFF, L"Ready");
    const CPhotoBoothAction init = MakeAction(L"A", ReaderState::INIT, L"Ready", start);
    const CPhotoBoothAction idle = MakeAction(L"A", ReaderState::IDLE, L"Ready", start);
    const CPhotoBoothAction credit = MakeAction(L"A", ReaderState::CREDIT, L"Ready", start);
    const CPhotoBoothAction vend = MakeAction(L"A", ReaderState::VEND, L"Ready", start);
    const CPhotoBoothAction result = MakeAction(L"A", ReaderState::RESULT, L"Ready", L"Payment accepted");
    const auto None = TransactionNone, Failed = TransactionFailed, Pending = TransactionPending,
               Succeeded = TransactionSucceeded;
    Vend declined = ApprovedVend(12);
    declined.approved = false;
    declined.end = PaymentEventKind::Declined;
    // The reader holds request 40 for product 9.
    const RowCase cases[] = {
        {"OFF, no command", off, true, None, L"", {}, false},
        {"OFF, command",
         MakeAction(L"A", ReaderState::OFF, L"Ready", start),
         true,
         None,
         L"Action: 'A', OFF cmd: Start photobooth",
         {},
         true},
        {"INIT, always idle, amount",
         With(init, true, false, 150, 3),
         true,
         None,
         L"Action: 'A', INIT set amount to 150, cmd: Start photobooth",
         {"Pay 150 for 3"},
         true},
        {"INIT, amount 0, enable",
         With(init, true, false, 0, 3),
         true,
         None,
         L"Action: 'A', INIT, enable reader, cmd: Start photobooth",
         {"Withdraw 0 for 1", "Enable"},
         true},
        {"INIT, authorization first, disable",
         With(init, false, false, 150, 3),
         false,
         None,
         L"Action: 'A', INIT, cmd: Start photobooth",
         {"Withdraw 0 for 1"},
         true},
        {"IDLE, failed trigger, enable",
         With(idle, true, false, 0, 1, true),
         true,
         Failed,
         L"Action: 'A', IDLE transaction failed, cmd: Start photobooth",
         {"FailureHandled"},
         true},
        {"IDLE, failed trigger, disable",
         With(idle, false, false, 0, 1, true),
         true,
         Failed,
         L"Action: 'A', IDLE transaction failed, disable reader, cmd: Start photobooth",
         {"Disable", "FailureHandled"},
         true},
        {"IDLE, trigger without failure",
         With(idle, false, false, 150, 3, true),
         true,
         Pending,
         L"",
         {},
         false},
        {"IDLE, disable",
         With(idle, false, false, 150, 3),
         true,
         None,
         L"Action: 'A', IDLE disable reader, cmd: Start photobooth",
         {"Disable"},
         true},
        {"IDLE, always idle, amount",
         With(idle, true, false, 150, 3),
         true,
         None,
         L"Action: 'A', IDLE set amount to 150, cmd: Start photobooth",
         {"Pay 150 for 3"},
         true},
        {"IDLE, amount after a failure",
         With(idle, true, false, 150, 3),
         true,
         Failed,
         L"Action: 'A', IDLE, cmd: Start photobooth",
         {},
         true},
        {"IDLE, authorization first",
         With(idle, true, false, 150, 3),
         false,
         None,
         L"Action: 'A', IDLE, cmd: Start photobooth",
         {},
         true},
        {"CREDIT, cancel",
         With(credit, true, true, 150, 3),
         true,
         None,
         L"Action: 'A', CREDIT cancel transaction, cmd: Start photobooth",
         {"Cancel -1 for 0"},
         true},
        {"CREDIT, amount",
         With(credit, true, false, 250, 7),
         false,
         None,
         L"Action: 'A', CREDIT set amount to 250, cmd: Start photobooth",
         {"Pay 250 for 7"},
         true},
        {"CREDIT, disable",
         With(credit, false, false, 0, 1),
         false,
         None,
         L"Action: 'A', CREDIT disable reader + cancel transaction, cmd: Start photobooth",
         {"Cancel -1 for 0", "Disable"},
         true},
        {"VEND, cancel",
         With(vend, true, true, 150, 3),
         true,
         Pending,
         L"Action: 'A', VEND cancel transaction, cmd: Start photobooth",
         {"Withdraw 0 for 0"},
         true},
        {"VEND, enable",
         With(vend, true, false, 150, 3),
         true,
         Pending,
         L"Action: 'A', VEND, cmd: Start photobooth",
         {},
         true},
        {"VEND, disable",
         With(vend, false, true, 150, 3),
         true,
         Pending,
         L"Action: 'A', VEND disable reader, cmd: Start photobooth",
         {"Withdraw 0 for 0", "Disable"},
         true},
        {"RESULT, approved",
         result,
         true,
         Succeeded,
         L"Action: 'A', RESULT, cmd: Payment accepted",
         {"Telling vend 12", "Acknowledged vend 12"},
         true,
         ApprovedVend(12)},
        {"RESULT, declined", result, true, Failed, L"", {}, false, declined},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.row);
        RecordingReader rowReader;
        FakeDesktop rowDesktop;
        WindowHandle target = rowDesktop.AddWindow(L"Orvane Systems Photobooth - Ready");
        LinesWithIntents rowEvents{rowReader};
        Settings rowSettings;
        rowSettings.alwaysIdle = c.alwaysIdle;
        ActionEngine rowEngine{rowReader, rowDesktop, rowEvents, rowSettings};
        rowReader.snapshot = ReaderSnapshot(static_cast<ReaderState>(c.action.state), c.status);
        rowReader.snapshot.requestAmount = 40;
        rowReader.snapshot.productNumber = 9;
        rowReader.snapshot.vend = c.vend;

        rowEngine.RunActions({c.action}, {L"- Ready", target}, TakeTickSnapshot(rowReader));

        std::vector<std::wstring> expectedLines;
        if (!c.line.empty())
            expectedLines.push_back(c.line);
        if (c.sends)
            expectedLines.push_back(L"Sending photo booth command: " + c.action.command);
        EXPECT_EQ(rowEvents.lines, expectedLines);
        EXPECT_EQ(rowReader.Stated(), c.asked);
        // The action is in the log before the reader is asked anything: with instant reaction the
        // reader thread sends it at once. What the command's outcome decides (a failure handled,
        // an approval acknowledged) is stated only once the command has been sent.
        if (!c.line.empty()) {
            EXPECT_EQ(rowEvents.intentsAsWritten[0], 0u);
        }
        if (c.sends) {
            std::size_t afterCommand = static_cast<std::size_t>(
                std::count_if(c.asked.begin(), c.asked.end(), [](const std::string& asked) {
                    return asked == "FailureHandled" || asked.starts_with("Acknowledged");
                }));
            EXPECT_EQ(rowEvents.intentsAsWritten.back(), c.asked.size() - afterCommand);
        }
        ASSERT_EQ(rowDesktop.sent.size(), c.sends ? 1u : 0u);
        if (c.sends) {
            EXPECT_EQ(rowDesktop.sent[0].target, target);
            EXPECT_EQ(rowDesktop.sent[0].Text(), c.action.command);
        }
    }
}

TEST_F(ActionEngineTest, NoCommandMeansNoSendAndNoCommandText) {
    SetReader(ReaderState::IDLE, TransactionNone, 0, 1);
    settings.alwaysIdle = true;
    CPhotoBoothAction pay = With(MakeAction(L"Pay", ReaderState::IDLE, L"Ready"), true, false, 150, 2);
    Run({pay});
    EXPECT_EQ(events.lines, std::vector<std::wstring>{L"Action: 'Pay', IDLE set amount to 150"});
    EXPECT_EQ(reader.Stated(), std::vector<std::string>{"Pay 150 for 2"});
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
    SetReader(ReaderState::IDLE, TransactionNone);
    CPhotoBoothAction broken = MakeAction(L"Broken", ReaderState::IDLE, L"(");
    broken.isRegEx = true;
    const std::wstring report = L"Invalid regular expression for action 'Broken': (";
    const std::wstring why =
        L"The pattern of action 'Broken' cannot be used: the parentheses ( ) do not pair up";
    const ActionList actions{broken, MakeAction(L"Next", ReaderState::IDLE, L"Ready")};
    Run(actions);
    Run(actions);
    EXPECT_EQ(events.lines,
              (std::vector<std::wstring>{report, why, L"Action: 'Next', IDLE", L"Action: 'Next', IDLE"}));

    // In another state the pattern is not even compiled.
    events.lines.clear();
    reader.snapshot.readerState = ReaderState::INIT;
    Run(ActionList{MakeAction(L"Other", ReaderState::IDLE, L"(")});
    EXPECT_TRUE(events.lines.empty());

    // Once it has left the list, its return is reported again.
    reader.snapshot.readerState = ReaderState::IDLE;
    Run({});
    Run({broken});
    Run({broken});
    EXPECT_EQ(events.lines, (std::vector<std::wstring>{report, why}));
}

TEST_F(ActionEngineTest, AnEditedPatternTakesEffectOnTheNextTick) {
    SetReader(ReaderState::IDLE, TransactionNone);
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
                  L"Action: 'A', IDLE", L"Action: 'A', IDLE", L"Invalid regular expression for action 'A': (",
                  L"The pattern of action 'A' cannot be used: the parentheses ( ) do not pair up",
                  L"Action: 'A', IDLE"}));
}

TEST_F(ActionEngineTest, APatternTooLargeForTheMatcherIsReportedLikeAnInvalidOne) {
    SetReader(ReaderState::IDLE, TransactionNone);
    CPhotoBoothAction huge = MakeAction(L"Huge", ReaderState::IDLE, L"(a{1000}){1000}");
    huge.isRegEx = true;
    Run({huge}, L"aaaa");
    EXPECT_EQ(events.lines, (std::vector<std::wstring>{
                                L"Invalid regular expression for action 'Huge': (a{1000}){1000}",
                                L"The pattern of action 'Huge' cannot be used: it is too large (shorten "
                                L"it, or repeat less with { })"}));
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

TEST_F(ActionEngineTest, TwoMatchingActionsBothRunInListOrderOnEveryTick) {
    SetReader(ReaderState::IDLE, TransactionNone, 0, 1);
    settings.alwaysIdle = false;
    ActionList actions{MakeAction(L"First", ReaderState::IDLE, L"Ready", L"Start photobooth"),
                       MakeAction(L"Second", ReaderState::IDLE, L"Ready")};
    Run(actions);
    Run(actions);
    const std::vector<std::wstring> tick{L"Action: 'First', IDLE, cmd: Start photobooth",
                                         L"Sending photo booth command: Start photobooth",
                                         L"Action: 'Second', IDLE"};
    std::vector<std::wstring> twoTicks = tick;
    twoTicks.insert(twoTicks.end(), tick.begin(), tick.end());
    EXPECT_EQ(events.lines, twoTicks);
    EXPECT_EQ(Sent(), std::vector<std::wstring>(2, L"Start photobooth"));
}

TEST_F(ActionEngineTest, OnlyTheFirstMatchingResultActionAcknowledgesTheApprovedVend) {
    SetReader(ReaderState::RESULT, TransactionSucceeded, 0, 1);
    reader.snapshot.vend = ApprovedVend(3);
    TellsTheVendWhenAcknowledged(reader);
    ActionList actions{MakeAction(L"Paid", ReaderState::RESULT, L"Ready", L"Payment accepted"),
                       MakeAction(L"Again", ReaderState::RESULT, L"Ready", L"Payment accepted")};
    Run(actions);
    EXPECT_EQ(events.lines, (std::vector<std::wstring>{L"Action: 'Paid', RESULT, cmd: Payment accepted",
                                                       L"Sending photo booth command: Payment accepted"}));
    EXPECT_EQ(reader.Stated(), (std::vector<std::string>{"Telling vend 3", "Acknowledged vend 3"}));
    Run(actions);
    EXPECT_EQ(events.lines.size(), 2u);
    EXPECT_EQ(reader.Stated(), (std::vector<std::string>{"Telling vend 3", "Acknowledged vend 3"}));
    EXPECT_EQ(Sent(), std::vector<std::wstring>{L"Payment accepted"});
}

// The tick saw vend 12 approved and the transaction succeeded; what the reader holds when the
// RESULT actions run decides. The photo booth hears of a vend, and the reader is told that it has,
// only while that vend waits for it, and the acknowledgement names the vend the reader holds.
TEST_F(ActionEngineTest, TheResultActionAcknowledgesOnlyTheVendThatAwaitsThePhotoBoothOnce) {
    auto with = [](Vend vend, auto change) {
        change(vend);
        return vend;
    };
    const struct {
        const char* name;
        Vend held;
        std::vector<std::string> asked;
    } cases[] = {
        {"approved, the photo booth not yet told",
         ApprovedVend(12),
         {"Telling vend 12", "Acknowledged vend 12"}},
        {"a later vend approved since the tick began",
         ApprovedVend(13),
         {"Telling vend 13", "Acknowledged vend 13"}},
        {"the photo booth already told", with(ApprovedVend(12), [](Vend& v) { v.told = true; }), {}},
        {"ended as failed since the tick began",
         with(ApprovedVend(12),
              [](Vend& v) {
                  v.failing = true;
                  v.end = PaymentEventKind::VendFailed;
              }),
         {}},
        {"taken by the reader, not approved",
         with(ApprovedVend(12), [](Vend& v) { v.approved = false; }),
         {}},
        {"no vend at all", Vend{}, {}},
    };
    ActionList actions{MakeAction(L"Paid", ReaderState::RESULT, L"Ready", L"Payment accepted"),
                       MakeAction(L"Again", ReaderState::RESULT, L"Ready", L"Payment accepted")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReader caseReader;
        FakeDesktop caseDesktop;
        WindowHandle target = caseDesktop.AddWindow(L"Orvane Systems Photobooth - Ready");
        RecordedEvents caseEvents;
        ActionEngine caseEngine{caseReader, caseDesktop, caseEvents, settings};
        TellsTheVendWhenAcknowledged(caseReader);
        TickSnapshot tick(ReaderState::RESULT, TransactionSucceeded);
        tick.vend = ApprovedVend(12);
        caseReader.snapshot = tick;
        caseReader.snapshot.vend = c.held;

        caseEngine.RunActions(actions, {L"- Ready", target}, tick);

        EXPECT_EQ(caseReader.Stated(), c.asked);
        const bool acknowledges = !c.asked.empty();
        EXPECT_EQ(caseDesktop.sent.size(), acknowledges ? 1u : 0u);
        EXPECT_EQ(caseEvents.lines,
                  acknowledges ? (std::vector<std::wstring>{L"Action: 'Paid', RESULT, cmd: Payment accepted",
                                                            L"Sending photo booth command: Payment accepted"})
                               : std::vector<std::wstring>{});
    }
}

// What becomes of an approved vend by what came of sending the acknowledging command, and by what
// the reader answers when it is told.
TEST_F(ActionEngineTest, TheCommandsDeliveryDecidesWhetherTheVendIsAcknowledgedOrEndedAsFailed) {
    const std::wstring noLongerHeld =
        L"The photo booth was told of the payment, but the reader no longer holds the vend (it gave it up, "
        L"or "
        L"the connection to the MDB-USB interface has been lost): the sale cannot be completed";
    auto endedAsFailed = [](const std::wstring& why) {
        return L"Approved payment not acknowledged: " + why +
               L". The vend is ended as failed, the customer is not charged";
    };
    const std::wstring tooLong = L"the photo booth command is too long to send";
    const std::wstring refused = L"the photo booth application does not accept messages from Cassivo";
    const std::wstring noAnswer = L"the photo booth application did not answer";
    enum class Booth { Takes, Closed, Refuses, DoesNotAnswer };
    const struct {
        const char* name;
        std::wstring command;
        Booth booth;
        bool readerAccepts;
        std::vector<std::string> asked;
        std::wstring outcome; // the engine's line on what came of it; empty: none
        std::vector<std::wstring> failed;
    } cases[] = {
        {"delivered",
         L"Payment accepted",
         Booth::Takes,
         true,
         {"Telling vend 8", "Acknowledged vend 8"},
         L"",
         {}},
        {"delivered, the reader no longer holds the vend",
         L"Payment accepted",
         Booth::Takes,
         false,
         {"Telling vend 8", "Acknowledged vend 8"},
         noLongerHeld,
         {}},
        {"no command to send", L"", Booth::Takes, true, {"Telling vend 8", "Acknowledged vend 8"}, L"", {}},
        {"no command, the reader no longer holds the vend",
         L"",
         Booth::Takes,
         false,
         {"Telling vend 8", "Acknowledged vend 8"},
         noLongerHeld,
         {}},
        {"the window has closed: tried again at the next tick",
         L"Payment accepted",
         Booth::Closed,
         true,
         {"Telling vend 8", "NotTold vend 8"},
         L"",
         {}},
        {"too long",
         std::wstring(kCommandBufferUnits, L'x'),
         Booth::Takes,
         true,
         {"Telling vend 8", "VendUndeliverable vend 8"},
         endedAsFailed(tooLong),
         {tooLong}},
        {"refused",
         L"Payment accepted",
         Booth::Refuses,
         true,
         {"Telling vend 8", "VendUndeliverable vend 8"},
         endedAsFailed(refused),
         {refused}},
        {"no answer",
         L"Payment accepted",
         Booth::DoesNotAnswer,
         true,
         {"Telling vend 8", "VendUndeliverable vend 8"},
         endedAsFailed(noAnswer),
         {noAnswer}},
        {"no answer, the vend already ended",
         L"Payment accepted",
         Booth::DoesNotAnswer,
         false,
         {"Telling vend 8", "VendUndeliverable vend 8"},
         L"",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReader caseReader;
        FakeDesktop caseDesktop;
        WindowHandle target = caseDesktop.AddWindow(L"Orvane Systems Photobooth - Ready");
        RecordedEvents caseEvents;
        ActionEngine caseEngine{caseReader, caseDesktop, caseEvents, settings};
        caseReader.snapshot = ReaderSnapshot(ReaderState::RESULT, TransactionSucceeded);
        caseReader.snapshot.vend = ApprovedVend(8);
        // The vend awaits the photo booth as the telling begins; what the reader answers then is the case's.
        caseReader.answer = [&](const ReaderIntent& intent) {
            return intent.kind == ReaderIntent::Kind::Telling || c.readerAccepts;
        };
        if (c.booth == Booth::Closed)
            caseDesktop.Close(target);
        else if (c.booth == Booth::Refuses)
            caseDesktop.RefuseMessages(target, kErrorAccessDenied);
        else if (c.booth == Booth::DoesNotAnswer)
            caseDesktop.RefuseMessages(target, kErrorTimeout);

        caseEngine.RunActions({MakeAction(L"Paid", ReaderState::RESULT, L"Ready", c.command)},
                              {L"- Ready", target}, TakeTickSnapshot(caseReader));

        EXPECT_EQ(caseReader.Stated(), c.asked);
        ASSERT_FALSE(caseEvents.lines.empty());
        EXPECT_TRUE(caseEvents.lines.front().starts_with(L"Action: 'Paid', RESULT"));
        std::vector<std::wstring> outcomes;
        for (const std::wstring& line : caseEvents.lines)
            if (line.starts_with(L"The photo booth was told") || line.starts_with(L"Approved payment"))
                outcomes.push_back(line);
        EXPECT_EQ(outcomes, c.outcome.empty() ? std::vector<std::wstring>{} : std::vector{c.outcome});
        EXPECT_EQ(caseEngine.TakeFailedVends(), c.failed);
    }
}

// The reader gave the vend up while the approval went on record: the photo booth is not told of it.
TEST_F(ActionEngineTest, AVendTheReaderGaveUpBeforeTheTellingBeganIsNotTold) {
    SetReader(ReaderState::RESULT, TransactionSucceeded, 0, 1);
    reader.snapshot.vend = ApprovedVend(5);
    reader.answer = [](const ReaderIntent& intent) { return intent.kind != ReaderIntent::Kind::Telling; };
    Run({MakeAction(L"Paid", ReaderState::RESULT, L"Ready", L"Payment accepted")});
    EXPECT_EQ(reader.Stated(), std::vector<std::string>{"Telling vend 5"});
    EXPECT_EQ(Sent(), std::vector<std::wstring>{});
    EXPECT_EQ(events.lines,
              (std::vector<std::wstring>{
                  L"Action: 'Paid', RESULT, cmd: Payment accepted",
                  L"The reader no longer holds the approved vend: the photo booth is not told of it"}));
}

// The reader reports a response time-out; the photo booth is given half of it, within bounds, to
// hear of an approved vend before the vend is ended as failed.
TEST_F(ActionEngineTest, AnApprovedVendThePhotoBoothIsNotToldOfIsEndedAsFailedOnceItsWaitIsOver) {
    const struct {
        int responseTimeout; // seconds, as the reader reports it; 0: not reported
        std::chrono::milliseconds wait;
    } cases[] = {{0, 5s}, {4, 3s}, {12, 6s}, {60, 15s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "response time-out " << c.responseTimeout);
        RecordingReader caseReader;
        RecordedEvents caseEvents;
        ActionEngine caseEngine{caseReader, desktop, caseEvents, settings};
        caseReader.snapshot = ReaderSnapshot(ReaderState::RESULT, TransactionSucceeded);
        caseReader.snapshot.configuration.responseTimeout = c.responseTimeout;
        caseReader.snapshot.vend = ApprovedVend(21);
        const std::chrono::milliseconds approved = 50s;

        caseEngine.WatchApprovedVend(approved);
        caseEngine.WatchApprovedVend(approved + c.wait - 1ms);
        EXPECT_TRUE(caseReader.intents.empty());
        EXPECT_TRUE(caseEvents.lines.empty());

        caseEngine.WatchApprovedVend(approved + c.wait);
        EXPECT_EQ(caseReader.Stated(), std::vector<std::string>{"VendUndeliverable vend 21"});
        const std::wstring why =
            L"the photo booth application could not be told within " + std::to_wstring(c.wait / 1s) + L" s";
        EXPECT_EQ(caseEvents.lines, std::vector<std::wstring>{L"Approved payment not acknowledged: " + why +
                                                              L". The vend is ended as failed, the customer "
                                                              L"is not charged"});
        EXPECT_EQ(caseEngine.TakeFailedVends(), std::vector<std::wstring>{why});
    }
}

// Each vend has its own wait: one approved after another gets the whole of it, and a vend that
// does not wait for the photo booth is never ended, however long it stays.
TEST_F(ActionEngineTest, TheWaitIsEachVendsOwnAndOnlyAVendAwaitingThePhotoBoothIsEnded) {
    reader.snapshot = ReaderSnapshot(ReaderState::RESULT, TransactionSucceeded); // a wait of 5 s
    reader.snapshot.vend = ApprovedVend(21);
    engine.WatchApprovedVend(10s);
    reader.snapshot.vend = ApprovedVend(22); // 21 ended, 22 approved
    engine.WatchApprovedVend(14s);
    engine.WatchApprovedVend(15s); // 21's wait would be over
    engine.WatchApprovedVend(18999ms);
    EXPECT_TRUE(reader.intents.empty());
    engine.WatchApprovedVend(19s);
    EXPECT_EQ(reader.Stated(), std::vector<std::string>{"VendUndeliverable vend 22"});

    Vend told = ApprovedVend(23);
    told.told = true;
    Vend underWay = ApprovedVend(24);
    underWay.approved = false;
    Vend completed = ApprovedVend(25);
    completed.told = true;
    completed.end = PaymentEventKind::Completed;
    for (const Vend& vend : {told, underWay, completed}) {
        SCOPED_TRACE(::testing::Message() << "vend " << vend.id);
        reader.intents.clear();
        reader.snapshot.vend = vend;
        engine.WatchApprovedVend(20s);
        engine.WatchApprovedVend(200s);
        EXPECT_TRUE(reader.intents.empty());
    }
}

TEST_F(ActionEngineTest, EveryFailureTriggerFiresInTheTickThatSeesTheFailureAndOnlyThen) {
    SetReader(ReaderState::IDLE, TransactionFailed, 0, 0);
    // As the reader does: the failure handled, the transaction status is none again.
    reader.answer = [this](const ReaderIntent& intent) {
        if (intent.kind == ReaderIntent::Kind::FailureHandled)
            reader.snapshot.transactionStatus = TransactionNone;
        return true;
    };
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
    // The normal action's amount waits for TransactionNone.
    EXPECT_EQ(reader.Stated(), (std::vector<std::string>{"FailureHandled", "Disable", "FailureHandled"}));

    events.lines.clear();
    reader.intents.clear();
    Run(actions);
    EXPECT_EQ(events.lines, std::vector<std::wstring>{L"Action: 'Pay', IDLE set amount to 150"});
    EXPECT_EQ(reader.Stated(), std::vector<std::string>{"Pay 150 for 2"});
    EXPECT_EQ(Sent(), std::vector<std::wstring>{L"Payment cancelled"});
}

TEST_F(ActionEngineTest, AnUnknownReaderStateRunsNothing) {
    CPhotoBoothAction odd = MakeAction(L"Odd", static_cast<ReaderState>(7), L"Ready", L"Start photobooth");
    engine.RunActions({odd}, {L"- Ready", booth}, {static_cast<ReaderState>(7), TransactionNone});
    EXPECT_TRUE(events.lines.empty());
    EXPECT_TRUE(desktop.sent.empty());
    EXPECT_TRUE(reader.intents.empty());
}

// The operator sees why nothing happens: a status no action of the reader's state matches is told
// once per status and state, again once the actions change, and never for more than the limit.
TEST_F(ActionEngineTest, AStatusNoActionMatchesIsToldOncePerStatusAndState) {
    reader.snapshot.connected = true;
    ActionList actions = {MakeAction(L"Pay", ReaderState::IDLE, L"Ready")};
    auto told = [&] {
        std::vector<std::wstring> lines = std::move(events.lines);
        events.lines.clear();
        return lines;
    };
    SetReader(ReaderState::IDLE, TransactionNone);
    Run(actions, L"- Taking photos");
    Run(actions, L"- Taking photos");
    Run(actions, L"- Ready");
    EXPECT_EQ(told(), (std::vector<std::wstring>{L"No action for '- Taking photos' in IDLE",
                                                 L"Action: 'Pay', IDLE"}));
    SetReader(ReaderState::INIT, TransactionNone);
    Run(actions, L"- Taking photos");
    SetReader(ReaderState::VEND, TransactionPending); // the reader waits for the bank, not the booth
    Run(actions, L"- Taking photos");
    reader.snapshot.connected = false;
    SetReader(ReaderState::IDLE, TransactionNone);
    Run(actions, L"- Printing");
    EXPECT_EQ(told(), std::vector<std::wstring>{L"No action for '- Taking photos' in INIT"});

    reader.snapshot.connected = true;
    actions.push_back(MakeAction(L"Paid", ReaderState::RESULT, L"Ready", L"Payment accepted"));
    Run(actions, L"- Taking photos");
    EXPECT_EQ(told(), std::vector<std::wstring>{L"No action for '- Taking photos' in IDLE"});

    // A countdown tells a status a second: the limit holds it (one status is told already).
    for (int second = 0; second < 100; ++second)
        Run(actions, L"- Smile " + std::to_wstring(second));
    std::vector<std::wstring> countdown = told();
    ASSERT_EQ(countdown.size(), ActionEngine::kUnmatchedLimit);
    EXPECT_EQ(countdown.back(), L"No action for 50 statuses: further statuses without an action are not told "
                                L"until the actions change");
}

} // namespace
} // namespace cassivo
