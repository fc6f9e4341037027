// Load... and Save... of the settings dialog under Wine: the file dialogs they ask for, the
// shown list, mode and always-idle setting going to a file and back, and every error message,
// with the file dialogs answered by the test.
#include "dialog_run.h"
#include "settings_run.h"
#include "ui_test_support.h"

#include "support/temp_folder.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::FileDialogRecorder;
using testing::IsChecked;
using testing::kStart;
using testing::kStartRow;
using testing::MessageBoxRecorder;
using testing::Row;
using testing::SettingsRun;
using testing::TempFolder;

// Drives the real settings dialog through its Save and Load buttons and checks what reaches the
// file, the dialog and the accepted settings. Each test starts a SettingsRun on a copy of some
// Settings, queues a path in files, clicks, and then compares the shown state or the settings left
// at the end. A click with no path queued counts as a cancelled file dialog. Message boxes go to
// boxes, so an unexpected one shows in its count. The name of this action holds quotes, < and &,
// which XML or JSON text must escape.
const CPhotoBoothAction kPayWithMarkup{.name = L"Pay \"now\" <&>",
                                       .state = ReaderState::CREDIT,
                                       .pattern = L"Ready",
                                       .command = L"Payment accepted",
                                       .amount = 250,
                                       .product = 3};
const Row kPayWithMarkupRow{L"Pay \"now\" <&>", L"CREDIT", L"Ready",
                            L"Request 250, product 3, cmd='Payment accepted'"};
// The leading colons matter: ::testing is GoogleTest, while plain testing in this namespace is
// cassivo::testing with the dialog helpers.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override { testing::InitDialogControls(); }

    // What the dialog shows: the Mode item, the always-idle check box and the rows.
    struct Shown {
        std::wstring mode;
        bool alwaysIdle;
        std::vector<Row> rows;
        // One comparison covers mode, check box and rows, so a load that changes just one of them
        // still fails the test.
        bool operator==(const Shown&) const = default;
    };
    static Shown ShownBy(const SettingsRun& run) {
        return {run.Text(IDC_MODE), IsChecked(run.Window(), IDC_ALWAYS_IDLE), run.Rows()};
    }

    // The recorders install their handlers when built and put the previous ones back when
    // destroyed. A SettingsRun is local to a test body, so its dialog thread has ended before that
    // happens.
    MessageBoxRecorder boxes;
    FileDialogRecorder files;
    TempFolder folder;
};

