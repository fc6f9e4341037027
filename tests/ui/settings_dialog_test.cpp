// The settings dialog under Wine: the settings and action lists it shows and hands back, the
// Mode drop-down, adding, editing and deleting actions through the edit-action dialog and the
// context menu, the port checks, the limit of actions per mode, the action settings file and the
// layout, driven through its real controls.
#include "dialog_run.h"
#include "settings_run.h"
#include "ui_test_support.h"

#include "journal/journal_names.h"
#include "platform/text.h"
#include "settings/photo_booth_apps.h"
#include "support/http_receiver.h"
#include "support/temp_folder.h"
#include "ui/resource.h"
#include "ui/settings_dialog.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <span>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::ClassName;
using testing::ComboItems;
using testing::DialogRun;
using testing::FileDialogRecorder;
using testing::FillAndAccept;
using testing::IsChecked;
using testing::kPay;
using testing::kPayRow;
using testing::kStart;
using testing::kStartRow;
using testing::MessageBoxRecorder;
using testing::PopupMenuItems;
using testing::RectInParent;
using testing::Row;
using testing::RowPoint;
using testing::SetItemText;
using testing::SettingsRun;
using testing::TempFolder;
using testing::WaitUntil;

const CPhotoBoothAction kFailed{.name = L"Failed",
                                .state = ReaderState::IDLE,
                                .triggerWhenTransactionFails = true,
                                .pattern = L"Ready",
                                .command = L"Payment cancelled"};
const Row kFailedRow{L"Failed", L"IDLE", L"Ready",
                     L"trigger when transaction fails, cmd='Payment cancelled'"};
const CPhotoBoothAction kIdleOff{
    .name = L"Off <&>", .state = ReaderState::IDLE, .pattern = L"Setup", .enable = false};
const Row kIdleOffRow{L"Off <&>", L"IDLE", L"Setup", L"Disable reader"};

constexpr const wchar_t* kAddActionAuthorizationFirst = L"Add Action - Authorization first/idle mode";
constexpr const wchar_t* kAddActionAlwaysIdle = L"Add Action - Selection first/always idle mode";

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { testing::InitDialogControls(); }

    MessageBoxRecorder boxes;
};

