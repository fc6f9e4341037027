#include "settings/standard_actions.h"
#include "settings/worked_examples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

// One action as the help's table shows it.
struct Row {
    const wchar_t* name;
    ReaderState state;
    const wchar_t* pattern;
    bool regex = false;
    bool trigger = false;
    bool cancel = false;
    int amount = 0;
    int product = 1;
    const wchar_t* command = L"";
};

CPhotoBoothAction ActionOf(const Row& row) {
    CPhotoBoothAction action;
    action.name = row.name;
    action.state = row.state;
    action.pattern = row.pattern;
    action.isRegEx = row.regex;
    action.triggerWhenTransactionFails = row.trigger;
    action.cancel = row.cancel;
    action.amount = row.amount;
    action.product = row.product;
    action.command = row.command;
    return action;
}

using S = ReaderState;
const wchar_t* const kAccepted = L"Payment accepted";
const wchar_t* const kCancelled = L"Payment cancelled";

TEST(StandardActions, AreTheHelpsWorkedExamplesForEveryModeAndWayOfWorking) {
    const struct {
        ConnectionMode mode;
        bool selectionFirst;
        std::vector<Row> rows;
    } cases[] = {
        {ConnectionMode::Fotivo,
         true,
         {{L"Enable", S::INIT, L"Ready"},
          {L"Pay", S::IDLE, L"Ready", false, false, false, 500, 1},
          {L"Failed", S::IDLE, L"Ready", false, true, false, 0, 1, kCancelled},
          {L"Paid", S::RESULT, L"Ready", false, false, false, 0, 1, kAccepted}}},
        {ConnectionMode::Fotivo,
         false,
         {{L"Enable", S::INIT, L"Ready"},
          {L"Pay", S::CREDIT, L"Ready", false, false, false, 500, 1},
          {L"Busy", S::CREDIT, L"Taking photos", false, false, true},
          {L"Failed", S::IDLE, L"Ready", false, true, false, 0, 1, kCancelled},
          {L"Paid", S::RESULT, L"Ready", false, false, false, 0, 1, kAccepted}}},
        {ConnectionMode::IPad,
         true,
         {{L"Enable", S::INIT, L"Ready"},
          {L"Pay", S::IDLE, L"Ready", false, false, false, 300, 1},
          {L"Failed", S::IDLE, L"Ready", false, true, false, 0, 1, kCancelled},
          {L"Paid", S::RESULT, L"Ready", false, false, false, 0, 1, kAccepted}}},
        {ConnectionMode::IPad,
         false,
         {{L"Enable", S::INIT, L"Ready"},
          {L"Pay", S::CREDIT, L"Ready", false, false, false, 300, 1},
          {L"Busy", S::CREDIT, L"Taking photos", false, false, true},
          {L"Failed", S::IDLE, L"Ready", false, true, false, 0, 1, kCancelled},
          {L"Paid", S::RESULT, L"Ready", false, false, false, 0, 1, kAccepted}}},
        {ConnectionMode::Kiosk,
         true,
         {{L"Enable", S::INIT, L"Ready.*", true},
          {L"Prints", S::IDLE, L"Ready - prints", false, false, false, 500, 1},
          {L"GIF", S::IDLE, L"Ready - GIF", false, false, false, 300, 2},
          {L"Failed", S::IDLE, L"Ready.*", true, true, false, 0, 1, kCancelled},
          {L"Paid", S::RESULT, L"Ready.*", true, false, false, 0, 1, kAccepted}}},
        {ConnectionMode::Kiosk,
         false,
         {{L"Enable", S::INIT, L"Ready.*", true},
          {L"Prints", S::CREDIT, L"Ready - prints", false, false, false, 500, 1},
          {L"GIF", S::CREDIT, L"Ready - GIF", false, false, false, 300, 2},
          {L"Busy", S::CREDIT, L"Taking photos", false, false, true},
          {L"Failed", S::IDLE, L"Ready.*", true, true, false, 0, 1, kCancelled},
          {L"Paid", S::RESULT, L"Ready.*", true, false, false, 0, 1, kAccepted}}},
    };
    EXPECT_EQ(HelpWorkedExamples().problems, std::vector<std::wstring>{});
    for (const auto& c : cases) {
        SCOPED_TRACE(WorkedExampleId(c.mode, c.selectionFirst));
        const ActionList* example = WorkedExampleOf(c.mode, c.selectionFirst);
        ASSERT_NE(example, nullptr);
        ActionList expected;
        for (const Row& row : c.rows)
            expected.push_back(ActionOf(row));
        EXPECT_EQ(*example, expected);
    }
}

