// The Settings... button of the main window under Wine: the settings password prompt, the copies
// handed to the settings dialog and taken back on OK, the registry written at once, and
// screenshots of the three dialogs kept in the build tree.
#include "dialog_run.h"
#include "main_window_run.h"
#include "screenshot.h"
#include "settings_run.h"
#include "ui_test_support.h"

#include "settings/registry_key.h"
#include "settings/registry_settings.h"
#include "settings/settings_password.h"
#include "support/temp_folder.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::ClassName;
using testing::FileDialogRecorder;
using testing::kPay;
using testing::MainWindowRun;
using testing::MessageBoxRecorder;
using testing::SetItemText;
using testing::SettingsWithNoAdapterPorts;
using testing::TempFolder;
using testing::TestRegistryKey;
using testing::WaitUntil;

// Drives the main window's Settings... button from the test thread while MainWindowRun runs the
// window on another. A test stores settings in its own registry key before it starts the window,
// posts the click, waits for the prompt or the settings dialog by caption, edits its controls and
// ends it. It then compares the registry, the recorded message boxes and what the window shows.
// EndSettings returns after the main window's thread has answered again, so the registry can be
// read straight away. The key belongs to the fixture and outlives the window, which writes to it
// once more on closing.
class SettingsFlowTest : public ::testing::Test {
protected:
    // Gives the value as kept in the registry, which is the enciphered form, read afresh on every
    // call.
    std::wstring StoredPassword() { return registry.Stored().settingsPassword; }

    // Presses Settings... (its handler shows modal windows, so the click is posted).
    static void PressSettings(MainWindowRun& main) { testing::PostClick(main.window, IDC_SETTINGS_BUTTON); }
    // #32770 is the window class Windows gives to dialog boxes. The caption must match in full, so
    // the "Settings Password" prompt is not taken for this dialog.
    static HWND WaitForSettings(MainWindowRun& main) {
        return main.modal.WaitForWindow(L"#32770", L"Settings");
    }
    static HWND WaitForPrompt(MainWindowRun& main) {
        return main.modal.WaitForWindow(L"#32770", L"Settings Password");
    }
    // Whether the main window's thread shows a window with the caption. Anything the last posted
    // click opens exists once the thread has answered a message sent after it.
    static bool Shows(MainWindowRun& main, const std::wstring& caption) {
        // WM_NULL does nothing by itself; waiting for its answer is what lets the caller treat a
        // missing window as a real result and not as one that came too early.
        testing::SendAndWait(main.window, WM_NULL);
        auto windows = testing::ThreadWindows(main.modal.ThreadId());
        return std::any_of(windows.begin(), windows.end(), [&](HWND window) {
            return IsWindowVisible(window) && WindowText(window) == caption;
        });
    }
    // Ends the settings dialog with a button and waits until the main window's Settings... has
    // done what follows.
    static bool EndSettings(MainWindowRun& main, HWND dialog, int button) {
        // The dialog's window is gone before the code that opened it carries on. The message sent
        // next is answered once the thread fetches messages again, after the settings have been
        // taken over and written.
        return EndWith(dialog, button) && testing::SendAndWait(main.window, WM_NULL);
    }
    // Ends a dialog with a button and waits until it is gone.
    static bool EndWith(HWND dialog, int button) {
        testing::PostClick(dialog, button);
        return WaitUntil([&] { return !IsWindow(dialog); });
    }
    // True means that the prompt closed, not that the password was right; the caller has to look
    // for the message or the settings dialog.
    static bool Answer(HWND prompt, const std::wstring& password) {
        SetItemText(prompt, IDC_PASSWORD, password);
        return EndWith(prompt, IDOK);
    }

    void SetUp() override { testing::InitDialogControls(); }

    TestRegistryKey registry;
};