TEST_F(SettingsDialogTest, ShowsItsCopyAndHandsBackWhatTheOperatorChanged) {
    Settings settings;
    settings.autoConnect = true;
    settings.startupMinimized = false;
    settings.minComPort = 3;
    settings.maxComPort = 7;
    settings.alwaysIdle = false;
    settings.disableWhenNotInPhotoBoothMode = true;
    settings.connectionMode = ConnectionMode::IPad;
    settings.iPadActions = {kPay, kStart, kFailed, kIdleOff};
    settings.fotivoActions = {kStart};
    settings.kioskActions = {kFailed};
    settings.boothName = L"Fotobox 2";
    SettingsRun run(settings, L"Geheimnis ä€", L"https://hooks.example.com/services/SECRET");
    ASSERT_NE(run.Window(), nullptr) << "the settings dialog did not appear";
    HWND window = run.Window();

    // The controls of the template, in tab order.
    const struct {
        int id; // 0: a static text
        const wchar_t* className;
        const wchar_t* text;
    } expected[] = {
        {IDC_AUTO_CONNECT, L"Button", L"Auto connect"},
        {IDC_STARTUP_MINIMIZED, L"Button", L"Startup minimized"},
        {0, L"Static", L"Settings password:"},
        {IDC_PASSWORD, L"Edit", nullptr},
        {0, L"Static", L"Min COM port to scan:"},
        {IDC_MIN_COM_PORT, L"Edit", L"3"},
        {0, L"Static", L"max port:"},
        {IDC_MAX_COM_PORT, L"Edit", L"7"},
        {IDC_FIND_ADAPTER, L"Button", L"Find the adapter"},
        {IDC_FIND_ADAPTER_RESULT, L"Static", L""},
        {IDC_ALWAYS_IDLE, L"Button", L"Selection first/Always idle mode"},
        {IDC_DISABLE_WHEN_NOT_IN_BOOTH_MODE, L"Button", L"Disable reader when not in photo booth mode"},
        {0, L"Static", L"Mode:"},
        {IDC_MODE, L"ComboBox", L"Orvane Booth for iPad"},
        {0, L"Static", L"Booth name:"},
        {IDC_BOOTH_NAME, L"Edit", L"Fotobox 2"},
        {0, L"Button", L"Alerts"},
        {0, L"Static", L"Notification address:"},
        {IDC_NOTIFICATION_ADDRESS, L"Edit", L"https://hooks.example.com/…"},
        {0, L"Static", L"Service:"},
        {IDC_ALERT_SERVICE, L"ComboBox", nullptr},
        {0, L"Static", L"Alert after (minutes):"},
        {IDC_ALERT_MINUTES, L"Edit", L"5"},
        {IDC_SEND_TEST_ALERT, L"Button", L"Send test"},
        {IDC_TEST_ALERT_RESULT, L"Static", L""},
        {0, L"Static", L"Heartbeat address:"},
        {IDC_HEARTBEAT_ADDRESS, L"Edit", L""},
        {0, L"Static", L"Heartbeat (minutes):"},
        {IDC_HEARTBEAT_MINUTES, L"Edit", L"5"},
        {0, L"Static", L"No sale for (hours):"},
        {IDC_QUIET_HOURS, L"Edit", L"0"},
        {0, L"Static", L"0: off"},
        {0, L"Static", L"Daily report at:"},
        {IDC_DAILY_REPORT_AT, L"Edit", L""},
        {0, L"Static", L"21:30; empty: off"},
        {0, L"Static", L"Journal folder:"},
        {IDC_JOURNAL_FOLDER, L"Edit", L""},
        {IDC_BROWSE_JOURNAL_FOLDER, L"Button", L"Browse..."},
        {IDC_ACTION_LIST, L"SysListView32", L""},
        {IDC_ADD_ACTION, L"Button", L"Add action..."},
        {IDC_LOAD_ACTIONS, L"Button", L"Load..."},
        {IDC_SAVE_ACTIONS, L"Button", L"Save..."},
        {IDC_STANDARD_ACTIONS, L"Button", L"Standard actions..."},
        {IDOK, L"Button", L"OK"},
        {IDCANCEL, L"Button", L"Cancel"},
    };
    std::size_t index = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++index) {
        ASSERT_LT(index, std::size(expected));
        SCOPED_TRACE(index);
        if (expected[index].id != 0) {
            EXPECT_EQ(GetDlgCtrlID(child), expected[index].id);
        }
        EXPECT_EQ(ClassName(child), expected[index].className);
        if (expected[index].text) {
            EXPECT_EQ(WindowText(child), expected[index].text);
        }
    }
    EXPECT_EQ(index, std::size(expected));
    // The labels are measured in each fallback face too, so the check must find them here.
    EXPECT_EQ(testing::InstalledFallbackFaces(),
              std::vector<std::wstring>(std::begin(testing::kFallbackDialogFaces),
                                        std::end(testing::kFallbackDialogFaces)))
        << "scripts/install-deps installs the fonts the label checks measure in";
    EXPECT_EQ(testing::ClippedLabels(window), std::vector<std::wstring>{});
    EXPECT_EQ(WindowText(window), L"Settings");
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME) << "resizable";

    EXPECT_TRUE(IsChecked(window, IDC_AUTO_CONNECT));
    EXPECT_FALSE(IsChecked(window, IDC_STARTUP_MINIMIZED));
    EXPECT_FALSE(IsChecked(window, IDC_ALWAYS_IDLE));
    EXPECT_TRUE(IsChecked(window, IDC_DISABLE_WHEN_NOT_IN_BOOTH_MODE));
    EXPECT_TRUE(GetWindowLongW(run.run.Item(IDC_PASSWORD), GWL_STYLE) & ES_PASSWORD)
        << "shown as hidden characters";
    EXPECT_EQ(run.Text(IDC_PASSWORD), L"Geheimnis ä€");
    EXPECT_EQ(ComboItems(window, IDC_MODE),
              (std::vector<std::wstring>{L"Fotivo", L"Orvane Booth for iPad", L"Orvane Kiosk"}));

    const LONG listStyle = GetWindowLongW(run.List(), GWL_STYLE);
    EXPECT_EQ(listStyle & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_EQ(listStyle & LVS_ALIGNMASK, LVS_ALIGNLEFT);
    EXPECT_FALSE(listStyle & LVS_SINGLESEL) << "more than one row may be selected";
    EXPECT_EQ(SendMessageW(run.List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT);
    const struct {
        const wchar_t* title;
        int width;
    } columns[] = {{L"Name", 125}, {L"State", 50}, {L"Pattern", 120}, {L"Description", 275}};
    for (int i = 0; i < 4; ++i) {
        wchar_t title[32] = L"";
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = title;
        column.cchTextMax = 32;
        ASSERT_TRUE(SendMessageW(run.List(), LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column)));
        EXPECT_STREQ(title, columns[i].title);
        EXPECT_EQ(column.cx, columns[i].width);
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
    }
    EXPECT_EQ(run.Rows(), (std::vector<Row>{kPayRow, kStartRow, kFailedRow, kIdleOffRow}));

    // The operator changes every setting; a first COM port above the last is accepted as it is.
    ASSERT_TRUE(testing::Click(window, IDC_AUTO_CONNECT));
    ASSERT_TRUE(testing::Click(window, IDC_STARTUP_MINIMIZED));
    ASSERT_TRUE(testing::Click(window, IDC_ALWAYS_IDLE));
    ASSERT_TRUE(testing::Click(window, IDC_DISABLE_WHEN_NOT_IN_BOOTH_MODE));
    SetItemText(window, IDC_MIN_COM_PORT, L"30");
    SetItemText(window, IDC_MAX_COM_PORT, L"10");
    SetItemText(window, IDC_PASSWORD, L"");
    ASSERT_TRUE(testing::SelectComboItem(window, IDC_MODE, 2));
    SetItemText(window, IDC_BOOTH_NAME, L"");
    SetItemText(window, IDC_ALERT_MINUTES, L"15");
    ASSERT_TRUE(run.run.PressOk());
    EXPECT_EQ(boxes.Count(), 0u);

    Settings expectedBack = settings;
    expectedBack.autoConnect = false;
    expectedBack.startupMinimized = true;
    expectedBack.alwaysIdle = true;
    expectedBack.disableWhenNotInPhotoBoothMode = false;
    expectedBack.minComPort = 30;
    expectedBack.maxComPort = 10;
    expectedBack.connectionMode = ConnectionMode::Kiosk;
    expectedBack.boothName = L"";
    expectedBack.alertMinutes = 15;
    EXPECT_EQ(run.dialog.settings, expectedBack);
    EXPECT_EQ(run.dialog.settingsPassword, L"");
    EXPECT_FALSE(run.dialog.AddressChanged()) << "the address on record stays while it is shown masked";
}

