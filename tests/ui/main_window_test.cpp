// The main window under Wine: its controls, layout, system menu and about box, settings at start
// and end, the event log's context menu and the help file, driven through its real windows.
#include "label_fit.h"
#include "main_window_run.h"
#include "ui_test_support.h"

#include "controller/event_log.h"
#include "link/diagnostic_log.h"
#include "platform/text.h"
#include "settings/registry_settings.h"
#include "settings/settings_password.h"
#include "support/http_receiver.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "ui/about_dialog.h"
#include "ui/app_version.h"
#include "ui/help_file.h"
#include "ui/main_dialog_view.h"
#include "ui/rect_geometry.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::ClassName;
using testing::FileDialogRecorder;
using testing::MainWindowRun;
using testing::MessageBoxRecorder;
using testing::RectInParent;
using testing::SettingsWithNoAdapterPorts;
using testing::TempFolder;
using testing::TestRegistryKey;
using testing::WaitUntil;

// googletest builds a new fixture for each test, so every test starts with a registry object of
// its own. A MainWindowRun declared in a test's body is destroyed before this member, which
// matters because the window writes its settings to that key when it is destroyed.
class MainWindowTest : public ::testing::Test {
protected:
    TestRegistryKey registry;
};

TEST_F(MainWindowTest, StartsWithTheControlsOfItsTemplateAndTicks) {
    MainWindowRun main(registry.path);
    ASSERT_NE(main.window, nullptr) << "the main window did not appear";

    const struct {
        int id;
        const wchar_t* className;
        const wchar_t* text;
    } expected[] = {
        {IDC_DEVICE_INFO, L"Static", L"Initialising..."},
        {IDC_MDB_STATUS, L"Static", L"Initialising..."},
        {IDC_CONNECT_BUTTON, L"Button", L"Connect"},
        {IDC_BOOTH_STATUS, L"Static", L"Initialising..."},
        {IDC_LOG_LIST, L"ListBox", L""},
        {IDC_SETTINGS_BUTTON, L"Button", L"Settings..."},
        {IDCANCEL, L"Button", L"Close"},
        {IDC_HELP_BUTTON, L"Button", L"Help"},
    };
    const auto& controls = main.dialog.controlsAtStart;
    ASSERT_EQ(controls.size(), std::size(expected));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(controls[i].id, expected[i].id);
        EXPECT_EQ(controls[i].className, expected[i].className);
        EXPECT_EQ(controls[i].text, expected[i].text);
        if (controls[i].className == L"Button") {
            EXPECT_EQ(controls[i].style & BS_TYPEMASK, BS_PUSHBUTTON) << "no default push button";
        }
    }
    EXPECT_EQ(controls[3].style & SS_ELLIPSISMASK, SS_WORDELLIPSIS);
    // Unsorted; the dialog draws the border as a client edge, and the scroll bar shows when needed.
    const LONG listStyle = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
    EXPECT_EQ(controls[4].style & (listStyle | LBS_SORT), listStyle);
    EXPECT_TRUE((controls[4].style & WS_BORDER) ||
                (GetWindowLongW(main.Item(IDC_LOG_LIST), GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
    EXPECT_EQ(main.dialog.captionAtStart, L"Cassivo");

    LONG style = GetWindowLongW(main.window, GWL_STYLE);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU),
              WS_THICKFRAME | WS_MINIMIZEBOX | WS_SYSMENU);
    EXPECT_TRUE(GetWindowLongW(main.window, GWL_EXSTYLE) & WS_EX_APPWINDOW);

    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(main.window, WM_GETICON, ICON_BIG, 0)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(main.window, WM_GETICON, ICON_SMALL, 0)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(main.window, WM_QUERYDRAGICON, 0, 0)), icon);

    HMENU systemMenu = GetSystemMenu(main.window, FALSE);
    int items = GetMenuItemCount(systemMenu);
    ASSERT_GE(items, 3);
    EXPECT_TRUE(GetMenuState(systemMenu, items - 3, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(systemMenu, items - 2), static_cast<UINT>(IDM_ABOUTBOX));
    wchar_t itemText[64] = L"";
    GetMenuStringW(systemMenu, items - 2, itemText, 64, MF_BYPOSITION);
    EXPECT_STREQ(itemText, L"&About Cassivo...");
    EXPECT_EQ(GetMenuItemID(systemMenu, items - 1), static_cast<UINT>(IDM_SALES_SUMMARY));
    GetMenuStringW(systemMenu, items - 1, itemText, 64, MF_BYPOSITION);
    EXPECT_STREQ(itemText, L"&Sales summary...");

    // The first ticks: no adapter, no photo booth application, and no actions yet, which the line
    // and the event log, once, say what to do about.
    EXPECT_TRUE(WaitUntil([&] { return WindowText(main.window) == L"Cassivo - Disconnected"; }))
        << WindowText(main.window);
    const std::wstring guide = L"No actions for Fotivo yet: Settings..., Standard actions...";
    EXPECT_TRUE(WaitUntil([&] { return main.Text(IDC_BOOTH_STATUS) == guide; }))
        << main.Text(IDC_BOOTH_STATUS);
    EXPECT_EQ(main.Text(IDC_MDB_STATUS), L"Not connected to reader, status: OFF");
    Sleep(1500); // a tick or two more
    std::vector<std::wstring> log = main.LogLines();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [&](const std::wstring& line) { return line.ends_with(guide); }),
              1);

    ASSERT_TRUE(main.Close());
    // A first run writes the defaults: every value is there, and they load as the defaults.
    for (const wchar_t* name :
         {L"debugLevel", L"autoConnect", L"startupMinimized", L"minComPort", L"maxComPort", L"alwaysIdle",
          L"disableWhenNotInPhotoBoothMode", L"connectionMode", L"settingsPassword"})
        EXPECT_TRUE(registry.HasValue(name)) << name;
    EXPECT_EQ(registry.Stored(), Settings{});
}