TEST(StandardActions, ARowTheProgramCannotReadIsNamedAndItsExampleLeftOut) {
    const char page[] = R"(<table id="good"><tr><th>name</th></tr>
<tr><td>Enable</td><td>INIT</td><td>Ready &amp; <i>waiting</i></td><td>Enable
reader</td></tr></table>
<table id="bad"><tr><td>Pay</td><td>IDLE</td><td>Ready</td><td>Enable reader; amount five</td></tr>
<tr><td>Paid</td><td>DONE</td><td>Ready</td><td></td></tr></table>
<table><tr><td>Unnamed</td><td>IDLE</td><td>Ready</td><td></td></tr></table>)";
    WorkedExamples read = ParseWorkedExamples(page);
    ASSERT_EQ(read.examples.size(), 1u);
    EXPECT_EQ(read.examples[0].id, "good");
    ASSERT_EQ(read.examples[0].actions.size(), 1u);
    EXPECT_EQ(read.examples[0].actions[0].pattern, L"Ready & waiting");
    EXPECT_EQ(read.problems, (std::vector<std::wstring>{
                                 L"bad, row 'Pay': 'amount five' is not understood",
                                 L"bad, row 'Paid': a name, a reader state and a pattern are needed",
                             }));
}

TEST(StandardActions, PricesAreTypedAsTheCustomerSeesThem) {
    const struct {
        const wchar_t* typed;
        int places;
        int amount; // 0: refused
        const wchar_t* problem;
    } cases[] = {
        {L"5.00", 2, 500, L""},
        {L"5,00", 2, 500, L""},
        {L" 5 ", 2, 500, L""},
        {L"4.5", 2, 450, L""},
        {L".50", 2, 50, L""},
        {L"5.00", 0, 5, L""},
        {L"5", 3, 5000, L""},
        {L"", 2, 0, L"Enter the price as the customer sees it, such as 5.00 or 5,00."},
        {L"0.00", 2, 0, L"A price must be more than 0."},
        {L"5.005", 2, 0, L"'5.005' has more decimal places than the reader counts in (2)."},
        {L"1,000.00", 2, 0,
         L"'1,000.00' is not a price: enter it as the customer sees it, such as 5.00 or 5,00, without a "
         L"currency or "
         L"thousands separators."},
        {L"-5", 2, 0,
         L"'-5' is not a price: enter it as the customer sees it, such as 5.00 or 5,00, without a currency "
         L"or "
         L"thousands separators."},
        {L"€5", 2, 0,
         L"'€5' is not a price: enter it as the customer sees it, such as 5.00 or 5,00, without a currency "
         L"or "
         L"thousands separators."},
        {L".", 2, 0, L"'.' is not a price: enter it as the customer sees it, such as 5.00 or 5,00."},
        {L"99999999.99", 2, 0, L"'99999999.99' is more than the reader can be asked for."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.places << " places");
        TypedPrice price = ParsePrice(c.typed, c.places);
        EXPECT_EQ(price.amount.value_or(0), c.amount);
        EXPECT_EQ(price.problem, c.problem);
    }
}

TEST(StandardActions, EachProductGetsItsOwnPrice) {
    const ActionList& kiosk = *WorkedExampleOf(ConnectionMode::Kiosk, false);
    std::vector<PriceField> fields = PriceFieldsOf(kiosk);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].product, 1);
    EXPECT_EQ(fields[0].label, L"Price of Prints:");
    EXPECT_EQ(fields[1].product, 2);
    EXPECT_EQ(fields[1].label, L"Price of GIF:");
    ActionList priced = PricedActions(kiosk, {650, 250});
    EXPECT_EQ(priced[1].amount, 650);
    EXPECT_EQ(priced[2].amount, 250);
    EXPECT_EQ(priced[3].amount, 0); // the busy cancel asks for nothing

    std::vector<PriceField> session = PriceFieldsOf(*WorkedExampleOf(ConnectionMode::Fotivo, true));
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session[0].label, L"Price of a session:");
}

} // namespace
} // namespace cassivo