TEST_F(SettingsDialogTest, ModeSwitchingShowsEachListAndKeepsAllThree) {
    Settings settings;
    settings.alwaysIdle = false;
    settings.connectionMode = static_cast<ConnectionMode>(5); // from an older or edited registry
    settings.fotivoActions = {kPay};
    settings.iPadActions = {kStart};
    settings.kioskActions = {kFailed};
    {
        SettingsRun run(settings);
        ASSERT_NE(run.Window(), nullptr);
        EXPECT_EQ(run.Text(IDC_MODE), L"Fotivo");
        EXPECT_EQ(run.Rows(), std::vector<Row>{kPayRow});
        ASSERT_TRUE(run.run.PressOk());
        EXPECT_EQ(run.dialog.settings.connectionMode, static_cast<ConnectionMode>(5))
            << "handed back unchanged unless a mode is picked";
    }

    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);
    HWND window = run.Window();
    ASSERT_TRUE(testing::SelectComboItem(window, IDC_MODE, 2));
    EXPECT_EQ(run.Rows(), std::vector<Row>{kFailedRow});
    testing::PostClick(window, IDC_ADD_ACTION);
    HWND edit = run.WaitForEditDialog(kAddActionAuthorizationFirst);
    ASSERT_NE(edit, nullptr) << "the edit-action dialog did not appear";
    EXPECT_EQ(ComboItems(edit, IDC_COMMAND), OfferedCommandNames(ConnectionMode::Kiosk))
        << "the commands of the shown mode";
    ASSERT_TRUE(FillAndAccept(edit, L"Thanks", L"Thank you", ReaderState::RESULT));
    const Row thanksRow{L"Thanks", L"RESULT", L"Thank you", L""};
    EXPECT_EQ(run.Rows(), (std::vector<Row>{kFailedRow, thanksRow}));

    ASSERT_TRUE(testing::SelectComboItem(window, IDC_MODE, 1));
    EXPECT_EQ(run.Rows(), std::vector<Row>{kStartRow});
    ASSERT_TRUE(testing::SelectComboItem(window, IDC_MODE, 2));
    EXPECT_EQ(run.Rows(), (std::vector<Row>{kFailedRow, thanksRow}));
    ASSERT_TRUE(testing::SelectComboItem(window, IDC_MODE, 0));
    EXPECT_EQ(run.Rows(), std::vector<Row>{kPayRow});
    ASSERT_TRUE(testing::SelectComboItem(window, IDC_MODE, 2));
    ASSERT_TRUE(run.run.PressOk());

    EXPECT_EQ(run.dialog.settings.connectionMode, ConnectionMode::Kiosk);
    EXPECT_EQ(run.dialog.settings.fotivoActions, settings.fotivoActions);
    EXPECT_EQ(run.dialog.settings.iPadActions, settings.iPadActions);
    ASSERT_EQ(run.dialog.settings.kioskActions.size(), 2u);
    EXPECT_EQ(run.dialog.settings.kioskActions[0], kFailed);
    EXPECT_EQ(run.dialog.settings.kioskActions[1],
              (CPhotoBoothAction{.name = L"Thanks", .state = ReaderState::RESULT, .pattern = L"Thank you"}));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SettingsDialogTest, ActionsAreAddedEditedAndDeletedThroughButtonDoubleClickAndContextMenu) {
    Settings settings;
    settings.alwaysIdle = false;
    settings.fotivoActions = {kPay, kStart};
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);

    // Double click: edit; Cancel changes nothing, OK writes the row.
    testing::PostDoubleClick(run.List(), RowPoint(run.List(), 0));
    HWND edit = run.WaitForEditDialog(L"Edit Action - Authorization first/idle mode");
    ASSERT_NE(edit, nullptr) << "double click opened no edit-action dialog";
    EXPECT_EQ(testing::ItemText(edit, IDC_ACTION_NAME), L"Pay");
    SetItemText(edit, IDC_AMOUNT, L"300");
    testing::PostClick(edit, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(edit); }));
    EXPECT_EQ(run.Rows(), (std::vector<Row>{kPayRow, kStartRow}));

    testing::PostDoubleClick(run.List(), RowPoint(run.List(), 0));
    edit = run.WaitForEditDialog(L"Edit Action - Authorization first/idle mode");
    ASSERT_NE(edit, nullptr);
    SetItemText(edit, IDC_AMOUNT, L"300");
    ASSERT_TRUE(FillAndAccept(edit, L"Pay more", L"Ready", ReaderState::CREDIT));
    const Row payMoreRow{L"Pay more", L"CREDIT", L"Ready", L"Request 300, product 3, cmd='Payment accepted'"};
    EXPECT_EQ(run.Rows(), (std::vector<Row>{payMoreRow, kStartRow}));

    // The context menu of a row.
    HWND menu = run.OpenContextMenu(1);
    ASSERT_NE(menu, nullptr) << "no context menu over a row";
    EXPECT_EQ(PopupMenuItems(menu),
              (std::vector<std::wstring>{L"Edit action...=32771", L"Add action...=32773", L"-",
                                         L"Delete action=32772"}));
    ASSERT_TRUE(testing::ChooseMenuItem(menu, 0));
    edit = run.WaitForEditDialog(L"Edit Action - Authorization first/idle mode");
    ASSERT_NE(edit, nullptr) << "Edit action... opened no edit-action dialog";
    EXPECT_EQ(testing::ItemText(edit, IDC_ACTION_NAME), L"Start") << "the row right-clicked";
    ASSERT_TRUE(FillAndAccept(edit, L"Start", L"Screen.*", ReaderState::OFF));
    const Row startOffRow{L"Start", L"OFF", L"RegEx: Screen.*", L""};
    EXPECT_EQ(run.Rows(), (std::vector<Row>{payMoreRow, startOffRow}));

    menu = run.OpenContextMenu(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(testing::ChooseMenuItem(menu, 1));
    edit = run.WaitForEditDialog(kAddActionAuthorizationFirst);
    ASSERT_NE(edit, nullptr) << "Add action... opened no edit-action dialog";
    ASSERT_TRUE(FillAndAccept(edit, L"Thanks", L"Thank you", ReaderState::RESULT));
    const Row thanksRow{L"Thanks", L"RESULT", L"Thank you", L""};
    EXPECT_EQ(run.Rows(), (std::vector<Row>{payMoreRow, startOffRow, thanksRow}));

    // Delete asks first; No keeps the action.
    {
        MessageBoxRecorder answers(IDNO);
        menu = run.OpenContextMenu(1);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(testing::ChooseMenuItem(menu, 3));
        ASSERT_TRUE(WaitUntil([&] { return answers.Count() == 1; }));
        const MessageBoxRequest question = answers.Shown()[0];
        EXPECT_EQ(question.text, L"Are you sure you want to delete action:\n\"Start\"");
        EXPECT_EQ(question.caption, L"Cassivo");
        EXPECT_EQ(question.type, static_cast<UINT>(MB_YESNO)) << "Yes and No, no icon";
        EXPECT_EQ(question.owner, run.Window());
        EXPECT_EQ(run.Rows().size(), 3u);
    }
    {
        MessageBoxRecorder answers(IDYES);
        menu = run.OpenContextMenu(1);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(testing::ChooseMenuItem(menu, 3));
        ASSERT_TRUE(WaitUntil([&] { return run.Rows().size() == 2; }));
        EXPECT_EQ(run.Rows(), (std::vector<Row>{payMoreRow, thanksRow}));
    }
    ASSERT_TRUE(run.run.PressOk());
    ASSERT_EQ(run.dialog.settings.fotivoActions.size(), 2u);
    EXPECT_EQ(run.dialog.settings.fotivoActions[0].name, L"Pay more");
    EXPECT_EQ(run.dialog.settings.fotivoActions[0].amount, 300);
    EXPECT_EQ(run.dialog.settings.fotivoActions[1].name, L"Thanks");
    EXPECT_EQ(boxes.Count(), 0u);
}