TEST_F(SettingsFlowTest, WithoutPasswordTheSettingsOpenAtOnceAndOkKeepsThemAtOnce) {
    Settings settings = SettingsWithNoAdapterPorts();
    settings.fotivoActions = {kPay};
    registry.Store(settings);
    MessageBoxRecorder boxes;
    MainWindowRun main(registry.path);
    ASSERT_NE(main.window, nullptr);

    PressSettings(main);
    HWND dialog = WaitForSettings(main);
    ASSERT_NE(dialog, nullptr) << "the settings dialog did not open";
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), main.window);
    EXPECT_EQ(testing::ItemText(dialog, IDC_PASSWORD), L"");
    EXPECT_EQ(testing::ItemText(dialog, IDC_MIN_COM_PORT), L"40");
    EXPECT_EQ(testing::RowCount(GetDlgItem(dialog, IDC_ACTION_LIST)), 1);

    ASSERT_TRUE(testing::SelectComboItem(dialog, IDC_MODE, 2));
    SetItemText(dialog, IDC_MAX_COM_PORT, L"42");
    ASSERT_TRUE(testing::Click(dialog, IDC_DISABLE_WHEN_NOT_IN_BOOTH_MODE));
    SetItemText(dialog, IDC_JOURNAL_FOLDER, L"\\\\nas\\booths");
    SetItemText(dialog, IDC_BOOTH_NAME, L"Hall: 2");
    ASSERT_TRUE(EndSettings(main, dialog, IDOK));

    Settings expected = settings;
    expected.connectionMode = ConnectionMode::Kiosk;
    expected.maxComPort = 42;
    expected.disableWhenNotInPhotoBoothMode = true;
    expected.journalFolder = L"\\\\nas\\booths";
    expected.boothName = L"Hall: 2";
    EXPECT_EQ(registry.Stored(), expected) << "written as soon as the settings are accepted";
    // The journal is never moved while the program runs.
    std::vector<std::wstring> log = main.LogLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::wstring& line) {
                                return line.ends_with(L" The payment journal goes on in \\\\nas\\booths as "
                                                      L"booth Hall_ 2 when Cassivo starts again");
                            }))
        << log.size() << " lines";
    // The Kiosk's list is empty: the line says what to do.
    EXPECT_TRUE(WaitUntil([&] {
        return main.Text(IDC_BOOTH_STATUS) ==
               L"No actions for Orvane Kiosk yet: Settings..., Standard actions...";
    })) << "the tick goes on in the new mode: "
        << main.Text(IDC_BOOTH_STATUS);

    registry.DeleteKey();
    ASSERT_TRUE(main.Close());
    EXPECT_EQ(registry.Stored(), expected);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SettingsFlowTest, CancelChangesNothingEvenAfterALoad) {
    Settings settings = SettingsWithNoAdapterPorts();
    settings.fotivoActions = {kPay};
    registry.Store(settings);
    TempFolder folder;
    // The action is JSON inside the XML element and gives just a name. Mode 2 differs from the
    // mode the dialog opens in.
    TempFolder::Write(folder.File(L"kiosk.xml"),
                      "<orvane_cassivo_utility><action_settings><alwaysIdle>false</alwaysIdle>"
                      "<connectionMode>2</connectionMode><actions><action>{\"name\":\"Loaded\"}</action>"
                      "</actions></action_settings></orvane_cassivo_utility>");
    MessageBoxRecorder boxes;
    FileDialogRecorder files;
    MainWindowRun main(registry.path);
    ASSERT_NE(main.window, nullptr);
    registry.DeleteKey(); // from here on the registry shows whatever the main window writes

    PressSettings(main);
    HWND dialog = WaitForSettings(main);
    ASSERT_NE(dialog, nullptr);
    files.Answer(folder.File(L"kiosk.xml"));
    ASSERT_TRUE(testing::Click(dialog, IDC_LOAD_ACTIONS));
    // Makes sure that the load took effect; otherwise Cancel would have nothing to discard and the
    // test would prove little.
    ASSERT_EQ(testing::ItemText(dialog, IDC_MODE), L"Orvane Kiosk");
    SetItemText(dialog, IDC_PASSWORD, L"not kept");
    ASSERT_TRUE(EndSettings(main, dialog, IDCANCEL));
    EXPECT_FALSE(registry.HasValue(L"connectionMode")) << "nothing written on Cancel";

    ASSERT_TRUE(main.Close());
    // Closing writes the settings the main window holds in memory. Equal to the stored ones, they
    // show that neither the loaded file nor the typed password got through.
    EXPECT_EQ(registry.Stored(), settings);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SettingsFlowTest, APasswordIsAskedForStoredEncipheredAndRemoved) {
    registry.Store(SettingsWithNoAdapterPorts());
    MessageBoxRecorder boxes;
    MainWindowRun main(registry.path);
    ASSERT_NE(main.window, nullptr);
    // Mixes a letter beyond ASCII with a symbol beyond Latin-1, so a conversion through a narrow
    // code page would lose characters.
    const std::wstring password = L"Pässwort 1 ♥";

    PressSettings(main);
    HWND dialog = WaitForSettings(main);
    ASSERT_NE(dialog, nullptr);
    SetItemText(dialog, IDC_PASSWORD, password);
    ASSERT_TRUE(EndSettings(main, dialog, IDOK));
    const std::wstring stored = StoredPassword();
    ASSERT_FALSE(stored.empty()) << "the password is kept at once";
    EXPECT_EQ(stored.find(L"Pässwort"), std::wstring::npos) << "never in the clear";
    // Finding no other character means the stored text is made up of hexadecimal digits alone.
    EXPECT_EQ(stored.find_first_not_of(L"0123456789abcdefABCDEF"), std::wstring::npos) << stored;
    // Deciphering needs the same registry key, since the key the password is enciphered with is
    // kept there.
    EXPECT_EQ(DecipherPassword(stored, *registry.Key()), password);

    // The prompt: its template, and the entry typed as hidden characters.
    PressSettings(main);
    HWND prompt = WaitForPrompt(main);
    ASSERT_NE(prompt, nullptr) << "no password prompt";
    EXPECT_EQ(GetWindow(prompt, GW_OWNER), main.window);
    std::vector<std::wstring> controls;
    // Walks the children in Z-order, which for a dialog follows its template, so the expected list
    // also fixes the order of the controls. The entry field is empty and therefore appears as
    // "Edit:".
    for (HWND child = GetWindow(prompt, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        controls.push_back(ClassName(child) + L":" + WindowText(child));
    EXPECT_EQ(controls, (std::vector<std::wstring>{L"Static:Please enter the settings password:", L"Edit:",
                                                   L"Button:OK", L"Button:Cancel"}));
    EXPECT_EQ(testing::ClippedLabels(prompt), std::vector<std::wstring>{});
    const LONG editStyle = GetWindowLongW(GetDlgItem(prompt, IDC_PASSWORD), GWL_STYLE);
    // Compared with the full mask, because a plain non-zero test would pass with just one of the
    // three styles set.
    EXPECT_EQ(editStyle & (ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP),
              ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP);

    // A wrong entry, one differing only in case, and an empty one are refused.
    for (const std::wstring& wrong :
         {std::wstring(L"pässwort 1 ♥"), std::wstring(L"Pässwort 1"), std::wstring()}) {
        SCOPED_TRACE(testing::ItemText(prompt, IDC_PASSWORD));
        const std::size_t before = boxes.Count();
        ASSERT_TRUE(Answer(prompt, wrong));
        // Answer returns when the prompt is gone, which can be before the message box is shown, so
        // the count is polled.
        ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == before + 1; }));
        const MessageBoxRequest box = boxes.Shown().back();
        EXPECT_EQ(box.text, L"Incorrect password");
        EXPECT_EQ(box.caption, L"Cassivo");
        EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(box.owner, main.window);
        EXPECT_FALSE(Shows(main, L"Settings")) << "the settings stay closed";
        // Each pass ends with a fresh prompt open, which the next pass fills in. The last one is
        // left for the Cancel step after the loop.
        PressSettings(main);
        prompt = WaitForPrompt(main);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(testing::ItemText(prompt, IDC_PASSWORD), L"") << "every attempt starts empty";
    }
    // Cancel: nothing happens, no message.
    const std::size_t before = boxes.Count();
    ASSERT_TRUE(EndWith(prompt, IDCANCEL));
    EXPECT_FALSE(Shows(main, L"Settings"));
    // Three refused entries have made three boxes by now; neither Cancel nor the rest of the test
    // may add a fourth.
    EXPECT_EQ(boxes.Count(), before);

    // The right one opens the settings, with the password in its field as hidden characters.
    PressSettings(main);
    prompt = WaitForPrompt(main);
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(Answer(prompt, password));
    dialog = WaitForSettings(main);
    ASSERT_NE(dialog, nullptr) << "the right password opened no settings";
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, IDC_PASSWORD), GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(testing::ItemText(dialog, IDC_PASSWORD), password);

    // Emptying the field removes the password: the next Settings... opens without a prompt.
    SetItemText(dialog, IDC_PASSWORD, L"");
    ASSERT_TRUE(EndSettings(main, dialog, IDOK));
    // Checked apart from the text, to tell a value that is present but empty from one that was
    // never written.
    EXPECT_TRUE(registry.HasValue(L"settingsPassword"));
    EXPECT_EQ(StoredPassword(), L"");
    PressSettings(main);
    dialog = WaitForSettings(main);
    ASSERT_NE(dialog, nullptr) << "no settings without a password";
    ASSERT_TRUE(EndSettings(main, dialog, IDCANCEL));

    ASSERT_TRUE(main.Close());
    EXPECT_TRUE(registry.HasValue(L"settingsPassword"));
    EXPECT_EQ(StoredPassword(), L"");
    EXPECT_EQ(boxes.Count(), before);
}

