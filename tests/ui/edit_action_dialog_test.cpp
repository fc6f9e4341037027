// The edit-action dialog under Wine: its defaults and caption, the controls it enables for each
// reader state and mode of operation, its refusals and what OK stores, driven through its real
// controls.
#include "dialog_run.h"
#include "settings_run.h"
#include "ui_test_support.h"

#include "settings/photo_booth_apps.h"
#include "ui/edit_action_dialog.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

namespace cassivo {
namespace {

using testing::ComboItems;
using testing::DialogRun;
using testing::IsChecked;
using testing::IsItemEnabled;
using testing::MessageBoxRecorder;
using testing::SetItemText;
using testing::WaitUntil;

// Checks the edit-action dialog from the action it is given to the action it leaves behind.
// EditRun copies an action into the dialog object, starts its modal run and finds the window by
// its caption. A test then types, ticks or selects through messages, presses OK or Cancel, and
// compares the dialog's action member with what should be stored. The fixture registers the common
// controls before a dialog opens and records message boxes, so that a refusal can be counted and
// its text compared. These two constants name the mode argument of EditRun.
constexpr bool kAlwaysIdle = true;
constexpr bool kAuthorizationFirst = false;

// The window is looked up by this text, so a caption that differs appears in the tests as a null
// window. For a new action in authorization-first mode it is "Add Action - Authorization
// first/idle mode".
std::wstring CaptionOf(bool isEdit, bool alwaysIdle) {
    return std::wstring(isEdit ? L"Edit Action" : L"Add Action") +
           (alwaysIdle ? L" - Selection first/always idle mode" : L" - Authorization first/idle mode");
}

// An edit-action dialog for action, run until the test ends it.
class EditRun {
public:
    // Prepared runs while the arguments of run are evaluated: after dialog is constructed and
    // before DialogRun starts the thread that calls DoModal. The dialog therefore opens with its
    // members already set.
    EditRun(const CPhotoBoothAction& action, bool alwaysIdle, int connectionMode = 0, bool isEdit = true)
        : dialog(nullptr, alwaysIdle),
          run(Prepared(dialog, action, connectionMode, isEdit), CaptionOf(isEdit, alwaysIdle)) {}

    HWND Window() const { return run.window; }
    std::wstring Text(int id) const { return run.Text(id); }
    bool PressOk() { return run.PressOk(); }

    // Must stay declared before run, which keeps a reference to it and uses it from the modal
    // thread.
    CEditActionDialog dialog;
    DialogRun<CEditActionDialog> run;

private:
    // Static because it is called before EditRun is fully constructed. It returns the same object
    // it was given, so run refers to the dialog member and not to a copy.
    static CEditActionDialog& Prepared(CEditActionDialog& dialog, const CPhotoBoothAction& action,
                                       int connectionMode, bool isEdit) {
        dialog.action = action;
        // The mode comes in as an int so that a test can pass a number such as 7 as easily as 0, 1
        // or 2.
        dialog.connectionMode = static_cast<ConnectionMode>(connectionMode);
        dialog.isEdit = isEdit;
        return dialog;
    }
};

class EditActionDialogTest : public ::testing::Test {
protected:
    void SetUp() override { testing::InitDialogControls(); }