// The expected positions come from what the template gave at the start, not from fixed pixel
// numbers, so they hold under whatever font and DPI the dialog was laid out in. The list's left
// edge serves as the margin and its top edge as the unit of the minimum size.
TEST_F(MainWindowTest, LayoutFollowsTheSizeAndStopsAtTheMinimum) {
    MainWindowRun main(registry.path);
    ASSERT_NE(main.window, nullptr);
    const RECT list = RectInParent(main.Item(IDC_LOG_LIST));
    const int margin = list.left;
    const int top = list.top; // T
    const RECT connect = RectInParent(main.Item(IDC_CONNECT_BUTTON));
    const RECT settingsButton = RectInParent(main.Item(IDC_SETTINGS_BUTTON));
    const RECT close = RectInParent(main.Item(IDCANCEL));
    const RECT help = RectInParent(main.Item(IDC_HELP_BUTTON));
    RECT window;
    GetWindowRect(main.window, &window);

    // The sizes are applied in turn to the same window. Returning to the first size after the
    // minimum shows that the layout depends on the current size alone and that no error is carried
    // over from the earlier steps.
    const struct {
        const char* what;
        int width;
        int height;
    } sizes[] = {
        {"grown", Width(window) + 240, Height(window) + 130},
        {"shrunk below the minimum", 50, 40},
        {"back to the template's size", Width(window), Height(window)},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.what);
        SetWindowPos(main.window, nullptr, 0, 0, size.width, size.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT outer;
        GetWindowRect(main.window, &outer);
        // The minimum outer size is three times the list's top by twice the list's top. With a top
        // of 100, the request for 50 by 40 must end as 300 by 200, while a request above the
        // minimum is taken as it is.
        EXPECT_EQ(Width(outer), std::max(size.width, 3 * top));
        EXPECT_EQ(Height(outer), std::max(size.height, 2 * top));

        RECT client;
        GetClientRect(main.window, &client);
        const int w = client.right;
        const int h = client.bottom;
        // The window belongs to another thread, so the test waits until the list has reached its
        // new right edge before it reads the other rectangles. When that does not happen the test
        // ends here, since the comparisons below would measure an old layout.
        ASSERT_TRUE(WaitUntil([&] { return RectInParent(main.Item(IDC_LOG_LIST)).right == w - margin; }));
        RECT nowSettings = RectInParent(main.Item(IDC_SETTINGS_BUTTON));
        RECT nowClose = RectInParent(main.Item(IDCANCEL));
        RECT nowHelp = RectInParent(main.Item(IDC_HELP_BUTTON));
        RECT nowList = RectInParent(main.Item(IDC_LOG_LIST));

        EXPECT_EQ(nowSettings.left, margin);
        EXPECT_EQ(nowSettings.bottom, h - margin);
        EXPECT_EQ(nowHelp.right, w - margin);
        EXPECT_EQ(nowHelp.bottom, h - margin);
        // Close stands to the left of Help with one margin between them. In a client area 600
        // wide, with a margin of 10 and Help 80 wide, Help spans 510 to 590 and Close must end at
        // 600 - 20 - 80 = 500.
        EXPECT_EQ(nowClose.right, w - 2 * margin - Width(help));
        EXPECT_EQ(nowClose.bottom, h - margin);
        for (const auto& [before, now] :
             {std::pair{settingsButton, nowSettings}, std::pair{close, nowClose}, std::pair{help, nowHelp}}) {
            EXPECT_EQ(Width(now), Width(before));
            EXPECT_EQ(Height(now), Height(before));
        }
        EXPECT_EQ(nowList.left, list.left);
        EXPECT_EQ(nowList.top, list.top);
        // The list takes up the height that is left: its top stays, and its bottom ends one margin
        // above the row of buttons.
        EXPECT_EQ(nowList.bottom, nowSettings.top - margin);
        for (int id : {IDC_DEVICE_INFO, IDC_MDB_STATUS, IDC_BOOTH_STATUS})
            EXPECT_EQ(RectInParent(main.Item(id)).right, w - margin) << id;
        RECT nowConnect = RectInParent(main.Item(IDC_CONNECT_BUTTON));
        EXPECT_TRUE(EqualRect(&nowConnect, &connect)) << "Connect never moves";
    }
    ASSERT_TRUE(main.Close());
}

