// The dialog layer on real Win32 dialogs: a dialog with a field of each kind runs modally on a
// thread of its own and is driven with window messages, as an operator would drive it.
#include "test_dialog.h"
#include "ui_test_support.h"

#include "ui/data_exchange.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace cassivo {
namespace {

using testing::ItemText;
using testing::MessageBoxRecorder;
using testing::ModalRun;
using testing::WaitUntil;

// Checks how values travel between a dialog's members and its controls, and what the operator sees
// when one is refused. FieldsDialog declares one exchange per member, and FieldsRun opens it with
// given values and turns test steps into messages. Load and Save run the exchange while the dialog
// stays open; OK runs it too and closes the dialog when nothing is refused. Tests about warnings
// use a MessageBoxRecorder to count them, while the last test shows a real box. The dialog's
// members are read after the message or run that writes them has finished.
struct Fields {
    std::wstring name = L"Pay";
    int port = 3;
    int amount = 150;
    bool enabled = false;
    std::wstring mode = L"Fotivo";
};

// Messages the test sends to run the exchange on the dialog's own thread: kLoadMessage puts
// pending into the members and the controls; kSaveMessage takes the controls into the members
// and returns whether every check passed.
constexpr UINT kLoadMessage = WM_APP + 1;
constexpr UINT kSaveMessage = WM_APP + 2;

class FieldsDialog : public Dialog {
public:
    explicit FieldsDialog(const Fields& fields) : Dialog(IDD_TEST_FIELDS), fields(fields) {}
    Fields fields;
    // Written by the test thread before it sends kLoadMessage; the send blocks until the handler
    // has copied it, so the two threads do not use it at once.
    Fields pending;

protected:
    bool OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        if (message == kLoadMessage) {
            fields = pending;
            return UpdateData(false);
        }
        if (message == kSaveMessage) {
            // The outcome travels in result, while the return value says the message was handled.
            // A refused field thus reaches the sender as 0.
            result = UpdateData(true);
            return true;
        }
        return false;
    }

    bool OnInitDialog() override {
        // The items must be in the list before the controls are filled, because ComboString
        // selects among them.
        for (const wchar_t* item : {L"Fotivo", L"Orvane Booth for iPad", L"Orvane Kiosk"})
            SendDlgItemMessageW(Handle(), IDC_TEST_MODE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return Dialog::OnInitDialog();
    }
    // The order of these calls is the order of checking: a refused port leaves name taken, but
    // port, amount, enabled and mode as they were.
    void DoDataExchange(DataExchange& exchange) override {
        exchange.Text(IDC_TEST_NAME, fields.name);
        exchange.Integer(IDC_TEST_PORT, fields.port, 1, 50);
        exchange.Integer(IDC_TEST_AMOUNT, fields.amount, 0, 1000000);
        exchange.Check(IDC_TEST_ENABLED, fields.enabled);
        exchange.ComboString(IDC_TEST_MODE, fields.mode);
    }
};

// One run of the fields dialog: started with fields, ended with what DoModal returned.
class FieldsRun {
public:
    explicit FieldsRun(const Fields& fields)
        : dialog(fields), run([this] { result = dialog.DoModal(); }),
          window(run.WaitForWindow(L"#32770", L"Fields")) {}

