// Find the adapter through the real settings dialog under Wine, against mdb-sim on a Wine COM port.
// Run by run_with_reader.sh, which links the port (COM7) and tells its number in
// CASSIVO_TEST_COM_PORT. Windows lists the ports present in its serial device map; under Wine
// nothing registers a port linked in the prefix, so each test lists the ports there as a driver
// would, in the test's own prefix, and puts back what was listed before.
#include "dialog_run.h"
#include "settings_run.h"
#include "ui_test_support.h"

#include "ui/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace cassivo {
namespace {

using testing::IsChecked;
using testing::SettingsRun;
using testing::WaitUntil;

std::wstring SimulatorPort() {
    const char* number = std::getenv("CASSIVO_TEST_COM_PORT");
    return L"COM" + std::to_wstring(number ? std::atoi(number) : 7);
}

// The ports Windows lists as present, for the test's run: exactly those given.
class ListedPorts {
public:
    explicit ListedPorts(const std::vector<std::wstring>& ports) {
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
        for (;;) { // what the prefix listed before, taken out until the test ends
            wchar_t name[256];
            DWORD nameLength = 256;
            wchar_t data[256] = L"";
            DWORD dataSize = sizeof(data) - sizeof(wchar_t);
            if (RegEnumValueW(key, 0, name, &nameLength, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                              &dataSize) != ERROR_SUCCESS)
                break;
            before.emplace_back(name, data);
            RegDeleteValueW(key, name);
        }
        for (std::size_t i = 0; i < ports.size(); ++i)
            Set(L"\\Device\\CassivoTestSerial" + std::to_wstring(i), ports[i]);
        added = ports.size();
    }
    ~ListedPorts() {
        for (std::size_t i = 0; i < added; ++i)
            RegDeleteValueW(key, (L"\\Device\\CassivoTestSerial" + std::to_wstring(i)).c_str());
        for (const auto& [name, data] : before)
            Set(name, data);
        RegCloseKey(key);
    }
    ListedPorts(const ListedPorts&) = delete;
    ListedPorts& operator=(const ListedPorts&) = delete;

private:
    void Set(const std::wstring& name, const std::wstring& data) {
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }

    HKEY key = nullptr;
    std::vector<std::pair<std::wstring, std::wstring>> before;
    std::size_t added = 0;
};

// Every text a control is given, in order, however briefly it shows: the control's window
// procedure is wrapped (on the control's own thread, where its messages arrive) while this lives.
class TextHistory {
public:
    explicit TextHistory(HWND control) : control(control) {
        SetPropW(control, kProperty, this);
        original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
    }
    ~TextHistory() {
        if (IsWindow(control)) {
            SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
            RemovePropW(control, kProperty);
        }
    }
    TextHistory(const TextHistory&) = delete;
    TextHistory& operator=(const TextHistory&) = delete;

    std::vector<std::wstring> Texts() const {
        std::lock_guard<std::mutex> guard(lock);
        return texts;
    }
    // The texts that began with prefix, in order.
    std::vector<std::wstring> TextsStartingWith(const std::wstring& prefix) const {
        std::vector<std::wstring> found;
        for (const std::wstring& text : Texts())
            if (text.starts_with(prefix))
                found.push_back(text);
        return found;
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* history = static_cast<TextHistory*>(GetPropW(window, kProperty));
        if (message == WM_SETTEXT && lParam) {
            std::lock_guard<std::mutex> guard(history->lock);
            history->texts.emplace_back(reinterpret_cast<const wchar_t*>(lParam));
        }
        return CallWindowProcW(history->original, window, message, wParam, lParam);
    }