// Whether a right click at point of the action list opens a menu. A message posted after the
// click is handled after it, inside the menu's own loop when one opened.
bool OpensAMenu(SettingsRun& run, POINT point) {
    HWND box = run.run.Item(IDC_AUTO_CONNECT);
    const bool checked = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    testing::PostRightClick(run.List(), point);
    PostMessageW(box, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
    EXPECT_TRUE(WaitUntil([&] { return (SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED) != checked; }));
    SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(run.run.modal.ThreadId(), &info);
    if (!(info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)))
        return false;
    EndMenu();
    EXPECT_TRUE(WaitUntil([&] {
        GetGUIThreadInfo(run.run.modal.ThreadId(), &info);
        return !(info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE));
    }));
    return true;
}

TEST_F(SettingsDialogTest, ContextMenuOpensOnlyOverARowAndAddStillAddsToAnEmptyList) {
    Settings settings;
    settings.alwaysIdle = false;
    settings.fotivoActions = {kPay};
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);
    const POINT firstRow = RowPoint(run.List(), 0);
    const POINT belowRows{firstRow.x, firstRow.y + 40};

    {
        MessageBoxRecorder answers(IDYES);
        HWND menu = run.OpenContextMenu(0);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(testing::ChooseMenuItem(menu, 3));
        ASSERT_TRUE(WaitUntil([&] { return testing::RowCount(run.List()) == 0; }));
    }
    EXPECT_FALSE(OpensAMenu(run, belowRows));
    EXPECT_FALSE(OpensAMenu(run, firstRow)) << "the row is gone";
    testing::PostClick(run.Window(), IDC_ADD_ACTION);
    HWND edit = run.WaitForEditDialog(kAddActionAuthorizationFirst);
    ASSERT_NE(edit, nullptr) << "Add action... opened no edit-action dialog";
    ASSERT_TRUE(FillAndAccept(edit, L"Again", L"Ready", ReaderState::IDLE));
    EXPECT_EQ(run.Rows(), (std::vector<Row>{{L"Again", L"IDLE", L"Ready", L""}}));

    EXPECT_FALSE(OpensAMenu(run, belowRows));
    EXPECT_TRUE(OpensAMenu(run, firstRow));
    HWND menu = run.OpenContextMenu(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(testing::ChooseMenuItem(menu, 0));
    edit = run.WaitForEditDialog(L"Edit Action - Authorization first/idle mode");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(testing::ItemText(edit, IDC_ACTION_NAME), L"Again");
    testing::PostClick(edit, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(edit); }));
    ASSERT_TRUE(run.run.End(IDCANCEL));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SettingsDialogTest, TheFiftyFirstActionOfAModeIsRefused) {
    Settings settings;
    settings.alwaysIdle = false;
    settings.iPadActions.assign(kMaxActions, kStart);
    settings.fotivoActions.assign(kMaxActions - 1, kStart);
    settings.connectionMode = ConnectionMode::IPad;
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);
    ASSERT_EQ(testing::RowCount(run.List()), 50);

    // The button's handler returns at once: no edit-action dialog opens.
    ASSERT_TRUE(testing::Click(run.Window(), IDC_ADD_ACTION)) << "an edit-action dialog opened";
    ASSERT_EQ(boxes.Count(), 1u);
    const MessageBoxRequest refusal = boxes.Shown()[0];
    EXPECT_EQ(refusal.text,
              L"At most 50 actions can be stored per mode. Delete an action before adding another.");
    EXPECT_EQ(refusal.caption, L"Cassivo");
    EXPECT_EQ(refusal.type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(testing::RowCount(run.List()), 50);

    // The same from the context menu.
    HWND menu = run.OpenContextMenu(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(testing::ChooseMenuItem(menu, 1));
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 2; }));
    EXPECT_EQ(boxes.Shown()[1].text, refusal.text);

    // The Fotivo list has room for one more.
    ASSERT_TRUE(testing::SelectComboItem(run.Window(), IDC_MODE, 0));
    testing::PostClick(run.Window(), IDC_ADD_ACTION);
    HWND edit = run.WaitForEditDialog(kAddActionAuthorizationFirst);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(FillAndAccept(edit, L"Fiftieth", L"Ready", ReaderState::IDLE));
    EXPECT_EQ(testing::RowCount(run.List()), 50);
    ASSERT_TRUE(testing::Click(run.Window(), IDC_ADD_ACTION)) << "an edit-action dialog opened";
    EXPECT_EQ(boxes.Count(), 3u);

    ASSERT_TRUE(run.run.PressOk());
    EXPECT_EQ(run.dialog.settings.iPadActions.size(), kMaxActions);
    EXPECT_EQ(run.dialog.settings.fotivoActions.size(), kMaxActions);
}