    HWND Item(int id) const { return GetDlgItem(window, id); }
    void SetText(int id, const std::wstring& text) {
        SendMessageW(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    void Click(int id) { SendMessageW(Item(id), BM_CLICK, 0, 0); }
    void Load(const Fields& fields) {
        dialog.pending = fields;
        SendMessageW(window, kLoadMessage, 0, 0);
    }
    bool Save() { return SendMessageW(window, kSaveMessage, 0, 0) != 0; }
    // GetFocus would report the calling thread's focus, so the dialog's thread is asked instead.
    // The zeroed structure gives null when the query fails.
    HWND Focus() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(run.ThreadId(), &info);
        return info.hwndFocus;
    }
    // Ends the run and gives what the dialog's members hold afterwards.
    const Fields& End() {
        // A run that OK has already closed has no button left to click.
        if (!run.Finished())
            Click(IDCANCEL);
        EXPECT_TRUE(run.WaitForEnd());
        return dialog.fields;
    }

    // Declaration order matters here: the lambda given to run uses dialog and result from another
    // thread, so both must exist before run starts, and window is looked up through run.
    FieldsDialog dialog;
    // A plain value written by the dialog's thread when DoModal returns; read it after WaitForEnd.
    INT_PTR result = 0;
    ModalRun run;
    HWND window;
};

TEST(DataExchange, FillsTheControlsAndTakesThemBackOnOk) {
    MessageBoxRecorder boxes;
    // "orvane k" differs from "Orvane Booth for iPad" at its eighth character, so the first item
    // it begins is "Orvane Kiosk", index 2.
    FieldsRun run({L"Café ☕ 𝄞", 7, 1000000, true, L"orvane k"});
    ASSERT_NE(run.window, nullptr) << "the dialog did not appear";
    EXPECT_EQ(ItemText(run.window, IDC_TEST_NAME), L"Café ☕ 𝄞");
    EXPECT_EQ(ItemText(run.window, IDC_TEST_PORT), L"7");
    EXPECT_EQ(ItemText(run.window, IDC_TEST_AMOUNT), L"1000000");
    EXPECT_EQ(SendMessageW(run.Item(IDC_TEST_ENABLED), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(run.Item(IDC_TEST_MODE), CB_GETCURSEL, 0, 0), 2)
        << "first item beginning with the text";

    run.SetText(IDC_TEST_NAME, L"Paid");
    // Blanks around a number are accepted: " 12 " is taken as 12.
    run.SetText(IDC_TEST_PORT, L" 12 ");
    run.Click(IDC_TEST_ENABLED);
    SendMessageW(run.Item(IDC_TEST_MODE), CB_SETCURSEL, 1, 0);
    run.Click(IDOK);
    ASSERT_TRUE(run.run.WaitForEnd());
    EXPECT_EQ(run.result, IDOK);
    // The amount was not touched, so it must come back as the 1000000 it was filled with; the
    // click turned enabled from true to false.
    const Fields& taken = run.dialog.fields;
    EXPECT_EQ(taken.name, L"Paid");
    EXPECT_EQ(taken.port, 12);
    EXPECT_EQ(taken.amount, 1000000);
    EXPECT_FALSE(taken.enabled);
    EXPECT_EQ(taken.mode, L"Orvane Booth for iPad");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(DataExchange, ComboBoxSelectsByPrefixWithoutRegardToCase) {
    // takenBack is the full text of the selected item, not the text that selected it: "orvane"
    // begins items 1 and 2, the first one wins, and "Orvane Booth for iPad" comes back.
    const struct {
        const wchar_t* text;
        LRESULT selected;
        const wchar_t* takenBack;
    } cases[] = {
        {L"Fotivo", 0, L"Fotivo"},
        {L"FOTIVO", 0, L"Fotivo"},
        {L"orvane", 1, L"Orvane Booth for iPad"},
        {L"Orvane Kiosk", 2, L"Orvane Kiosk"},
        {L"Kiosk", CB_ERR, L""}, // not the beginning of any item: nothing selected
    };
    FieldsRun run(Fields{});
    ASSERT_NE(run.window, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the selection left by the previous case. Otherwise "Kiosk" would start with index
        // 2 selected and could not show that nothing was found.
        SendMessageW(run.Item(IDC_TEST_MODE), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        Fields fields;
        fields.mode = c.text;
        run.Load(fields);
        EXPECT_EQ(SendMessageW(run.Item(IDC_TEST_MODE), CB_GETCURSEL, 0, 0), c.selected);
        EXPECT_TRUE(run.Save());
        EXPECT_EQ(run.dialog.fields.mode, c.takenBack);
    }
}

TEST(DataExchange, IntegerFieldsRefuseWhatIsNotAnIntegerInRange) {
    const std::wstring notInteger = L"Enter an integer.";
    // A number that does not fit an int, such as 99999999999, counts as no integer, while
    // -2147483648 still fits and fails on the range.
    const struct {
        int field;
        const wchar_t* text;
        std::wstring message;
    } cases[] = {
        {IDC_TEST_PORT, L"", notInteger},
        {IDC_TEST_PORT, L"abc", notInteger},
        {IDC_TEST_PORT, L"5x", notInteger},
        {IDC_TEST_PORT, L"1 2", notInteger},
        {IDC_TEST_PORT, L"+", notInteger},
        {IDC_TEST_PORT, L"99999999999", notInteger},
        {IDC_TEST_PORT, L"0", L"Enter an integer between 1 and 50."},
        {IDC_TEST_PORT, L"51", L"Enter an integer between 1 and 50."},
        {IDC_TEST_PORT, L"-2147483648", L"Enter an integer between 1 and 50."},
        {IDC_TEST_AMOUNT, L"-1", L"Enter an integer between 0 and 1000000."},
        {IDC_TEST_AMOUNT, L"1000001", L"Enter an integer between 0 and 1000000."},
    };
    MessageBoxRecorder boxes;
    FieldsRun run(Fields{});
    ASSERT_NE(run.window, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::size_t shownBefore = boxes.Count();
        // Puts the focus on the name field, so that finding it on the refused field later proves
        // that it was moved.
        SendMessageW(run.window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(run.Item(IDC_TEST_NAME)), TRUE);
        Fields before;
        run.Load(before);
        run.SetText(IDC_TEST_NAME, L"Changed");
        // Port and amount get valid values that differ from the loaded 3 and 150, then the case
        // overwrites one of them. A member that changed or stayed can so be told apart.
        run.SetText(IDC_TEST_PORT, L"9");
        run.SetText(IDC_TEST_AMOUNT, L"77");
        run.SetText(c.field, c.text);
        run.Click(IDC_TEST_ENABLED);
        EXPECT_FALSE(run.Save());

        ASSERT_EQ(boxes.Count(), shownBefore + 1);
        MessageBoxRequest shown = boxes.Shown().back();
        EXPECT_EQ(shown.text, c.message);
        EXPECT_EQ(shown.caption, L"Cassivo");
        EXPECT_EQ(shown.type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(shown.owner, run.window);
        EXPECT_TRUE(WaitUntil([&] { return run.Focus() == run.Item(c.field); }))
            << "the field gets the focus";

        // Fields before the failing one were taken; the failing one and those after it were not.
        const Fields& kept = run.dialog.fields;
        EXPECT_EQ(kept.name, L"Changed");
        EXPECT_EQ(kept.port, c.field == IDC_TEST_AMOUNT ? 9 : before.port);
        EXPECT_EQ(kept.amount, before.amount);
        EXPECT_EQ(kept.enabled, before.enabled);
    }

    // OK with a refused field keeps the dialog open.
    run.SetText(IDC_TEST_PORT, L"51");
    // The amount still holds 1000001 from the last case, but the port is checked first, so the
    // warning names 1 to 50.
    run.Click(IDOK);
    EXPECT_EQ(boxes.Shown().back().text, L"Enter an integer between 1 and 50.");
    EXPECT_FALSE(run.run.Finished());
    run.End();
    EXPECT_EQ(run.result, IDCANCEL);
}

TEST(SystemMessageBox, TheSystemBoxShowsTheTextWithTheProgramsCaption) {
    int answer = 0;
    ModalRun run([&] { answer = ShowMessageBox(nullptr, L"Log is empty", MB_OK | MB_ICONWARNING); });
    HWND box = run.WaitForWindow(L"#32770", L"Cassivo");
    ASSERT_NE(box, nullptr) << "no message box appeared";
    bool textShown = false;
    // The callback has no captures, as a Win32 callback requires, so the flag's address goes
    // through the LPARAM. Returning TRUE continues to the next child.
    EnumChildWindows(
        box,
        [](HWND child, LPARAM found) {
            if (WindowText(child) == L"Log is empty")
                *reinterpret_cast<bool*>(found) = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&textShown));
    EXPECT_TRUE(textShown);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(answer, IDOK);
}

} // namespace
} // namespace cassivo