TEST_F(MainWindowTest, AboutBoxShowsVersionAndBuildYearWhileTheTickGoesOn) {
    MainWindowRun main(registry.path);
    ASSERT_NE(main.window, nullptr);
    // Posted rather than sent: a handler that runs a modal dialog does not return until that
    // dialog closes, and a sent message would hold the test's thread for as long, before it could
    // look for the box.
    PostMessageW(main.window, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = main.modal.WaitForWindow(L"#32770", L"About Cassivo");
    ASSERT_NE(about, nullptr) << "the about box did not appear";

    // The notice's year is the last four characters of the build date, so "Jul 19 2022" gives
    // 2022. Taking the date from BuildDate keeps the expectation right whenever the test is built.
    const std::wstring date = BuildDate();
    EXPECT_EQ(testing::ItemText(about, IDC_ABOUT_VERSION), L"Cassivo Version 1.0\nBuild date: " + date);
    EXPECT_EQ(testing::ItemText(about, IDC_ABOUT_NOTICE),
              L"Copyright © " + date.substr(date.size() - 4) + L" Orvane Systems\nAll rights reserved.");
    EXPECT_TRUE(WaitUntil([&] { return WindowText(main.window) == L"Cassivo - Disconnected"; }))
        << "the main window ticks while the about box is open";
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the misfit entries with their sizes and face. A text 100 px wide needs 105 px of room (100 /
    // 20 = 5 more), and one 30 px wide needs 32, as the margin is at least 2.
    EXPECT_EQ(testing::ClippedLabels(about), std::vector<std::wstring>{});
    // The main window's labels, with the texts of a program that has no adapter.
    EXPECT_EQ(testing::ClippedLabels(main.window), std::vector<std::wstring>{});

    // The same message a click on OK would send to the dialog. Ending a modal dialog only marks it
    // as finished; its own message loop destroys the window afterwards, hence the wait that
    // follows.
    SendMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(about, IDOK)));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about); }));
    // Closing the about box must end that dialog alone and leave the main window's run going.
    EXPECT_FALSE(main.modal.Finished());
    ASSERT_TRUE(main.Close());
}

TEST_F(MainWindowTest, SalesSummaryOpensFromTheSystemMenuWhileTheTickGoesOn) {
    MainWindowRun main(registry.path);
    ASSERT_NE(main.window, nullptr);
    PostMessageW(main.window, WM_SYSCOMMAND, IDM_SALES_SUMMARY, 0);
    HWND summary = main.modal.WaitForWindow(L"#32770", L"Sales summary");
    ASSERT_NE(summary, nullptr) << "the sales summary did not appear";
    // The caption alone would fit any dialog of that title; finding the journal folder button
    // shows that the dialog was made with its own controls.
    EXPECT_NE(GetDlgItem(summary, IDC_OPEN_JOURNAL_FOLDER), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return WindowText(main.window) == L"Cassivo - Disconnected"; }))
        << "the main window ticks while the sales summary is open";
    SendMessageW(summary, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(summary, IDOK)));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(summary); }));
    EXPECT_FALSE(main.modal.Finished());
    ASSERT_TRUE(main.Close());
}

