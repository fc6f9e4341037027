// The main window's tick against the adapter simulator on a Wine COM port, with booth-sim as the
// photo booth application. Run by run_with_reader.sh, which links the port, tells the port number
// in CASSIVO_TEST_COM_PORT and takes the screenshot asked for through CASSIVO_SCREENSHOT_DIR.
#include "main_window_run.h"
#include "ui_test_support.h"

#include "platform/text.h"
#include "settings/registry_settings.h"
#include "support/booth_actions.h"
#include "support/booth_sim_process_win32.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::BoothSimProcess;
using testing::MainWindowRun;
using testing::TestRegistryKey;
using testing::WaitUntil;

std::wstring WindowsPath(const std::string& unixPath) {
    std::wstring path = L"Z:" + Utf8ToWide(unixPath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

bool HasLineEndingWith(const std::vector<std::wstring>& lines, const std::wstring& end) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::wstring& line) { return line.ends_with(end); });
}

// Asks the script for a screenshot of the window's client area and waits until it has been taken.
// (Without a window manager on the test display there is no frame to show around it.)
void TakeScreenshot(HWND window) {
    const char* folder = std::getenv("CASSIVO_SCREENSHOT_DIR");
    if (!folder)
        return;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT rect;
    GetClientRect(window, &rect);
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    std::filesystem::path request(WindowsPath(folder) + L"\\request");
    std::filesystem::path taken(WindowsPath(folder) + L"\\taken");
    {
        std::ofstream out(request);
        out << rect.right - rect.left << "x" << rect.bottom - rect.top << "+" << rect.left << "+" << rect.top
            << "\n";
    }
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(taken); }, 1min)) << "no screenshot taken";
}

TEST(MainWindowWithReader, TheTickConnectsShowsTheReaderAndThePhotoBoothAndLogs) {
    const char* portText = std::getenv("CASSIVO_TEST_COM_PORT");
    ASSERT_NE(portText, nullptr) << "run by run_with_reader.sh, which links the simulator's port";
    const int port = std::atoi(portText);
    const std::wstring portName = L"COM" + std::to_wstring(port);

    TestRegistryKey registry;
    Settings settings;
    settings.autoConnect = true;
    settings.minComPort = port;
    settings.maxComPort = port + 1;
    // An action that never runs: the line shows the booth's status, not the guide to a first start.
    settings.fotivoActions = testing::ActionsForAnotherTest();
    SaveSettings(*registry.Key(), settings);

    BoothSimProcess booth(CASSIVO_BOOTH_SIM, {L"--mode", L"0", L"--status", L"Ready"});
    ASSERT_TRUE(booth.Started());
    ASSERT_TRUE(booth.WaitForLogLine(L" ready")) << booth.Log();

    MainWindowRun main(registry.path);
    ASSERT_NE(main.window, nullptr);
    // A port above COM9 is named by its device path.
    const std::wstring devicePath = L"\\\\.\\" + portName;
    const std::wstring connected = L"Cassivo - Connected to " + devicePath + L", ";
    EXPECT_TRUE(WaitUntil([&] { return WindowText(main.window).starts_with(connected); }))
        << "the first tick connects at once: " << WindowText(main.window);
    EXPECT_TRUE(WindowText(main.window).ends_with(L" mode")) << WindowText(main.window);
    EXPECT_EQ(main.Text(IDC_CONNECT_BUTTON), L"Disconnect");
    EXPECT_TRUE(HasLineEndingWith(main.LogLines(), L" Connected to VUR2URA interface on " + devicePath));

    // The reader's status line, logged when it changes; the adapter's description; the booth's
    // status. With no action that runs the reader is left disabled, in INIT.
    EXPECT_TRUE(WaitUntil([&] { return main.Text(IDC_MDB_STATUS).starts_with(L"MDB Status: INIT, "); }))
        << main.Text(IDC_MDB_STATUS);
    EXPECT_TRUE(
        WaitUntil([&] { return HasLineEndingWith(main.LogLines(), L" " + main.Text(IDC_MDB_STATUS)); }));
    EXPECT_NE(main.Text(IDC_DEVICE_INFO), L"Initialising...");
    EXPECT_NE(main.Text(IDC_DEVICE_INFO), L"");
    EXPECT_TRUE(WaitUntil([&] { return main.Text(IDC_BOOTH_STATUS) == L"Screen - Ready"; }))
        << main.Text(IDC_BOOTH_STATUS);

    TakeScreenshot(main.window);

    // Disconnect; with autoConnect on, a tick connects again once 10 s have passed since the last
    // automatic attempt.
    main.Click(IDC_CONNECT_BUTTON);
    EXPECT_TRUE(HasLineEndingWith(main.LogLines(), L" Disconnect from VUR2URA interface"));
    auto connects = [&] {
        std::vector<std::wstring> lines = main.LogLines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::wstring& line) {
            return line.ends_with(L" Connected to VUR2URA interface on " + devicePath);
        });
    };
    EXPECT_TRUE(WaitUntil([&] { return connects() == 2; })) << "no automatic reconnect";
    EXPECT_TRUE(WaitUntil([&] { return main.Text(IDC_CONNECT_BUTTON) == L"Disconnect"; }));
    ASSERT_TRUE(main.Close());
}

} // namespace
} // namespace cassivo