TEST_F(SettingsDialogTest, FieldsThatCannotBeTakenAreRefusedWithTheFieldFocused) {
    const struct {
        int id;
        const wchar_t* text;
        const wchar_t* message;
        const wchar_t* valid; // then typed in its place
    } cases[] = {
        {IDC_MIN_COM_PORT, L"0", L"Enter an integer between 1 and 256.", L"256"},
        {IDC_MIN_COM_PORT, L"257", L"Enter an integer between 1 and 256.", L"256"},
        {IDC_MAX_COM_PORT, L"258", L"Enter an integer between 1 and 257.", L"257"},
        {IDC_MAX_COM_PORT, L"COM3", L"Enter an integer.", L"257"},
        {IDC_MAX_COM_PORT, L"", L"Enter an integer.", L"257"},
        {IDC_ALERT_MINUTES, L"0", L"Enter an integer between 1 and 1440.", L"30"},
        {IDC_NOTIFICATION_ADDRESS, L"http://hooks.example.com/in",
         L"The notification address must begin with https:// (http:// only for this computer itself).",
         L"https://hooks.example.com/in"},
        {IDC_NOTIFICATION_ADDRESS, L"hooks.example.com/in",
         L"The notification address must begin with https://.", L"https://hooks.example.com/in"},
        {IDC_HEARTBEAT_ADDRESS, L"hc-ping.com/0f1e2d3c", L"The heartbeat address must begin with https://.",
         L"https://hc-ping.com/0f1e2d3c"},
        {IDC_HEARTBEAT_MINUTES, L"61", L"Enter an integer between 1 and 60.", L"1"},
        {IDC_QUIET_HOURS, L"169", L"Enter an integer between 0 and 168.", L"4"},
        {IDC_DAILY_REPORT_AT, L"9.30 pm",
         L"Enter the time of the daily report as hours and minutes, such as 21:30, or nothing for no daily "
         L"report.",
         L"21:30"},
        {IDC_JOURNAL_FOLDER, L"Cassivo",
         L"The journal folder must be a full path, such as D:\\Cassivo or \\\\server\\share\\Cassivo.",
         L"\\\\nas\\booths"},
    };
    Settings settings;
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t before = boxes.Count();
        SetItemText(run.Window(), c.id, c.text);
        EXPECT_FALSE(run.run.PressOk()) << "the dialog stays open";
        ASSERT_EQ(boxes.Count(), before + 1);
        const MessageBoxRequest box = boxes.Shown().back();
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, L"Cassivo");
        EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(testing::FocusOf(run.run.modal.ThreadId()), run.run.Item(c.id))
            << "the field has the focus";
        SetItemText(run.Window(), c.id, c.valid);
    }
    // The service: every one offered, in the order of their numbers, the one chosen kept.
    const std::span<const wchar_t* const> choices = AlertServiceChoices();
    EXPECT_EQ(testing::ComboItems(run.Window(), IDC_ALERT_SERVICE),
              std::vector<std::wstring>(choices.begin(), choices.end()));
    ASSERT_TRUE(testing::SelectComboItem(run.Window(), IDC_ALERT_SERVICE, 4));
    ASSERT_TRUE(run.run.PressOk());
    EXPECT_EQ(run.dialog.settings.alertService, AlertService::GoogleChat);
    EXPECT_EQ(run.dialog.settings.minComPort, 256);
    EXPECT_EQ(run.dialog.settings.maxComPort, 257);
    EXPECT_EQ(run.dialog.settings.alertMinutes, 30);
    EXPECT_TRUE(run.dialog.AddressChanged());
    EXPECT_EQ(run.dialog.notificationAddress, L"https://hooks.example.com/in");
    EXPECT_TRUE(run.dialog.HeartbeatChanged());
    EXPECT_EQ(run.dialog.heartbeatAddress, L"https://hc-ping.com/0f1e2d3c");
    EXPECT_EQ(run.dialog.settings.heartbeatMinutes, 1);
    EXPECT_EQ(run.dialog.settings.quietHours, 4);
    EXPECT_EQ(run.dialog.settings.dailyReportAt, L"21:30");
    EXPECT_EQ(run.dialog.settings.journalFolder, L"\\\\nas\\booths");
}