TEST_F(SettingsFileTest, SaveWritesTheShownListAndLoadBringsItBackIntoItsMode) {
    Settings saved;
    saved.connectionMode = ConnectionMode::Kiosk;
    saved.alwaysIdle = false;
    // The two lists differ in length and content, so saving the list of the wrong mode would show
    // after the load.
    saved.kioskActions = {kPayWithMarkup, kStart};
    saved.fotivoActions = {kStart};
    {
        SettingsRun run(saved);
        ASSERT_NE(run.Window(), nullptr);
        // Cancelled: nothing is written.
        ASSERT_TRUE(testing::Click(run.Window(), IDC_SAVE_ACTIONS));
        // The cancelled request is recorded all the same, which is why the real save below is
        // Requests()[1].
        EXPECT_TRUE(std::filesystem::is_empty(folder.path));
        // Chosen without an extension; the file is read back as booth.xml, so the dialog must
        // append ".xml" itself.
        files.Answer(folder.File(L"booth"));
        ASSERT_TRUE(testing::Click(run.Window(), IDC_SAVE_ACTIONS));
        // Ending with Cancel shows that the file does not depend on the settings being accepted.
        ASSERT_TRUE(run.run.End(IDCANCEL));
    }
    ASSERT_EQ(files.Requests().size(), 2u);
    const FileDialogRequest save = files.Requests()[1];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.title, L"Save Action Settings");
    EXPECT_EQ(save.defaultExtension, L"");
    EXPECT_EQ(save.fileName, L"");
    const std::string text = TempFolder::Read(folder.File(L"booth.xml"));
    EXPECT_NE(text.find("<connectionMode>2</connectionMode>"), std::string::npos) << text;
    EXPECT_NE(text.find("<alwaysIdle>false</alwaysIdle>"), std::string::npos) << text;
    EXPECT_EQ(boxes.Count(), 0u);

    Settings other;
    other.alwaysIdle = true;
    other.fotivoActions = {kStart};
    // Two rows here against one in the other lists, so a mix-up between the modes changes the row
    // count.
    other.iPadActions = {kStart, kStart};
    other.kioskActions = {kStart};
    SettingsRun run(other);
    ASSERT_NE(run.Window(), nullptr);
    const Shown before = ShownBy(run);
    // The path queued for the save has been used up, so this click is answered with cancel.
    ASSERT_TRUE(testing::Click(run.Window(), IDC_LOAD_ACTIONS));
    EXPECT_EQ(ShownBy(run), before) << "cancelled";
    files.Answer(folder.File(L"booth.xml"));
    ASSERT_TRUE(testing::Click(run.Window(), IDC_LOAD_ACTIONS));
    EXPECT_EQ(ShownBy(run), (Shown{L"Orvane Kiosk", false, {kPayWithMarkupRow, kStartRow}}));

    // Two saves and two loads, each pair starting with a cancelled one: index 3 is the load that
    // was answered.
    ASSERT_EQ(files.Requests().size(), 4u);
    const FileDialogRequest load = files.Requests()[3];
    EXPECT_EQ(load.owner, run.Window());
    EXPECT_FALSE(load.save);
    EXPECT_EQ(load.title, L"Load Action Settings");
    EXPECT_EQ(load.defaultExtension, L"");

    ASSERT_TRUE(run.run.PressOk());
    // Built from other, so the expected result takes just the mode, the flag and the kiosk list
    // from the file. Comparing whole settings also covers action fields that the rows do not
    // display.
    Settings expected = other;
    expected.connectionMode = ConnectionMode::Kiosk;
    expected.alwaysIdle = false;
    expected.kioskActions = saved.kioskActions;
    EXPECT_EQ(run.dialog.settings, expected) << "the other lists are untouched";
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SettingsFileTest, AFileWithoutActionsSwitchesTheModeAndKeepsItsList) {
    // There is no actions element, and the spaces around true must not stop it from being read as
    // true.
    TempFolder::Write(folder.File(L"mode.xml"),
                      "<orvane_cassivo_utility><action_settings>"
                      "<connectionMode>1</connectionMode><alwaysIdle> true </alwaysIdle>"
                      "</action_settings></orvane_cassivo_utility>");
    Settings settings;
    // Starts as the opposite of the file's value, so the switch to true is visible.
    settings.alwaysIdle = false;
    settings.iPadActions = {kPayWithMarkup};
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);
    files.Answer(folder.File(L"mode.xml"));
    ASSERT_TRUE(testing::Click(run.Window(), IDC_LOAD_ACTIONS));
    EXPECT_EQ(ShownBy(run), (Shown{L"Orvane Booth for iPad", true, {kPayWithMarkupRow}}));
    ASSERT_TRUE(run.run.PressOk());
    EXPECT_EQ(run.dialog.settings.connectionMode, ConnectionMode::IPad);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SettingsFileTest, FilesThatAreRefusedAreReportedAndChangeNothing) {
    // From top to bottom: no file at all, elements left open, a foreign root element around
    // otherwise plausible content, and the right root without action_settings. The first two share
    // one message.
    const struct {
        const wchar_t* name; // null: a file that does not exist
        const char* content;
        const wchar_t* message;
    } cases[] = {
        {nullptr, "", L"ERROR: settings file is not a valid XML file"},
        {L"broken.xml", "<orvane_cassivo_utility><action_settings>",
         L"ERROR: settings file is not a valid XML file"},
        {L"other.xml",
         "<other_program><action_settings><connectionMode>2</connectionMode></action_settings>"
         "</other_program>",
         L"Error reading action settings: XML file is not a Orvane Cassivo Utility settings file"},
        {L"empty.xml", "<orvane_cassivo_utility><settings/></orvane_cassivo_utility>",
         L"Error reading action settings: action_settings not found in XML file"},
    };
    Settings settings;
    settings.fotivoActions = {kPayWithMarkup};
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);
    // Taken once, before the loop, so a change made by an earlier case would also fail the later
    // ones.
    const Shown before = ShownBy(run);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::wstring path = folder.File(c.name ? c.name : L"missing.xml");
        if (c.name)
            TempFolder::Write(path, c.content);
        files.Answer(path);
        // The recorder keeps counting across the cases, so each one checks for exactly one box
        // more than before.
        const std::size_t shown = boxes.Count();
        ASSERT_TRUE(testing::Click(run.Window(), IDC_LOAD_ACTIONS));
        ASSERT_EQ(boxes.Count(), shown + 1);
        // Shown() returns a temporary vector, so the element is copied; a reference to it would
        // dangle after this line.
        const MessageBoxRequest box = boxes.Shown().back();
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, L"Cassivo");
        // The mask picks out the icon bits, leaving the buttons unchecked.
        EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(box.owner, run.Window());
        EXPECT_EQ(ShownBy(run), before);
    }

    // A file that cannot be written.
    files.Answer(folder.File(L"missing\\booth"));
    // The folder "missing" does not exist, so the file cannot be created. The message must name
    // the path with ".xml" already appended.
    ASSERT_TRUE(testing::Click(run.Window(), IDC_SAVE_ACTIONS));
    ASSERT_EQ(boxes.Count(), std::size(cases) + 1);
    const MessageBoxRequest box = boxes.Shown().back();
    EXPECT_EQ(box.text, L"Error saving action settings to file:\n" + folder.File(L"missing\\booth.xml"));
    EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));

    ASSERT_TRUE(run.run.PressOk());
    // After OK the settings still equal the ones passed in, so the refused files left no hidden
    // change behind the unchanged rows.
    EXPECT_EQ(run.dialog.settings, settings);
}

