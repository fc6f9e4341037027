// The payment audit over small logs of a run (tests/reliability/fixtures): a sound run passes with
// its figures; each fault shows as the breach or unfinished vend it is, at its line.
#include "reliability/payment_audit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::AuditReport;

// Builds an action with the fields these tests need. One with an amount gets product 3, the others
// product 1; the pattern is the same for all.
CPhotoBoothAction Action(std::wstring name, ReaderState state, int amount, std::wstring command,
                         bool onFailure = false) {
    CPhotoBoothAction action;
    action.name = std::move(name);
    action.state = state;
    action.pattern = L"Ready";
    action.amount = amount;
    action.product = amount > 0 ? 3 : 1;
    action.command = std::move(command);
    action.triggerWhenTransactionFails = onFailure;
    return action;
}

// From these AuditRun takes "Payment accepted" as the acknowledgement, from the only action in
// RESULT, and "Payment cancelled" as the failure report, from the only one triggered by failure.
// The first two have no command, so they can supply neither.
const ActionList kActions = {Action(L"Enable", ReaderState::INIT, 0, L""),
                             Action(L"Pay", ReaderState::CREDIT, 150, L""),
                             Action(L"Failed", ReaderState::IDLE, 0, L"Payment cancelled", true),
                             Action(L"Paid", ReaderState::RESULT, 0, L"Payment accepted")};

// CASSIVO_AUDIT_FIXTURES must be defined by the build as a string literal naming the fixture
// folder.
std::string Fixture(const std::string& name) {
    return std::string(CASSIVO_AUDIT_FIXTURES) + "/" + name;
}

AuditReport Audit(const std::string& log, const std::string& booth) {
    AuditReport report;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    // After a failure the report is returned as it stands.
    EXPECT_TRUE(testing::AuditRun(kActions, Fixture(log), Fixture(booth), report, error)) << error;
    return report;
}

TEST(PaymentAudit, SoundRunPassesWithItsFigures) {
    AuditReport report = Audit("sound.log", "sound-booth.txt");
    EXPECT_TRUE(report.Passed());
    EXPECT_EQ(report.breaches, std::vector<std::string>{});
    EXPECT_EQ(report.unfinished, std::vector<std::string>{}); // the last approval was still in flight
    const testing::AuditFigures& f = report.figures;
    // The three vends are the two approved and the one declined. The walk-away comes on top, as it
    // made no vend request.
    EXPECT_EQ(f.vends, 3);
    EXPECT_EQ(f.approved, 2);
    EXPECT_EQ(f.acknowledged, 1);
    EXPECT_EQ(f.completed, 1);
    EXPECT_EQ(f.declined, 1);
    EXPECT_EQ(f.walkAways, 1);
    EXPECT_EQ(f.acceptedSent, 1);
    EXPECT_EQ(f.acceptedReceived, 1);
    EXPECT_EQ(f.cancelledSent, 1);
    EXPECT_EQ(f.cancelledReceived, 1);
}

TEST(PaymentAudit, FaultsShowAsBreachesOrUnfinishedVends) {
    struct Case {
        const char* log;
        const char* booth;
        // Compared as a whole list, so an extra breach fails the case too. The line numbers are
        // part of the text: adding or removing a line above the fault in a fixture changes them.
        std::vector<std::string> breaches; // what each says, before the line it showed at
        std::size_t unfinished;
    };
    // Each pair of logs isolates one fault. The double acknowledgement is paired with a booth log
    // that received it twice, so the counts agree and only the ledger objects; the sound log is
    // paired with one lacking the cancellation, so only the counts differ. The last case has no
    // breach, yet must not pass.
    const Case cases[] = {
        {"end-before-ack.log",
         "accepted-once-booth.txt",
         {"D,END sent for a vend the photo booth was not told about (line 23: 12:00:07: Tx: D,END)"},
         0},
        {"double-ack.log",
         "accepted-twice-booth.txt",
         {"acknowledged the same vend twice (line 26: 12:00:08: Sending photo booth command: Payment "
          "accepted)"},
         0},
        {"sound.log",
         "accepted-once-booth.txt",
         {"the photo booth received 0 \"Payment cancelled\", the program sent 1"},
         0},
        {"unfinished.log", "accepted-once-booth.txt", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.log) + " with " + c.booth);
        AuditReport report = Audit(c.log, c.booth);
        EXPECT_EQ(report.breaches, c.breaches);
        EXPECT_EQ(report.unfinished.size(), c.unfinished);
        EXPECT_FALSE(report.Passed());
    }
}

TEST(PaymentAudit, UnreadableInputIsRefused) {
    AuditReport report;
    std::string error;
    EXPECT_FALSE(
        testing::AuditRun(kActions, Fixture("missing.log"), Fixture("sound-booth.txt"), report, error));
    // The diagnostic log is read first, so the message names it and the booth log plays no part.
    EXPECT_EQ(error, "cannot read " + Fixture("missing.log"));
    // A photo booth log is no diagnostic log, and the other way round.
    EXPECT_FALSE(
        testing::AuditRun(kActions, Fixture("sound-booth.txt"), Fixture("sound-booth.txt"), report, error));
    // Here the first file is accepted and the second refused: its times are followed by ": " where
    // a photo booth line needs a dot.
    EXPECT_FALSE(testing::AuditRun(kActions, Fixture("sound.log"), Fixture("sound.log"), report, error));
}

} // namespace
} // namespace cassivo