// Browse... picks a folder, starting at the one in the field or else at the default; a cancelled
// dialog leaves the field as it was.
// A booth name whose files another booth of the journal folder writes is refused; the name on
// record names this booth's own files, also with only the case of its letters changed.
TEST_F(SettingsDialogTest, ABoothNameWhoseFilesAnotherBoothWritesIsRefused) {
    TempFolder shared;
    TempFolder::Write(JournalFilePath(JournalFiles(shared.path, "Hall"), "2026-12").wstring(), "x");
    TempFolder::Write(JournalFilePath(JournalFiles(shared.path, "A_1"), "2026-12").wstring(), "x");
    TempFolder elsewhere;
    const struct {
        const wchar_t* onRecord;
        std::wstring folderOnRecord;
        const wchar_t* typed;
        const wchar_t* message; // none: taken
    } cases[] = {
        {L"Garden", shared.path.wstring(), L"hall",
         L"Booth name 'hall' is already used in this journal folder by 'Hall'."},
        {L"Garden", shared.path.wstring(), L"HALL.",
         L"Booth name 'HALL.' is already used in this journal folder by 'Hall'."},
        {L"Garden", shared.path.wstring(), L"a:1",
         L"Booth name 'a:1' is already used in this journal folder by 'A_1'."},
        {L"Garden", shared.path.wstring(), L"Hall 2", nullptr},
        {L"Hall", shared.path.wstring(), L"HALL", nullptr},
        {L"Hall", elsewhere.path.wstring(), L"Hall",
         L"Booth name 'Hall' is already used in this journal folder by 'Hall'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.onRecord) + L" to " + c.typed);
        Settings settings;
        settings.boothName = c.onRecord;
        settings.journalFolder = c.folderOnRecord;
        SettingsRun run(settings);
        ASSERT_NE(run.Window(), nullptr);
        SetItemText(run.Window(), IDC_BOOTH_NAME, c.typed);
        SetItemText(run.Window(), IDC_JOURNAL_FOLDER, shared.path.wstring());
        const std::size_t before = boxes.Count();
        if (!c.message) {
            EXPECT_TRUE(run.run.PressOk());
            EXPECT_EQ(boxes.Count(), before);
            EXPECT_EQ(run.dialog.settings.boothName, c.typed);
            continue;
        }
        EXPECT_FALSE(run.run.PressOk()) << "the dialog stays open";
        ASSERT_EQ(boxes.Count(), before + 1);
        const MessageBoxRequest box = boxes.Shown().back();
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, L"Cassivo");
        EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(testing::FocusOf(run.run.modal.ThreadId()), run.run.Item(IDC_BOOTH_NAME));
        SetItemText(run.Window(), IDC_BOOTH_NAME, L"Roof");
        EXPECT_TRUE(run.run.PressOk());
    }
}

TEST_F(SettingsDialogTest, BrowseTakesTheJournalFolderTheOperatorPicks) {
    FileDialogRecorder files;
    files.Answer(L"D:\\Booths\\Cassivo");
    files.Answer(std::nullopt);
    Settings settings;
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);
    ASSERT_TRUE(testing::Click(run.Window(), IDC_BROWSE_JOURNAL_FOLDER));
    EXPECT_EQ(run.Text(IDC_JOURNAL_FOLDER), L"D:\\Booths\\Cassivo");
    ASSERT_TRUE(testing::Click(run.Window(), IDC_BROWSE_JOURNAL_FOLDER));
    EXPECT_EQ(run.Text(IDC_JOURNAL_FOLDER), L"D:\\Booths\\Cassivo");
    std::vector<FileDialogRequest> requests = files.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].folder);
    EXPECT_EQ(requests[0].fileName, L"C:\\users\\booth\\Documents\\Cassivo");
    EXPECT_EQ(requests[1].fileName, L"D:\\Booths\\Cassivo");
    ASSERT_TRUE(run.run.PressOk());
    EXPECT_EQ(run.dialog.settings.journalFolder, L"D:\\Booths\\Cassivo");
}