    // GoogleTest builds a new fixture for each test, so the count starts at 0 there, but it keeps
    // growing over the cases inside one test.
    MessageBoxRecorder boxes;
};

TEST_F(EditActionDialogTest, NewActionOpensWithTheDefaultsAndTheCommandsOfItsMode) {
    // The command list depends on the mode of connection, so the dialog is opened once per mode
    // and its list is compared with OfferedCommandNames for the same number.
    for (int mode : {0, 1, 2, 7}) {
        SCOPED_TRACE(mode);
        EditRun edit(CPhotoBoothAction{}, kAuthorizationFirst, mode, /*isEdit=*/false);
        ASSERT_NE(edit.Window(), nullptr) << "no dialog captioned " << CaptionOf(false, kAuthorizationFirst);
        EXPECT_EQ(edit.Text(IDC_ACTION_NAME), L"");
        EXPECT_EQ(edit.Text(IDC_ACTION_PATTERN), L"");
        EXPECT_FALSE(IsChecked(edit.Window(), IDC_USE_REGEX));
        EXPECT_EQ(edit.Text(IDC_READER_STATE), L"IDLE");
        EXPECT_TRUE(IsChecked(edit.Window(), IDC_ENABLE_READER));
        EXPECT_FALSE(IsChecked(edit.Window(), IDC_TRIGGER_WHEN_FAILS));
        EXPECT_FALSE(IsChecked(edit.Window(), IDC_CANCEL_TRANSACTION));
        EXPECT_EQ(edit.Text(IDC_AMOUNT), L"0");
        EXPECT_EQ(edit.Text(IDC_PRODUCT), L"1");
        EXPECT_EQ(edit.Text(IDC_COMMAND), L"No action");
        EXPECT_EQ(ComboItems(edit.Window(), IDC_READER_STATE),
                  (std::vector<std::wstring>{L"OFF", L"INIT", L"IDLE", L"CREDIT", L"VEND", L"RESULT"}));
        EXPECT_EQ(ComboItems(edit.Window(), IDC_COMMAND),
                  OfferedCommandNames(static_cast<ConnectionMode>(mode)));
        // Comparing with an empty list, instead of checking a count, makes a failure print the
        // labels that do not fit.
        EXPECT_EQ(testing::ClippedLabels(edit.Window()), std::vector<std::wstring>{});
        ASSERT_TRUE(edit.run.End(IDCANCEL));
        EXPECT_EQ(edit.run.result, IDCANCEL);
        // Cancel must leave the action as it was given, here a default-constructed one.
        EXPECT_EQ(edit.dialog.action, CPhotoBoothAction{});
    }
    // The loop saw the caption for adding in authorization-first mode; this run covers the one for
    // editing in always-idle mode.
    EditRun edit(CPhotoBoothAction{}, kAlwaysIdle);
    EXPECT_NE(edit.Window(), nullptr) << "no dialog captioned " << CaptionOf(true, kAlwaysIdle);
    ASSERT_TRUE(edit.run.End(IDCANCEL));
    EXPECT_EQ(boxes.Count(), 0u);
}

// Which of the dependent controls are enabled: "Trigger when transaction fails", "Enable reader",
// the amount and product number with their labels, "Cancel transaction".
struct Enabled {
    bool trigger, enable, payment, cancel;
    bool operator==(const Enabled&) const = default;
};

// Reads payment from the amount field and requires its label, the product field and the product
// label to agree, so one flag can stand for all four. A disagreement fails the test but still
// returns a value to compare.
Enabled EnabledControls(HWND dialog) {
    bool payment = IsItemEnabled(dialog, IDC_AMOUNT);
    for (int id : {IDC_AMOUNT_LABEL, IDC_PRODUCT, IDC_PRODUCT_LABEL})
        EXPECT_EQ(IsItemEnabled(dialog, id), payment) << "amount, product and labels go together: " << id;
    return {IsItemEnabled(dialog, IDC_TRIGGER_WHEN_FAILS), IsItemEnabled(dialog, IDC_ENABLE_READER), payment,
            IsItemEnabled(dialog, IDC_CANCEL_TRANSACTION)};
}

// Lets GoogleTest print the four flags by name when a comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Enabled& e) {
    return out << "trigger " << e.trigger << ", enable " << e.enable << ", payment " << e.payment
               << ", cancel " << e.cancel;
}

TEST_F(EditActionDialogTest, EnablesTheControlsThatFitTheStateAndTheModeOfOperation) {
    // The ticks of a case, set before its state is picked.
    struct Ticks {
        bool enable = true;
        bool cancel = false;
        bool trigger = false;
    };
    // The rows follow these rules. The trigger tick belongs to IDLE, and OFF and RESULT enable
    // nothing. Payment needs the reader enabled; beyond that, INIT and IDLE need always-idle mode,
    // IDLE also needs no trigger tick, and CREDIT needs no cancel tick. Cancel needs CREDIT or
    // VEND with the reader enabled. So CREDIT with cancel ticked gives trigger 0, enable 1,
    // payment 0, cancel 1.
    const struct {
        const char* what;
        bool alwaysIdle;
        ReaderState state;
        Ticks ticks;
        Enabled enabled;
    } cases[] = {
        {"OFF", kAuthorizationFirst, ReaderState::OFF, {}, {false, false, false, false}},
        {"RESULT", kAlwaysIdle, ReaderState::RESULT, {}, {false, false, false, false}},
        {"INIT, authorization first",
         kAuthorizationFirst,
         ReaderState::INIT,
         {},
         {false, true, false, false}},
        {"INIT, always idle", kAlwaysIdle, ReaderState::INIT, {}, {false, true, true, false}},
        {"INIT, always idle, reader disabled",
         kAlwaysIdle,
         ReaderState::INIT,
         {.enable = false},
         {false, true, false, false}},
        {"IDLE, authorization first", kAuthorizationFirst, ReaderState::IDLE, {}, {true, true, false, false}},
        {"IDLE, always idle", kAlwaysIdle, ReaderState::IDLE, {}, {true, true, true, false}},
        {"IDLE, always idle, on failure",
         kAlwaysIdle,
         ReaderState::IDLE,
         {.trigger = true},
         {true, true, false, false}},
        {"IDLE, always idle, reader disabled",
         kAlwaysIdle,
         ReaderState::IDLE,
         {.enable = false},
         {true, true, false, false}},
        {"CREDIT", kAuthorizationFirst, ReaderState::CREDIT, {}, {false, true, true, true}},
        {"CREDIT, cancel",
         kAuthorizationFirst,
         ReaderState::CREDIT,
         {.cancel = true},
         {false, true, false, true}},
        {"CREDIT, reader disabled",
         kAuthorizationFirst,
         ReaderState::CREDIT,
         {.enable = false},
         {false, true, false, false}},
        {"VEND", kAuthorizationFirst, ReaderState::VEND, {}, {false, true, false, true}},
        {"VEND, always idle", kAlwaysIdle, ReaderState::VEND, {.cancel = true}, {false, true, false, true}},
        {"VEND, reader disabled",
         kAlwaysIdle,
         ReaderState::VEND,
         {.enable = false},
         {false, true, false, false}},
    };
    // The mode is fixed when the dialog is constructed, so one dialog is opened per mode and the
    // rows of the other mode are skipped.
    for (bool alwaysIdle : {kAuthorizationFirst, kAlwaysIdle}) {
        EditRun edit(CPhotoBoothAction{.state = ReaderState::OFF}, alwaysIdle);
        ASSERT_NE(edit.Window(), nullptr);
        for (const auto& c : cases) {
            if (c.alwaysIdle != alwaysIdle)
                continue;
            SCOPED_TRACE(c.what);
            // BM_SETCHECK changes a tick without notifying the dialog, and it works on disabled
            // controls too. The ticks are therefore set first, and picking the state afterwards
            // makes the dialog work out its controls from them.
            for (auto [id, checked] : {std::pair{IDC_ENABLE_READER, c.ticks.enable},
                                       std::pair{IDC_CANCEL_TRANSACTION, c.ticks.cancel},
                                       std::pair{IDC_TRIGGER_WHEN_FAILS, c.ticks.trigger}})
                SendMessageW(edit.run.Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
            ASSERT_TRUE(testing::SelectReaderState(edit.Window(), c.state));
            EXPECT_EQ(EnabledControls(edit.Window()), c.enabled);
        }
        ASSERT_TRUE(edit.run.End(IDCANCEL));
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// Unlike the table above, this test uses real clicks, which notify the dialog, so it shows that a
// tick alone updates the controls without a new state being picked.
TEST_F(EditActionDialogTest, ControlStatesFollowTheStateAndTheTicks) {
    EditRun edit(CPhotoBoothAction{}, kAuthorizationFirst, 0, /*isEdit=*/false);
    ASSERT_NE(edit.Window(), nullptr);
    HWND window = edit.Window();
    EXPECT_EQ(EnabledControls(window), (Enabled{true, true, false, false}));

    ASSERT_TRUE(testing::SelectReaderState(window, ReaderState::CREDIT));
    EXPECT_EQ(EnabledControls(window), (Enabled{false, true, true, true}));
    // Ticking cancel turns payment off but leaves the cancel box enabled, so that the operator can
    // untick it again.
    ASSERT_TRUE(testing::Click(window, IDC_CANCEL_TRANSACTION));
    EXPECT_EQ(EnabledControls(window), (Enabled{false, true, false, true}));
    // The reader box starts ticked, so this click unticks it. Payment stays off and the cancel box
    // is now disabled as well.
    ASSERT_TRUE(testing::Click(window, IDC_ENABLE_READER));
    EXPECT_EQ(EnabledControls(window), (Enabled{false, true, false, false}));
    EXPECT_TRUE(IsChecked(window, IDC_CANCEL_TRANSACTION)) << "a disabled control keeps its value";

    ASSERT_TRUE(testing::SelectReaderState(window, ReaderState::OFF));
    EXPECT_EQ(EnabledControls(window), (Enabled{false, false, false, false}));
    ASSERT_TRUE(edit.run.End(IDCANCEL));
    EXPECT_EQ(boxes.Count(), 0u);
}

// The state is refused at two points: when the operator picks it, and on OK when the action
// already had it as the dialog opened.
TEST_F(EditActionDialogTest, CreditIsRefusedInAlwaysIdleMode) {
    {
        EditRun edit(CPhotoBoothAction{.name = L"Start", .state = ReaderState::INIT, .pattern = L"Ready"},
                     kAlwaysIdle);
        ASSERT_NE(edit.Window(), nullptr);
        ASSERT_TRUE(testing::SelectReaderState(edit.Window(), ReaderState::CREDIT));
        // One box from the selection alone, before OK is pressed. The assertion also guards the
        // indexing of Shown() below.
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text,
                  L"CREDIT state is not available in 'Selection first/always idle' mode");
        EXPECT_EQ(boxes.Shown()[0].caption, L"Cassivo");
        EXPECT_EQ(boxes.Shown()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(edit.Text(IDC_READER_STATE), L"INIT") << "the previous state comes back";
        EXPECT_TRUE(edit.PressOk());
        EXPECT_EQ(edit.dialog.action.state, ReaderState::INIT);
    }
    // An action from an authorization-first configuration opens as it is, but is not accepted.
    CPhotoBoothAction credit{
        .name = L"Pay", .state = ReaderState::CREDIT, .pattern = L"Ready", .amount = 200};
    // No warning is expected on opening: the total of 2 after OK is one box from the first dialog
    // and one from this OK.
    EditRun edit(credit, kAlwaysIdle);
    ASSERT_NE(edit.Window(), nullptr);
    EXPECT_EQ(edit.Text(IDC_READER_STATE), L"CREDIT");
    EXPECT_FALSE(edit.PressOk());
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, L"CREDIT state is not available in 'Selection first/always idle' mode");
    EXPECT_EQ(edit.dialog.action, credit) << "nothing stored";

    // Leaving CREDIT is enough to make the action acceptable. The amount of 200 survives because
    // an IDLE action in always-idle mode with the reader enabled carries a payment.
    ASSERT_TRUE(testing::SelectReaderState(edit.Window(), ReaderState::IDLE));
    EXPECT_TRUE(edit.PressOk());
    EXPECT_EQ(edit.dialog.action.state, ReaderState::IDLE);
    EXPECT_EQ(edit.dialog.action.amount, 200) << "always idle: an IDLE action requests the payment";
    EXPECT_EQ(boxes.Count(), 2u);
}

TEST_F(EditActionDialogTest, OkStoresTheFieldsByTheRulesOfTheModeOfOperation) {
    const CPhotoBoothAction base{.name = L"Pay", .pattern = L"Ready"};
    // What the operator types into a control before pressing OK.
    struct Typed {
        int id;
        const wchar_t* text;
    };
    const struct {
        const char* what;
        bool alwaysIdle;
        int connectionMode;
        CPhotoBoothAction action;
        std::optional<Typed> typed;
        CPhotoBoothAction stored;
    } cases[] = {
        {"a VEND action loses its cancel tick in authorization-first mode",
         kAuthorizationFirst,
         0,
         {.name = L"Pay", .state = ReaderState::VEND, .pattern = L"Ready", .cancel = true},
         std::nullopt,
         {.name = L"Pay", .state = ReaderState::VEND, .pattern = L"Ready", .cancel = false}},
        {"... and keeps it in always-idle mode",
         kAlwaysIdle,
         0,
         {.name = L"Pay", .state = ReaderState::VEND, .pattern = L"Ready", .cancel = true},
         std::nullopt,
         {.name = L"Pay", .state = ReaderState::VEND, .pattern = L"Ready", .cancel = true}},
        {"an amount of an IDLE action is 0 in authorization-first mode", kAuthorizationFirst, 0, base,
         Typed{IDC_AMOUNT, L"500"}, base},
        {"an amount of an INIT action is 0 in authorization-first mode",
         kAuthorizationFirst,
         0,
         {.name = L"Pay", .state = ReaderState::INIT, .pattern = L"Ready"},
         Typed{IDC_AMOUNT, L"500"},
         {.name = L"Pay", .state = ReaderState::INIT, .pattern = L"Ready"}},
        {"an IDLE action requests the amount in always-idle mode",
         kAlwaysIdle,
         0,
         base,
         Typed{IDC_AMOUNT, L"500"},
         {.name = L"Pay", .pattern = L"Ready", .amount = 500}},
        {"a CREDIT action requests the amount",
         kAuthorizationFirst,
         0,
         {.name = L"Pay", .state = ReaderState::CREDIT, .pattern = L"Ready", .amount = 100, .product = 2},
         Typed{IDC_AMOUNT, L" 750 "},
         {.name = L"Pay", .state = ReaderState::CREDIT, .pattern = L"Ready", .amount = 750, .product = 2}},
        {"the name is stored without blanks at its ends",
         kAuthorizationFirst,
         0,
         base,
         Typed{IDC_ACTION_NAME, L"  Pay now\t"},
         {.name = L"Pay now", .pattern = L"Ready"}},
        {"a pattern of blanks is a pattern",
         kAuthorizationFirst,
         0,
         base,
         Typed{IDC_ACTION_PATTERN, L"  "},
         {.name = L"Pay", .pattern = L"  "}},
        {"a command is selected by its beginning in any case",
         kAuthorizationFirst,
         2,
         {.name = L"Pay", .pattern = L"Ready", .command = L"payment c"},
         std::nullopt,
         {.name = L"Pay", .pattern = L"Ready", .command = L"Payment cancelled"}},
        {"a command the mode's list does not offer is kept",
         kAuthorizationFirst,
         2,
         {.name = L"Pay", .pattern = L"Ready", .command = L"Start photobooth"},
         std::nullopt,
         {.name = L"Pay", .pattern = L"Ready", .command = L"Start photobooth"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditRun edit(c.action, c.alwaysIdle, c.connectionMode);
        ASSERT_NE(edit.Window(), nullptr);
        if (c.typed)
            SetItemText(edit.Window(), c.typed->id, c.typed->text);
        EXPECT_TRUE(edit.PressOk());
        EXPECT_EQ(edit.dialog.action, c.stored) << edit.dialog.action.ToJson();
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(EditActionDialogTest, CommandsAreChosenByName) {
    EditRun edit(CPhotoBoothAction{.name = L"Pay", .pattern = L"Ready", .command = L"Start photobooth"},
                 kAlwaysIdle, 2);
    ASSERT_NE(edit.Window(), nullptr);
    // A command the Kiosk's list does not offer is shown as its last item and kept by OK.
    EXPECT_EQ(edit.Text(IDC_COMMAND), L"Start photobooth");
    EXPECT_EQ(ComboItems(edit.Window(), IDC_COMMAND),
              (std::vector<std::wstring>{L"No action", L"Payment accepted", L"Payment cancelled",
                                         L"Start photobooth"}));
    ASSERT_TRUE(testing::SelectComboItem(edit.Window(), IDC_COMMAND, 1));
    EXPECT_TRUE(edit.PressOk());
    EXPECT_EQ(edit.dialog.action.command, L"Payment accepted");

    EditRun noAction(CPhotoBoothAction{.name = L"Pay", .pattern = L"Ready", .command = L"Payment accepted"},
                     kAlwaysIdle, 2);
    ASSERT_NE(noAction.Window(), nullptr);
    EXPECT_EQ(noAction.Text(IDC_COMMAND), L"Payment accepted");
    ASSERT_TRUE(testing::SelectComboItem(noAction.Window(), IDC_COMMAND, 0));
    EXPECT_TRUE(noAction.PressOk());
    EXPECT_EQ(noAction.dialog.action.command, L"") << "\"No action\" sends nothing";

    EditRun kept(CPhotoBoothAction{.name = L"Paid",
                                   .state = ReaderState::RESULT,
                                   .pattern = L"Ready",
                                   .command = L"Payment accepted"},
                 kAlwaysIdle, 1);
    ASSERT_NE(kept.Window(), nullptr);
    EXPECT_EQ(kept.Text(IDC_COMMAND), L"Payment accepted") << "the iPad's standard Paid action";
    EXPECT_TRUE(kept.PressOk());
    EXPECT_EQ(kept.dialog.action.command, L"Payment accepted");
}

TEST_F(EditActionDialogTest, IncompleteInputAndUnusableRegularExpressionsAreRefusedWithAWarning) {
    const CPhotoBoothAction action{.name = L"Pay", .pattern = L"Ready", .command = L"Payment accepted"};
    // Each row spoils one input of an otherwise complete action. A name of blanks and a tab counts
    // as missing, while the last row has paired parentheses and is refused for its back-reference.
    const struct {
        int id;
        const wchar_t* text;
        bool isRegEx;
        const wchar_t* message;
    } cases[] = {
        {IDC_ACTION_NAME, L"", false, L"Please enter a name for the action"},
        {IDC_ACTION_NAME, L" \t ", false, L"Please enter a name for the action"},
        {IDC_ACTION_PATTERN, L"", false, L"Please enter a pattern to trigger the ation"},
        {IDC_ACTION_PATTERN, L"(Ready", true,
         L"Invalid regular expression: the parentheses ( ) do not pair up"},
        {IDC_ACTION_PATTERN, L"(Ready) \\1", true,
         L"Invalid regular expression: a back-reference (\\1 to \\9) is not supported: matching it may take "
         L"hours "
         L"on a long status"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The recorder belongs to the fixture and counts over all rows, so a row checks for one
        // box more than before.
        const std::size_t before = boxes.Count();
        EditRun edit(action, kAuthorizationFirst, 2);
        ASSERT_NE(edit.Window(), nullptr);
        SetItemText(edit.Window(), c.id, c.text);
        // The action starts with the regular expression box unticked, so a single click ticks it.
        // The pattern is already in place and is checked as an expression on OK.
        if (c.isRegEx) {
            ASSERT_TRUE(testing::Click(edit.Window(), IDC_USE_REGEX));
        }
        EXPECT_FALSE(edit.PressOk()) << "the dialog stays open";
        ASSERT_EQ(boxes.Count(), before + 1);
        const MessageBoxRequest box = boxes.Shown().back();
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, L"Cassivo");
        EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(edit.Text(c.id), c.text) << "the input stays as typed";
        EXPECT_EQ(edit.dialog.action, action) << "nothing stored";
        // The refused dialog is still open and must be ended here. The action is compared once
        // more because Cancel must not store the rejected input either.
        ASSERT_TRUE(edit.run.End(IDCANCEL));
        EXPECT_EQ(edit.dialog.action, action);
    }
}

TEST_F(EditActionDialogTest, ARegularExpressionIsAcceptedWhenItCanBeMatched) {
    const CPhotoBoothAction action{.name = L"Pay", .pattern = L"Ready", .command = L"Payment accepted"};
    // The same unpaired parenthesis that is refused as an expression is fine as plain text. The
    // second pattern, a repeated group around a repetition, must be accepted as an expression.
    const struct {
        const wchar_t* pattern;
        bool isRegEx;
    } cases[] = {{L"(Ready", false}, {L"(.*)*Ready", true}};
    for (const auto& c : cases) {
        // Traces the row's index, 0 or 1, worked out from its address in the array.
        SCOPED_TRACE(&c - cases);
        EditRun edit(action, kAuthorizationFirst);
        ASSERT_NE(edit.Window(), nullptr);
        SetItemText(edit.Window(), IDC_ACTION_PATTERN, c.pattern);
        if (c.isRegEx) {
            ASSERT_TRUE(testing::Click(edit.Window(), IDC_USE_REGEX));
        }
        EXPECT_TRUE(edit.PressOk());
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(edit.dialog.action.pattern, c.pattern);
        EXPECT_EQ(edit.dialog.action.isRegEx, c.isRegEx);
    }
}

TEST_F(EditActionDialogTest, NumbersOutOfRangeAreReportedWhenTheDialogOpensAndRefusedOnOk) {
    // Two rows hold a number outside its range from the start, product 0 below 1 and amount
    // 1000001 above 1000000. The third starts valid and is spoiled by typing. The valid text is
    // one that lies at the end of its range, so the limits themselves are accepted.
    const struct {
        const char* what;
        CPhotoBoothAction action;
        int field;
        const wchar_t* typed; // null: the number the action holds
        const wchar_t* message;
        const wchar_t* valid;
    } cases[] = {
        {"product 0, as a file without one gives it",
         {.name = L"Pay", .state = ReaderState::CREDIT, .pattern = L"Ready", .product = 0},
         IDC_PRODUCT,
         nullptr,
         L"Enter an integer between 1 and 100.",
         L"100"},
        {"an amount above the highest",
         {.name = L"Pay", .state = ReaderState::CREDIT, .pattern = L"Ready", .amount = 1000001},
         IDC_AMOUNT,
         nullptr,
         L"Enter an integer between 0 and 1000000.",
         L"1000000"},
        {"an amount that is no number",
         {.name = L"Pay", .state = ReaderState::CREDIT, .pattern = L"Ready", .amount = 5},
         IDC_AMOUNT,
         L"5 EUR",
         L"Enter an integer.",
         L"0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A recorder per row starts at 0, so the box shown on opening can be counted exactly. It
        // is declared before edit and so outlives the run that reports to it.
        MessageBoxRecorder shown;
        EditRun edit(c.action, kAuthorizationFirst);
        ASSERT_NE(edit.Window(), nullptr);
        if (c.typed) {
            EXPECT_EQ(shown.Count(), 0u);
            SetItemText(edit.Window(), c.field, c.typed);
            // Any recomputation of the control states checks the numbers.
            ASSERT_TRUE(testing::Click(edit.Window(), IDC_ENABLE_READER));
            // The second click ticks the reader box again, so the dialog is back in its former
            // state. One warning per click makes the 2 expected below.
            ASSERT_TRUE(testing::Click(edit.Window(), IDC_ENABLE_READER));
            ASSERT_EQ(shown.Count(), 2u);
        } else {
            ASSERT_EQ(shown.Count(), 1u) << "reported as the dialog opens";
        }
        EXPECT_EQ(shown.Shown()[0].text, c.message);
        EXPECT_EQ(shown.Shown()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));

        // This is 1 for a number that was wrong on opening and 2 for the typed one; OK must add
        // exactly one more.
        const std::size_t before = shown.Count();
        EXPECT_FALSE(edit.PressOk());
        ASSERT_EQ(shown.Count(), before + 1);
        EXPECT_EQ(shown.Shown().back().text, c.message);
        // PressOk has returned, so its handler is done and the focus can be read at once from the
        // modal thread.
        EXPECT_EQ(GetDlgCtrlID(testing::FocusOf(edit.run.modal.ThreadId())), c.field)
            << "the field has the focus";

        SetItemText(edit.Window(), c.field, c.valid);
        EXPECT_TRUE(edit.PressOk());
        // The field decides which member is compared: the first row expects product 100, the
        // others amounts of 1000000 and 0.
        EXPECT_EQ(c.field == IDC_PRODUCT ? edit.dialog.action.product : edit.dialog.action.amount,
                  std::stoi(c.valid));
        // Correcting the number and pressing OK must not bring up another warning.
        EXPECT_EQ(shown.Count(), before + 1);
    }
}

} // namespace
} // namespace cassivo