// The file dialog asks before it replaces the file chosen; the same question comes when ".xml" is
// appended to the name chosen and that file exists.
TEST_F(SettingsFileTest, AFileUnderTheNameWithXmlAppendedIsNotReplacedWithoutAsking) {
    const std::wstring existing = folder.File(L"booth.xml");
    TempFolder::Write(existing, "kept");
    Settings settings;
    settings.fotivoActions = {kPayWithMarkup};
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);
    {
        // Takes over from boxes until the end of this block, then hands back to it. That is why
        // boxes can still be expected to be empty at the end of the test.
        MessageBoxRecorder answers(IDNO);
        files.Answer(folder.File(L"booth"));
        ASSERT_TRUE(testing::Click(run.Window(), IDC_SAVE_ACTIONS));
        ASSERT_EQ(answers.Count(), 1u);
        const MessageBoxRequest question = answers.Shown()[0];
        EXPECT_EQ(question.text, existing + L" already exists.\nDo you want to replace it?");
        // The whole type is compared here, so an added flag, such as another default button, would
        // fail.
        EXPECT_EQ(question.type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
        EXPECT_EQ(TempFolder::Read(existing), "kept");
    }
    {
        MessageBoxRecorder answers(IDYES);
        files.Answer(folder.File(L"booth"));
        ASSERT_TRUE(testing::Click(run.Window(), IDC_SAVE_ACTIONS));
        EXPECT_EQ(answers.Count(), 1u);
        // The command is searched for because it has no characters that need escaping, unlike the
        // action's name.
        EXPECT_NE(TempFolder::Read(existing).find("Payment accepted"), std::string::npos);
    }
    // The name chosen is the file's own: the file dialog has asked already.
    {
        // IDNO would block the save if the question came a second time; the count of zero shows
        // that it does not.
        MessageBoxRecorder answers(IDNO);
        files.Answer(existing);
        ASSERT_TRUE(testing::Click(run.Window(), IDC_SAVE_ACTIONS));
        EXPECT_EQ(answers.Count(), 0u);
    }
    ASSERT_TRUE(run.run.End(IDCANCEL));
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
} // namespace cassivo