// "Send test" posts the test message on a thread of its own, to the address on record while the
// field shows it masked, and tells the outcome in the dialog.
TEST_F(SettingsDialogTest, SendTestTellsWhetherTheMessageArrived) {
    testing::HttpReceiver receiver;
    std::string url = receiver.Url("/hooks/SECRET");
    Settings settings;
    SettingsRun run(settings, L"", std::wstring(url.begin(), url.end()));
    ASSERT_NE(run.Window(), nullptr);
    EXPECT_EQ(run.Text(IDC_NOTIFICATION_ADDRESS), L"http://127.0.0.1/…");
    ASSERT_TRUE(testing::Click(run.Window(), IDC_SEND_TEST_ALERT));
    EXPECT_TRUE(WaitUntil([&] {
        return run.Text(IDC_TEST_ALERT_RESULT) == L"Test message delivered (Generic JSON).";
    })) << WideToUtf8(run.Text(IDC_TEST_ALERT_RESULT));
    ASSERT_EQ(receiver.Received().size(), 1u);
    EXPECT_EQ(receiver.Received()[0].path, "/hooks/SECRET");
    EXPECT_NE(receiver.Received()[0].body.find("\"booth\":\"BOOTH-PC\""), std::string::npos)
        << receiver.Received()[0].body;

    receiver.AnswerWith(403);
    ASSERT_TRUE(testing::Click(run.Window(), IDC_SEND_TEST_ALERT));
    EXPECT_TRUE(WaitUntil([&] {
        return run.Text(IDC_TEST_ALERT_RESULT) == L"Test message not delivered (Generic JSON): the host "
                                                  L"127.0.0.1 refused the message (HTTP 403).";
    })) << WideToUtf8(run.Text(IDC_TEST_ALERT_RESULT));
}

// The test message goes in the format of the service chosen in the settings, which the outcome
// names: here Google Chat, which refuses any other.
TEST_F(SettingsDialogTest, SendTestPostsInTheFormatOfTheServiceChosen) {
    testing::HttpReceiver chat(0, testing::HttpReceiver::Emulated::GoogleChat);
    std::string url = chat.Url("/v1/spaces/AAA/messages?key=K&token=SECRET");
    Settings settings;
    settings.alertService = AlertService::GoogleChat;
    SettingsRun run(settings, L"", std::wstring(url.begin(), url.end()));
    ASSERT_NE(run.Window(), nullptr);
    ASSERT_TRUE(testing::Click(run.Window(), IDC_SEND_TEST_ALERT));
    EXPECT_TRUE(WaitUntil([&] {
        return run.Text(IDC_TEST_ALERT_RESULT) == L"Test message delivered (Google Chat).";
    })) << WideToUtf8(run.Text(IDC_TEST_ALERT_RESULT));
    ASSERT_EQ(chat.Received().size(), 1u);
    EXPECT_TRUE(chat.Received()[0].readable) << chat.Received()[0].body;
    EXPECT_EQ(chat.Received()[0].shown,
              "BOOTH-PC: a test message from Cassivo. Alerts of this booth will arrive here.");
}

TEST_F(SettingsDialogTest, AddActionTakesTheFieldsFirstAndGoesOnAfterAFailedCheck) {
    Settings settings;
    settings.alwaysIdle = false;
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);

    // The tick reaches the edit-action dialog before the settings dialog closes ...
    ASSERT_TRUE(testing::Click(run.Window(), IDC_ALWAYS_IDLE));
    testing::PostClick(run.Window(), IDC_ADD_ACTION);
    HWND edit = run.WaitForEditDialog(kAddActionAlwaysIdle);
    ASSERT_NE(edit, nullptr) << "no edit-action dialog in always-idle mode";
    testing::PostClick(edit, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(edit); }));

    // ... but not when a port field before it fails its check: that is reported, and the
    // edit-action dialog opens with the mode as it was.
    ASSERT_TRUE(testing::Click(run.Window(), IDC_ALWAYS_IDLE));
    SetItemText(run.Window(), IDC_MAX_COM_PORT, L"300");
    testing::PostClick(run.Window(), IDC_ADD_ACTION);
    edit = run.WaitForEditDialog(kAddActionAlwaysIdle);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Enter an integer between 1 and 257.");
    ASSERT_TRUE(FillAndAccept(edit, L"Pay", L"Ready", ReaderState::INIT));
    EXPECT_EQ(run.Rows().size(), 1u);
    ASSERT_TRUE(run.run.End(IDCANCEL));
    EXPECT_EQ(run.run.result, IDCANCEL);
}