// Asked to close from outside (the setup program, the Restart Manager, Windows) while the operator
// left a dialog open, the program ends all the same: each dialog open ends as cancelled, so what
// was typed there is not kept, and the event log says so.
TEST_F(MainWindowTest, AskedToCloseWhileADialogIsOpenItEndsWithoutKeepingTheDialogsChanges) {
    const struct {
        UINT message;
        WPARAM command;
        std::vector<std::wstring> captions; // opened in this order, the last over the others
    } cases[] = {
        {WM_COMMAND, IDC_SETTINGS_BUTTON, {L"Settings"}},
        {WM_COMMAND, IDC_SETTINGS_BUTTON, {L"Settings", L"Add Action - Selection first/always idle mode"}},
        {WM_SYSCOMMAND, IDM_ABOUTBOX, {L"About Cassivo"}},
        {WM_SYSCOMMAND, IDM_SALES_SUMMARY, {L"Sales summary"}},
    };
    for (const auto& c : cases) {
        const std::wstring opened = c.captions.back();
        Settings settings = SettingsWithNoAdapterPorts();
        settings.debugLevel = 1;
        registry.Store(settings);
        testing::LogCapture capture(1);
        MainWindowRun main(registry.path);
        ASSERT_NE(main.window, nullptr);
        PostMessageW(main.window, c.message, c.command, 0);
        HWND dialog = main.modal.WaitForWindow(L"#32770", c.captions.front());
        ASSERT_NE(dialog, nullptr) << WideToUtf8(c.captions.front());
        if (c.captions.front() == L"Settings") {
            testing::SetItemText(dialog, IDC_BOOTH_NAME, L"Typed but not kept");
            testing::SetItemText(dialog, IDC_MIN_COM_PORT, L"7");
        }
        if (c.captions.size() > 1) {
            testing::PostClick(dialog, IDC_ADD_ACTION);
            ASSERT_NE(main.modal.WaitForWindow(L"#32770", c.captions.back()), nullptr) << WideToUtf8(opened);
        }

        PostMessageW(main.window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(main.modal.WaitForEnd(std::chrono::seconds(10)))
            << "still open behind " << WideToUtf8(opened);
        for (const std::wstring& caption : c.captions)
            EXPECT_TRUE(capture.Logged(L"Cassivo closes: the window '" + caption +
                                       L"' was open and is closed as cancelled; its changes are not kept"))
                << WideToUtf8(caption);
        EXPECT_EQ(registry.Stored(), settings) << "nothing typed in the dialog is kept";
    }
    debugLevel = 0;
}

// The texts are filled by static functions, so no window is needed. The notice has {year} twice to
// show that every occurrence is replaced, not just the first. The length of 11 is that of "Jul 19
// 2022", so a day below ten has to be padded for the check to hold on any build day.
TEST(AboutTexts, PlaceholdersAreFilledIn) {
    EXPECT_EQ(CAboutDlg::FillVersionText(L"{title} Version {version}\nBuild date: {date}", L"1.0.1",
                                         L"Jul 19 2022"),
              L"Cassivo Version 1.0.1\nBuild date: Jul 19 2022");
    EXPECT_EQ(CAboutDlg::FillNoticeText(L"© {year} Orvane Systems, {year}", L"Jul 19 2022"),
              L"© 2022 Orvane Systems, 2022");
    EXPECT_EQ(BuildDate().size(), 11u);
}

// Each 32-bit half carries two 16-bit numbers, the high word first. 0x00010000 gives 1 and 0, and
// 0x00010001 gives 1 and 1, shown as 1.0.1. A third number of zero is left out, as in 2.3, and
// 0xFFFF must come out as 65535, not as a negative number.
TEST(AppVersion, FromTheFileVersion) {
    const struct {
        std::uint32_t ms, ls;
        const wchar_t* text;
    } cases[] = {
        {0x00010000, 0x00010001, L"1.0.1"}, // 1.0.1.1
        {0x00020003, 0x00000007, L"2.3"},   // 2.3.0.7: the fourth number is never shown
        {0x00010000, 0x00000000, L"1.0"},
        {0x0000000C, 0xFFFF0000, L"0.12.65535"},
        {0, 0, L"0.0"}, // no readable version
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatAppVersion(c.ms, c.ls), c.text) << c.text;

    // Both start at 1, a value the version resource is not expected to give, so a read that
    // reported success without setting them would be noticed.
    std::uint32_t ms = 1;
    std::uint32_t ls = 1;
    ASSERT_TRUE(ReadFileVersion(ExecutablePath(), ms, ls)) << "the version resource of this executable";
    EXPECT_EQ(ms, 0x00010000u);
    EXPECT_EQ(ls, 0u);
    TempFolder folder;
    TempFolder::Write(folder.File(L"plain.txt"), "no version here");
    // ms still holds 0x00010000 from the successful read, so the zero checked below shows that a
    // failing read clears it. Two zeros are what FormatAppVersion shows as 0.0.
    EXPECT_FALSE(ReadFileVersion(folder.File(L"plain.txt"), ms, ls));
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(ls, 0u);
}

// The settings differ from the defaults in several fields and in the action lists, so a field that
// is not loaded or not written back shows up when the whole object is compared. The port range
// without an adapter keeps the window from connecting.
TEST_F(MainWindowTest, SettingsAreLoadedAtStartAndWrittenAtTheEndOfTheSessionAndOnDestroy) {
    Settings settings = SettingsWithNoAdapterPorts();
    settings.debugLevel = 1;
    settings.startupMinimized = true;
    settings.connectionMode = ConnectionMode::Kiosk;
    settings.alwaysIdle = false;
    settings.kioskActions.resize(2);
    settings.kioskActions[0].name = L"Pay";
    settings.kioskActions[0].pattern = L"Ready";
    settings.kioskActions[1].name = L"Paid";
    settings.fotivoActions.resize(1);
    settings.fotivoActions[0].name = L"Foto";
    registry.Store(settings);

    MainWindowRun main(registry.path);
    ASSERT_NE(main.window, nullptr);
    EXPECT_TRUE(main.dialog.iconicAtStart) << "minimised when the window comes up";
    EXPECT_EQ(debugLevel.load(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return main.Text(IDC_BOOTH_STATUS) == L"Orvane Kiosk is not running"; }))
        << "the timer runs while minimised, in the loaded connection mode: " << main.Text(IDC_BOOTH_STATUS);

    // With the key gone, whatever is found afterwards must have been written by the message that
    // follows. The messages are sent, so their handlers have finished when the registry is read.
    registry.DeleteKey();
    SendMessageW(main.window, WM_ENDSESSION, FALSE, 0);
    EXPECT_FALSE(registry.HasValue(L"connectionMode")) << "the session goes on: nothing written";
    SendMessageW(main.window, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(registry.Stored(), settings) << "written when Windows ends the session";

    // Deleted once more, so that the values written at the end of the session cannot pass for
    // those written on destroy. Close returns after the run has ended, and the write belongs to
    // that run.
    registry.DeleteKey();
    ASSERT_TRUE(main.Close());
    EXPECT_EQ(registry.Stored(), settings) << "written when the window is destroyed";
    // debugLevel is a variable of the whole process that the window set from its settings; it is
    // put back to 0 for the tests that run after this one.
    debugLevel = 0;
}

// The adapter is not there for the set minute (Auto connect on, no port with an adapter): the alert
// naming the booth reaches the operator's service, after the service refused it once and Cassivo
// tried again; the event log tells of both, with the service's host and never the address's token,
// and so does the diagnostic log, written to its file.
TEST_F(MainWindowTest, AnAlertReachesTheOperatorWhenTheServiceTakesItAndTheTokenStaysOutOfTheLog) {
    testing::LogCapture capture(kDebugTraffic | kDebugFile);
    testing::HttpReceiver service;
    service.AnswerWith(500);
    std::string url = service.Url("/hooks/SECRET-TOKEN");
    Settings settings = SettingsWithNoAdapterPorts();
    settings.autoConnect = true;
    settings.alertMinutes = 1;
    settings.boothName = L"Fotobox Hall 2";
    settings.debugLevel = kDebugTraffic | kDebugFile;
    settings.notificationAddress = EncipherPassword(std::wstring(url.begin(), url.end()), *registry.Key());
    ASSERT_FALSE(settings.notificationAddress.empty());
    registry.Store(settings);

    MainWindowRun main(registry.path);
    ASSERT_NE(main.window, nullptr);
    auto logged = [&](const std::wstring& text) {
        for (const std::wstring& line : testing::ListBoxItems(main.window, IDC_LOG_LIST))
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil([&] { return logged(L"Alert could not be sent to 127.0.0.1"); }, 90s))
        << "a minute without the adapter";
    service.AnswerWith(200);
    ASSERT_TRUE(WaitUntil([&] { return logged(L"Alerts reach 127.0.0.1 again"); }, 30s));
    std::vector<testing::HttpReceiver::Request> received = service.Received();
    ASSERT_GE(received.size(), 2u);
    const testing::HttpReceiver::Request& delivered = received.back();
    EXPECT_EQ(delivered.path, "/hooks/SECRET-TOKEN");
    EXPECT_NE(delivered.body.find("\"event\":\"adapter-not-connected\""), std::string::npos)
        << delivered.body;
    EXPECT_NE(delivered.body.find("\"state\":\"raised\""), std::string::npos) << delivered.body;
    EXPECT_NE(delivered.body.find("Fotobox Hall 2: the card reader has not been connected since"),
              std::string::npos)
        << delivered.body;
    for (const testing::HttpReceiver::Request& request : received)
        EXPECT_EQ(request.body, received.front().body) << "the same alert tried again, nothing else";
    EXPECT_FALSE(logged(L"SECRET-TOKEN"));
    ASSERT_TRUE(main.Close());
    std::string file = capture.FileBytes();
    EXPECT_NE(file.find("Alert could not be sent to 127.0.0.1"), std::string::npos) << "the file has the log";
    EXPECT_NE(file.find("Alerts reach 127.0.0.1 again"), std::string::npos);
    EXPECT_EQ(file.find("SECRET-TOKEN"), std::string::npos);
    for (const std::wstring& line : capture.Messages())
        EXPECT_EQ(line.find(L"SECRET-TOKEN"), std::wstring::npos) << WideToUtf8(line);
}

// Opens the event log's context menu with a right click and chooses the item at position; the
// menu's item texts are returned.
std::vector<std::wstring> ChooseFromLogMenu(MainWindowRun& main, int position) {
    // Posted, because the menu runs a message loop of its own until it closes, and this thread has
    // to go on to find the menu and press its keys.
    PostMessageW(main.Item(IDC_LOG_LIST), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 20));
    // #32768 is the window class Windows uses for popup menus; such a window answers MN_GETHMENU
    // with the handle of the menu it shows.
    HWND menuWindow = main.modal.WaitForWindow(L"#32768");
    if (!menuWindow) {
        ADD_FAILURE() << "the context menu did not appear";
        return {};
    }
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    std::vector<std::wstring> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = L"";
        GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
        items.push_back(std::wstring(text) + L"=" + std::to_wstring(GetMenuItemID(menu, i)));
    }
    // The menu opens with no item selected, so the first Down selects position 0. Position 1 takes
    // two presses, hence the loop up to and including position.
    for (int i = 0; i <= position; ++i)
        PostMessageW(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
    // IsWindowVisible is also false once the window is gone, so a hidden and a destroyed menu both
    // count as closed. The closing says nothing about whether the chosen command has finished.
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(menuWindow); })) << "the menu did not close";
    return items;
}