TEST_F(SettingsFlowTest, APasswordThatCannotBeStoredIsReportedAndTheOldOneStays) {
    // A key the registry refuses to create: names of keys end after 255 characters. Nothing can
    // be kept there, not even the key the password is enciphered with.
    const std::wstring unusable = registry.path + L"\\" + std::wstring(300, L'k');
    ASSERT_FALSE(CurrentUserRegistryKey(unusable)->Open()) << "the registry took the long name";
    MessageBoxRecorder boxes;
    MainWindowRun main(unusable);
    ASSERT_NE(main.window, nullptr);

    PressSettings(main);
    HWND dialog = WaitForSettings(main);
    ASSERT_NE(dialog, nullptr);
    SetItemText(dialog, IDC_PASSWORD, L"secret");
    ASSERT_TRUE(EndSettings(main, dialog, IDOK));
    // No polling is needed: EndSettings has already waited for the main window's thread, which
    // reports the failure before it answers.
    ASSERT_EQ(boxes.Count(), 1u);
    const MessageBoxRequest box = boxes.Shown()[0];
    EXPECT_EQ(box.text,
              L"The settings password could not be stored. The settings keep their previous password.");
    EXPECT_EQ(box.caption, L"Cassivo");
    EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));

    // No password before, none now: the settings open without a prompt.
    PressSettings(main);
    // Going by the memory of the running window, this also shows that the password was not kept
    // there after the failed store.
    dialog = WaitForSettings(main);
    ASSERT_NE(dialog, nullptr) << "the settings asked for a password that was never stored";
    ASSERT_TRUE(EndSettings(main, dialog, IDCANCEL));
    ASSERT_TRUE(main.Close());
}