// Standard actions... fills the mode's list with the help's example for the way chosen, at the
// prices typed; a price that cannot be one is refused in words, and a list that has actions is
// replaced only when the operator says Yes to a question that says how many go.
TEST_F(SettingsDialogTest, StandardActionsFillTheModesListAtThePricesTyped) {
    Settings settings;
    settings.alwaysIdle = false;
    settings.connectionMode = ConnectionMode::Kiosk;
    settings.kioskActions = {kStart};
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);
    auto openStandard = [&] {
        testing::PostClick(run.Window(), IDC_STANDARD_ACTIONS);
        return run.run.modal.WaitForWindow(L"#32770", L"Standard actions - Orvane Kiosk");
    };
    HWND standard = openStandard();
    ASSERT_NE(standard, nullptr);
    EXPECT_TRUE(IsChecked(standard, IDC_AUTHORIZATION_FIRST));
    EXPECT_FALSE(IsChecked(standard, IDC_SELECTION_FIRST));
    EXPECT_EQ(testing::ItemText(standard, IDC_PRICE_LABEL_1), L"Price of Prints:");
    EXPECT_EQ(testing::ItemText(standard, IDC_PRICE_LABEL_2), L"Price of GIF:");
    EXPECT_EQ(testing::ClippedLabels(standard), std::vector<std::wstring>{});
    ASSERT_TRUE(testing::Click(standard, IDC_SELECTION_FIRST));
    SetItemText(standard, IDC_PRICE_1, L"6,00");
    SetItemText(standard, IDC_PRICE_2, L"2.5.0");
    ASSERT_TRUE(testing::Click(standard, IDOK));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              L"'2.5.0' is not a price: enter it as the customer sees it, such as 5.00 or "
              L"5,00, without a currency or thousands separators.");
    EXPECT_EQ(testing::FocusOf(run.run.modal.ThreadId()), GetDlgItem(standard, IDC_PRICE_2));
    ASSERT_TRUE(IsWindow(standard)) << "the dialog stays open";

    // No: the list stays as it was.
    boxes.AnswerWith(IDNO);
    SetItemText(standard, IDC_PRICE_2, L"2.50");
    testing::PostClick(standard, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 2; }));
    EXPECT_EQ(boxes.Shown()[1].text,
              L"Replace the action of Orvane Kiosk with the 5 standard actions?\n\nThe "
              L"action now in the list is deleted.");
    EXPECT_EQ(boxes.Shown()[1].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(standard); }));
    EXPECT_EQ(run.Rows(), std::vector<Row>{kStartRow});
    EXPECT_FALSE(IsChecked(run.Window(), IDC_ALWAYS_IDLE));

    // Yes: the example's actions, named as in the help, and the way of working with them.
    boxes.AnswerWith(IDYES);
    standard = openStandard();
    ASSERT_NE(standard, nullptr);
    ASSERT_TRUE(testing::Click(standard, IDC_SELECTION_FIRST));
    SetItemText(standard, IDC_PRICE_1, L"6,00");
    SetItemText(standard, IDC_PRICE_2, L"2.50");
    testing::PostClick(standard, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return run.Rows().size() == 5; }));
    std::vector<std::wstring> names;
    for (const Row& row : run.Rows())
        names.push_back(row[0]);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Enable", L"Prints", L"GIF", L"Failed", L"Paid"}));
    EXPECT_TRUE(IsChecked(run.Window(), IDC_ALWAYS_IDLE));
    ASSERT_TRUE(run.run.PressOk());
    const ActionList& kept = run.dialog.settings.kioskActions;
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept[1].amount, 600);
    EXPECT_EQ(kept[2].amount, 250);
    EXPECT_EQ(kept[2].product, 2);
    EXPECT_TRUE(run.dialog.settings.alwaysIdle);
    EXPECT_TRUE(run.dialog.settings.fotivoActions.empty());
}

TEST_F(SettingsDialogTest, LayoutFollowsTheSizeAndStopsAtTheMinimum) {
    SettingsRun run(Settings{});
    ASSERT_NE(run.Window(), nullptr);
    HWND window = run.Window();
    const RECT list = RectInParent(run.List());
    const int margin = list.left;
    const int top = list.top;                // T
    std::vector<std::pair<int, RECT>> fixed; // controls that never move
    for (int id : {IDC_AUTO_CONNECT, IDC_STARTUP_MINIMIZED, IDC_PASSWORD, IDC_MIN_COM_PORT, IDC_MAX_COM_PORT,
                   IDC_ALWAYS_IDLE, IDC_DISABLE_WHEN_NOT_IN_BOOTH_MODE, IDC_MODE})
        fixed.emplace_back(id, RectInParent(run.run.Item(id)));
    std::vector<std::pair<int, RECT>> buttons;
    for (int id : {IDC_ADD_ACTION, IDC_LOAD_ACTIONS, IDC_SAVE_ACTIONS, IDOK, IDCANCEL})
        buttons.emplace_back(id, RectInParent(run.run.Item(id)));
    RECT outer;
    GetWindowRect(window, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;

    const struct {
        const char* what;
        int width;
        int height;
    } sizes[] = {
        {"grown", width + 200, height + 150},
        {"shrunk below the minimum", 60, 50},
        {"back to the template's size", width, height},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.what);
        SetWindowPos(window, nullptr, 0, 0, size.width, size.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetWindowRect(window, &outer);
        EXPECT_EQ(outer.right - outer.left, std::max(size.width, 4 * top));
        EXPECT_EQ(outer.bottom - outer.top, std::max(size.height, 5 * top / 2));

        RECT client;
        GetClientRect(window, &client);
        const int w = client.right;
        const int h = client.bottom;
        ASSERT_TRUE(WaitUntil([&] { return RectInParent(run.List()).right == w - margin; }));
        auto now = [&](int id) { return RectInParent(run.run.Item(id)); };
        for (const auto& [id, before] : buttons) {
            SCOPED_TRACE(id);
            RECT moved = now(id);
            EXPECT_EQ(moved.bottom, h - margin);
            EXPECT_EQ(moved.right - moved.left, before.right - before.left);
            EXPECT_EQ(moved.bottom - moved.top, before.bottom - before.top);
        }
        EXPECT_EQ(now(IDC_ADD_ACTION).left, margin);
        EXPECT_EQ(now(IDC_LOAD_ACTIONS).left, buttons[1].second.left) << "Load... moves only up and down";
        EXPECT_EQ(now(IDC_SAVE_ACTIONS).left, buttons[2].second.left) << "Save... moves only up and down";
        EXPECT_EQ(now(IDCANCEL).right, w - margin);
        EXPECT_EQ(now(IDOK).right, now(IDCANCEL).left - margin);
        const RECT nowList = now(IDC_ACTION_LIST);
        EXPECT_EQ(nowList.left, list.left);
        EXPECT_EQ(nowList.top, list.top);
        EXPECT_EQ(nowList.bottom, now(IDC_ADD_ACTION).top - margin);
        for (const auto& [id, before] : fixed) {
            RECT after = now(id);
            EXPECT_TRUE(EqualRect(&after, &before)) << id << " never moves";
        }
    }
    ASSERT_TRUE(run.run.End(IDCANCEL));
}

} // namespace
} // namespace cassivo