    static constexpr wchar_t kProperty[] = L"CassivoTextHistory";
    HWND control;
    WNDPROC original = nullptr;
    mutable std::mutex lock;
    std::vector<std::wstring> texts;
};

// The text of the tooltip a thread shows for a dialog's control, from the first tooltip window of
// the thread that has one for it; empty when none has.
std::wstring TooltipText(DWORD threadId, HWND dialog, int id) {
    for (HWND window : testing::ThreadWindows(threadId)) {
        if (testing::ClassName(window) != TOOLTIPS_CLASSW)
            continue;
        wchar_t text[1024] = L"";
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = dialog;
        tool.uId = static_cast<UINT_PTR>(id);
        tool.lpszText = text;
        SendMessageW(window, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
        if (text[0])
            return text;
    }
    return {};
}

// The main window's reader session as the dialog sees it, set by the test; the holds asked for.
struct MainReader {
    ReaderSnapshot Snapshot() {
        std::lock_guard<std::mutex> guard(lock);
        return snapshot;
    }
    void Set(const ReaderSnapshot& shown) {
        std::lock_guard<std::mutex> guard(lock);
        snapshot = shown;
    }
    std::vector<bool> Holds() {
        std::lock_guard<std::mutex> guard(lock);
        return holds;
    }
    void Attach(CSettingsDialog& dialog) {
        dialog.mainReader = [this] { return Snapshot(); };
        dialog.holdReconnect = [this](bool held) {
            std::lock_guard<std::mutex> guard(lock);
            holds.push_back(held);
        };
    }

    std::mutex lock;
    ReaderSnapshot snapshot;
    std::vector<bool> holds;
};

class FindAdapterTest : public ::testing::Test {
protected:
    FindAdapterTest() {
        testing::InitDialogControls();
        settings.minComPort = 1;
        settings.maxComPort = 4;
        settings.autoConnect = false;
    }

    std::wstring ResultText(const SettingsRun& run) const { return run.Text(IDC_FIND_ADAPTER_RESULT); }

    testing::MessageBoxRecorder boxes;
    Settings settings;
};

TEST_F(FindAdapterTest, TheSimulatorAnswersOnItsPortAmongPortsListedButAbsentAndOkKeepsIt) {
    const std::wstring port = SimulatorPort();
    ASSERT_EQ(port, L"COM7");
    ListedPorts listed({L"COM9", port, L"COM3"});
    MainReader main;
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);
    main.Attach(run.dialog);
    TextHistory history(run.run.Item(IDC_FIND_ADAPTER_RESULT));

    ASSERT_TRUE(testing::Click(run.Window(), IDC_FIND_ADAPTER));
    // The dialog takes typing while the search runs on its thread.
    testing::SetItemText(run.Window(), IDC_BOOTH_NAME, L"Fotobox 7");
    const std::wstring whileTyping = ResultText(run);
    EXPECT_EQ(run.Text(IDC_BOOTH_NAME), L"Fotobox 7");
    ASSERT_TRUE(WaitUntil([&] { return ResultText(run).starts_with(L"The adapter answered"); }))
        << "the result reads: " << ResultText(run);
    EXPECT_FALSE(whileTyping.starts_with(L"The adapter answered")) << "the click waited for the search";

    const std::wstring result = ResultText(run);
    EXPECT_TRUE(result.starts_with(L"The adapter answered on COM7: firmware 3.0.4.2, hardware 2.1"))
        << result;
    EXPECT_EQ(history.TextsStartingWith(L"Trying"),
              (std::vector<std::wstring>{L"Trying COM3...", L"Trying COM7..."}))
        << "the listed ports in order, COM9 not once COM7 answered";
    // The whole description, as the main window shows it, over the result.
    const std::wstring tip = TooltipText(run.run.modal.ThreadId(), run.Window(), IDC_FIND_ADAPTER_RESULT);
    EXPECT_TRUE(tip.starts_with(L"MDB-USB Interface F/W 3.0.4.2, H/W: 2.1\nFeature level=3, currency="))
        << tip;
    EXPECT_EQ(run.Text(IDC_MIN_COM_PORT), L"7");
    EXPECT_EQ(run.Text(IDC_MAX_COM_PORT), L"8");
    EXPECT_TRUE(IsChecked(run.Window(), IDC_AUTO_CONNECT));
    EXPECT_EQ(main.Holds(), (std::vector<bool>{true, false})) << "the main window's reconnect held meanwhile";

    ASSERT_TRUE(run.run.PressOk());
    EXPECT_EQ(run.dialog.settings.minComPort, 7);
    EXPECT_EQ(run.dialog.settings.maxComPort, 8);
    EXPECT_TRUE(run.dialog.settings.autoConnect);
    EXPECT_EQ(run.dialog.settings.boothName, L"Fotobox 7");
    EXPECT_EQ(boxes.Count(), 0u);
}

// With no port listed, the range as typed is tried, and the ports are named in words; the range
// and Auto connect stay as they are.
TEST_F(FindAdapterTest, NothingListedTriesTheRangeAsTypedAndSaysWhereNothingAnswered) {
    ListedPorts listed({});
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);
    testing::SetItemText(run.Window(), IDC_MIN_COM_PORT, L"10");
    testing::SetItemText(run.Window(), IDC_MAX_COM_PORT, L"14");
    TextHistory history(run.run.Item(IDC_FIND_ADAPTER_RESULT));
    ASSERT_TRUE(testing::Click(run.Window(), IDC_FIND_ADAPTER));
    ASSERT_TRUE(WaitUntil([&] { return ResultText(run).starts_with(L"No adapter"); }))
        << "the result reads: " << ResultText(run);
    EXPECT_EQ(ResultText(run), L"No adapter answered on COM10 to COM13.");
    EXPECT_EQ(history.TextsStartingWith(L"Trying"),
              (std::vector<std::wstring>{L"Trying COM10...", L"Trying COM11...", L"Trying COM12...",
                                         L"Trying COM13..."}));
    EXPECT_EQ(run.Text(IDC_MIN_COM_PORT), L"10");
    EXPECT_EQ(run.Text(IDC_MAX_COM_PORT), L"14");
    EXPECT_FALSE(IsChecked(run.Window(), IDC_AUTO_CONNECT));
}