TEST_F(MainWindowTest, EventLogIsClearedAndSavedFromItsContextMenu) {
    registry.Store(SettingsWithNoAdapterPorts());
    // Both recorders are declared before the window, so they are destroyed after it and stay in
    // place for as long as it can ask for a message box or a file dialog.
    MessageBoxRecorder boxes;
    FileDialogRecorder files;
    TempFolder folder;
    MainWindowRun main(registry.path);
    ASSERT_NE(main.window, nullptr);

    // Each press starts a scan on the reader thread; its outcome is logged when it ends.
    main.Click(IDC_CONNECT_BUTTON);
    // The first scan's outcome is awaited before the next press, so that each press can be matched
    // to one line of the log.
    ASSERT_TRUE(WaitUntil([&] { return main.LogLines().size() == 1; }));
    main.Click(IDC_CONNECT_BUTTON);
    ASSERT_TRUE(WaitUntil([&] { return main.LogLines().size() == 2; }));
    std::vector<std::wstring> lines = main.LogLines();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::wstring& line : lines)
        EXPECT_TRUE(line.ends_with(L" Unable to connect to VUR2URA interface")) << line;

    const std::vector<std::wstring> menu = {L"Clear log=32774", L"Save log to file...=32775"};
    // A name ending in .txt gets .log after it.
    files.Answer(folder.File(L"booth.txt"));
    EXPECT_EQ(ChooseFromLogMenu(main, 1), menu);
    const std::wstring saved = folder.File(L"booth.txt.log");
    ASSERT_TRUE(WaitUntil([&] { return !TempFolder::Read(saved).empty(); }));
    // The file holds the list's lines in order, in UTF-8, each ended by CR LF, the last one too.
    EXPECT_EQ(TempFolder::Read(saved), WideToUtf8(lines[0] + L"\r\n" + lines[1] + L"\r\n"));
    ASSERT_EQ(files.Requests().size(), 1u);
    FileDialogRequest request = files.Requests()[0];
    EXPECT_EQ(request.owner, main.window);
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, L"Save Log File");
    EXPECT_EQ(request.defaultExtension, L"log");
    EXPECT_EQ(request.fileName, L"");
    EXPECT_EQ(boxes.Count(), 0u) << "nothing reported on success";

    // Cancelled: nothing happens. A file that cannot be created is reported.
    files.Answer(std::nullopt);
    ChooseFromLogMenu(main, 1);
    files.Answer(folder.File(L"missing\\booth"));
    ChooseFromLogMenu(main, 1);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
    // Three requests so far: the saved file, the cancelled dialog and the file in a folder that
    // does not exist. The cancelled one added no message box, as the wait above ended with a count
    // of one.
    EXPECT_EQ(files.Requests().size(), 3u);
    MessageBoxRequest failure = boxes.Shown()[0];
    EXPECT_EQ(failure.text, L"Error saving log to file:\n" + folder.File(L"missing\\booth.log"));
    EXPECT_EQ(failure.caption, L"Cassivo");
    EXPECT_EQ(failure.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));

    // Clear, then saving the empty list is refused before any file dialog.
    ChooseFromLogMenu(main, 0);
    ASSERT_TRUE(WaitUntil([&] { return main.LogLines().empty(); }));
    ChooseFromLogMenu(main, 1);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 2; }));
    EXPECT_EQ(boxes.Shown()[1].text, L"Log is empty");
    EXPECT_EQ(boxes.Shown()[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    // Still three: the empty log was refused without asking for a file name.
    EXPECT_EQ(files.Requests().size(), 3u);

    // The next event starts a new list.
    main.Click(IDC_CONNECT_BUTTON);
    EXPECT_TRUE(WaitUntil([&] { return main.LogLines().size() == 1; }));
    ASSERT_TRUE(main.Close());
}

// The event log over the main dialog's list box, on the test's own thread: a window with the log
// list's control ID stands for the main dialog.
TEST(MainDialogViewTest, TheLogListKeepsItsNewestLines) {
    HWND dialog =
        CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    // For a child window the menu parameter carries the control ID, by which the view can find the
    // list in its parent. Both windows belong to this thread, so messages sent to them are handled
    // at once and no message loop is needed.
    HWND list =
        CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 0, 0,
                        400, 300, dialog, reinterpret_cast<HMENU>(IDC_LOG_LIST), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    MainDialogView view;
    view.Attach(dialog);
    // Full, as after hours of a line every second.
    for (std::size_t i = 0; i < kEventLogLineLimit; ++i)
        view.AppendLogLine(L"old " + std::to_wstring(i));
    EventLog log(view);
    log.AddLogLine(L"Unable to connect to VUR2URA interface");
    log.AddLogLine(L"Unable to connect to VUR2URA interface");
    ASSERT_EQ(view.LogLineCount(), kEventLogLineLimit);
    // With a limit of 100 the list starts as "old 0" to "old 99". Two more lines push out "old 0"
    // and "old 1", so index 0 holds "old 2", index 97 holds "old 99", and the new lines are at 98
    // and 99. The two equal lines are both kept.
    EXPECT_EQ(view.LogLine(0), L"old 2") << "the two oldest lines made room";
    EXPECT_TRUE(view.LogLine(kEventLogLineLimit - 1).ends_with(L" Unable to connect to VUR2URA interface"));
    EXPECT_EQ(view.LogLine(kEventLogLineLimit - 3), L"old " + std::to_wstring(kEventLogLineLimit - 1));
    DestroyWindow(dialog);
}

// Presses F1 on the keyboard while the control has the focus.
void PressF1(MainWindowRun& main, int focus) {
    // SendInput feeds the system's keyboard input, which goes to the foreground window, so the
    // main window has to be in front first. The focus is moved by WM_NEXTDLGCTL because SetFocus
    // does not work on a window of another thread's message queue.
    SetForegroundWindow(main.window);
    SendMessageW(main.window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(main.Item(focus)), TRUE);
    INPUT keys[2] = {};
    keys[0].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_F1;
    // The release is a copy of the press with the key-up flag, so that F1 does not stay down for
    // later input.
    keys[1] = keys[0];
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
}

TEST_F(MainWindowTest, HelpButtonAndF1OpenTheHelpFileBesideTheExecutable) {
    // The opener is called on the window's thread while the test's thread reads the list, so both
    // go through this mutex.
    std::mutex lock;
    std::vector<std::wstring> opened;
    HelpOpener previous = SetHelpOpener([&](const std::wstring& path) {
        std::lock_guard<std::mutex> guard(lock);
        opened.push_back(path);
    });
    auto openedCount = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return opened.size();
    };
    {
        // The inner block ends the window's run before the previous opener is put back and before
        // the captured variables go away.
        MainWindowRun main(registry.path);
        ASSERT_NE(main.window, nullptr);
        main.Click(IDC_HELP_BUTTON);
        // Click sends its message and returns once the button's handler has run, so the count is
        // right at once. F1 travels through the input queue, so its effect has to be awaited.
        ASSERT_EQ(openedCount(), 1u);
        for (int focus : {IDC_LOG_LIST, IDC_CONNECT_BUTTON}) {
            SCOPED_TRACE(focus);
            std::size_t before = openedCount();
            PressF1(main, focus);
            EXPECT_TRUE(WaitUntil([&] { return openedCount() == before + 1; }));
        }
        ASSERT_TRUE(main.Close());
    }
    SetHelpOpener(std::move(previous));
    std::wstring executable = ExecutablePath();
    // Cuts the four characters of ".exe" from the path of the test's own executable and puts
    // ".chm" in their place.
    const std::wstring expected = executable.substr(0, executable.size() - 4) + L".chm";
    for (const std::wstring& path : opened)
        EXPECT_EQ(path, expected);
}