// The file a screenshot goes to: in the build tree, beside this test.
std::wstring ScreenshotFile(const std::wstring& name) {
    // The macro has to be a string literal, as it is joined to its neighbours at compile time.
    // Wine maps Z: to the root of the Unix file system by default, so a folder /build/shots and
    // the name a.png give Z:\build\shots\a.png.
    std::wstring path = L"Z:" CASSIVO_SCREENSHOT_DIR L"/" + name;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

void SaveScreenshot(HWND window, const std::wstring& name) {
    std::string error;
    // An EXPECT, so a failed picture is reported with its error text and the test still goes on to
    // close its dialogs.
    EXPECT_TRUE(testing::SaveScreenshot(window, ScreenshotFile(name), error)) << error;
}

TEST_F(SettingsFlowTest, ScreenshotsOfThePromptTheSettingsAndTheEditActionDialog) {
    Settings settings = SettingsWithNoAdapterPorts();
    settings.autoConnect = true;
    settings.alwaysIdle = false;
    // Chosen to show different kinds of rows: a regular expression, a payment request, a trigger
    // on failed transactions and a disabled action. The payment must stay at index 1, where the
    // double-click below lands.
    settings.fotivoActions = {
        {.name = L"Start", .state = ReaderState::INIT, .pattern = L"Start screen.*", .isRegEx = true},
        kPay,
        {.name = L"Payment failed",
         .state = ReaderState::IDLE,
         .triggerWhenTransactionFails = true,
         .pattern = L"Payment",
         .command = L"Payment cancelled"},
        {.name = L"Setup", .state = ReaderState::IDLE, .pattern = L"Setup", .enable = false},
    };
    registry.Store(settings);
    MessageBoxRecorder boxes;
    MainWindowRun main(registry.path);
    ASSERT_NE(main.window, nullptr);

    // A password to be asked for.
    PressSettings(main);
    HWND dialog = WaitForSettings(main);
    ASSERT_NE(dialog, nullptr);
    // Set through the dialog and not in the stored settings, so that the program itself enciphers
    // it; the next click then brings up the prompt.
    SetItemText(dialog, IDC_PASSWORD, L"booth");
    ASSERT_TRUE(EndSettings(main, dialog, IDOK));

    PressSettings(main);
    HWND prompt = WaitForPrompt(main);
    ASSERT_NE(prompt, nullptr);
    SetItemText(prompt, IDC_PASSWORD, L"booth");
    // Taken between typing and OK, so the picture shows the hidden characters; Answer would close
    // the prompt at once.
    SaveScreenshot(prompt, L"password_dialog.png");
    ASSERT_TRUE(EndWith(prompt, IDOK));

    dialog = WaitForSettings(main);
    ASSERT_NE(dialog, nullptr);
    SaveScreenshot(dialog, L"settings_dialog.png");

    HWND list = GetDlgItem(dialog, IDC_ACTION_LIST);
    // Rows count from 0, so this is the second one. The click is posted because it opens a modal
    // dialog, and a sent message would hold up the test until that dialog closed.
    testing::PostDoubleClick(list, testing::RowPoint(list, 1));
    HWND edit = main.modal.WaitForWindow(L"#32770", L"Edit Action - Authorization first/idle mode");
    ASSERT_NE(edit, nullptr);
    SaveScreenshot(edit, L"edit_action_dialog.png");
    // The edit dialog is modal over the settings dialog, so it has to be closed first.
    ASSERT_TRUE(EndWith(edit, IDCANCEL));
    ASSERT_TRUE(EndSettings(main, dialog, IDCANCEL));
    ASSERT_TRUE(main.Close());
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
} // namespace cassivo