// While the main window's own connect attempt runs, its ports are its own: Find the adapter waits
// for it to end, and once it has connected, tells where from its session, without a scan.
TEST_F(FindAdapterTest, TheMainWindowsScanIsWaitedForAndItsConnectionToldWithoutAScan) {
    ListedPorts listed({L"COM3"});
    MainReader main;
    ReaderSnapshot scanning;
    scanning.scanning = true;
    main.Set(scanning);
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);
    main.Attach(run.dialog);
    TextHistory history(run.run.Item(IDC_FIND_ADAPTER_RESULT));

    ASSERT_TRUE(testing::Click(run.Window(), IDC_FIND_ADAPTER));
    EXPECT_EQ(ResultText(run), L"Waiting for Cassivo's own connect attempt to end...");
    ASSERT_TRUE(testing::Click(run.Window(), IDC_FIND_ADAPTER)); // a second click changes nothing
    Sleep(500);
    EXPECT_EQ(ResultText(run), L"Waiting for Cassivo's own connect attempt to end...");
    EXPECT_EQ(main.Holds(), std::vector<bool>{true}) << "no new attempt of the main window meanwhile";

    ReaderSnapshot connected;
    connected.connected = true;
    connected.portName = L"\\\\.\\COM12";
    connected.firmware = L"3.1.0";
    connected.hardware = L"2.2";
    connected.configuration.featureLevel = 3;
    connected.configuration.currencyCode = 1978;
    connected.configuration.decimalPlaces = 2;
    main.Set(connected);
    ASSERT_TRUE(WaitUntil([&] { return ResultText(run).starts_with(L"The adapter is connected"); }))
        << "the result reads: " << ResultText(run);
    EXPECT_TRUE(
        ResultText(run).starts_with(L"The adapter is connected on COM12: firmware 3.1.0, hardware 2.2"))
        << ResultText(run);
    EXPECT_TRUE(history.TextsStartingWith(L"Trying").empty()) << "no port was tried";
    EXPECT_EQ(run.Text(IDC_MIN_COM_PORT), L"12");
    EXPECT_EQ(run.Text(IDC_MAX_COM_PORT), L"13");
    EXPECT_TRUE(IsChecked(run.Window(), IDC_AUTO_CONNECT));
    EXPECT_EQ(main.Holds(), (std::vector<bool>{true, false}));

    // Cancel keeps nothing of it.
    ASSERT_TRUE(run.run.End(IDCANCEL));
    EXPECT_EQ(run.dialog.settings, settings);
}

// Cancel ends the dialog while the search runs, and the main window's reconnect goes on.
TEST_F(FindAdapterTest, CancelWhileItSearchesClosesTheDialogAndReleasesTheMainWindowsReconnect) {
    ListedPorts listed({SimulatorPort()});
    MainReader main;
    SettingsRun run(settings);
    ASSERT_NE(run.Window(), nullptr);
    main.Attach(run.dialog);
    ASSERT_TRUE(testing::Click(run.Window(), IDC_FIND_ADAPTER));
    ASSERT_EQ(main.Holds(), std::vector<bool>{true});
    ASSERT_TRUE(run.run.End(IDCANCEL));
    EXPECT_EQ(main.Holds(), (std::vector<bool>{true, false}));
    EXPECT_EQ(run.dialog.settings, settings);
}

} // namespace
} // namespace cassivo