// The top-level window titled "Cassivo Help", the title of the help file; null when there is none.
HWND HelpWindow() {
    return FindWindowW(nullptr, L"Cassivo Help");
}

// With HTML Help itself and the help file of the build beside the test's executable, as the setup
// program puts it beside cassivo.exe: the Help button and F1 each open the help file's window.
TEST_F(MainWindowTest, HelpButtonAndF1ShowTheHelpFileInHtmlHelp) {
    // Wine shows the Unix root as drive Z:, so the build's path becomes a Windows one by putting
    // the drive before it and turning its slashes.
    std::wstring built = L"Z:" CASSIVO_HELP_FILE;
    for (wchar_t& c : built)
        if (c == L'/')
            c = L'\\';
    const std::wstring beside = HelpFilePath(ExecutablePath());
    ASSERT_TRUE(CopyFileW(built.c_str(), beside.c_str(), FALSE)) << GetLastError();
    // The waits below take any window of that title as proof, so none may be open beforehand.
    ASSERT_EQ(HelpWindow(), nullptr);
    {
        MainWindowRun main(registry.path);
        ASSERT_NE(main.window, nullptr);
        main.Click(IDC_HELP_BUTTON);
        EXPECT_TRUE(WaitUntil([] { return HelpWindow() != nullptr; })) << "no help window after Help";
        PostMessageW(HelpWindow(), WM_CLOSE, 0, 0);
        // The first help window must be gone before F1 is pressed, or the next wait would find
        // that one and pass without F1 having done anything.
        ASSERT_TRUE(WaitUntil([] { return HelpWindow() == nullptr; }));

        PressF1(main, IDC_LOG_LIST);
        EXPECT_TRUE(WaitUntil([] { return HelpWindow() != nullptr; })) << "no help window after F1";
        PostMessageW(HelpWindow(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitUntil([] { return HelpWindow() == nullptr; }));
        ASSERT_TRUE(main.Close());
    }
    DeleteFileW(beside.c_str());
}

// The dot has to be looked for in the file name alone: the one in the folder "tools.v2" must not
// be taken for an extension, so ".chm" is added to "cassivo" there. Of several dots in the name
// the last one counts, which keeps ".old".
TEST(HelpFilePath, TheExtensionOfTheFileNameBecomesChm) {
    const struct {
        const wchar_t* executable;
        const wchar_t* help;
    } cases[] = {
        {L"C:\\Program Files\\Cassivo\\cassivo.exe", L"C:\\Program Files\\Cassivo\\cassivo.chm"},
        {L"C:\\tools.v2\\cassivo", L"C:\\tools.v2\\cassivo.chm"},
        {L"C:\\booth\\cassivo.old.exe", L"C:\\booth\\cassivo.old.chm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpFilePath(c.executable), c.help);
}

} // namespace
} // namespace cassivo
