// The main window under test: CCassivoDlg with its settings in a registry key of the test's own,
// run modally on a thread of its own as any dialog is (DialogRun). What its controls held at the
// end of its initialisation, before the first tick could change them, is kept for the test.
#pragma once

#include "dialog_run.h"
#include "ui_test_support.h"

#include "ui/main_window.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

namespace cassivo::testing {

// Settings whose port range holds no adapter in the Wine prefix, so the window runs without one.
inline Settings SettingsWithNoAdapterPorts() {
    Settings settings;
    settings.minComPort = 40;
    settings.maxComPort = 41;
    return settings;
}

struct ControlAtStart {
    int id = 0;
    std::wstring className;
    std::wstring text;
    LONG style = 0;
};

class InspectedMainWindow : public CCassivoDlg {
public:
    using CCassivoDlg::CCassivoDlg;

    std::wstring captionAtStart;
    bool iconicAtStart = false;
    std::vector<ControlAtStart> controlsAtStart; // in the order of the template (the tab order)
    // Set when the initialisation has run; the window exists a little before that.
    std::atomic<bool> initialised{false};

protected:
    bool OnInitDialog() override {
        bool result = CCassivoDlg::OnInitDialog();
        captionAtStart = WindowText(Handle());
        iconicAtStart = IsIconic(Handle());
        for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            controlsAtStart.push_back(
                {GetDlgCtrlID(child), ClassName(child), WindowText(child), GetWindowLongW(child, GWL_STYLE)});
        initialised = true;
        return result;
    }
};

// The main window object, made before the run that shows it.
struct OwnedMainWindow {
    explicit OwnedMainWindow(const std::wstring& settingsKeyPath) : mainWindow(settingsKeyPath) {}
    InspectedMainWindow mainWindow;
};

class MainWindowRun : private OwnedMainWindow, public DialogRun<InspectedMainWindow> {
public:
    explicit MainWindowRun(const std::wstring& settingsKeyPath)
        : OwnedMainWindow(settingsKeyPath), DialogRun(mainWindow, {}) {
        // What the initialisation recorded is read only once it has finished.
        if (window && !WaitUntil([this] { return dialog.initialised.load(); }))
            window = nullptr;
    }

    void Click(int id) { SendMessageW(Item(id), BM_CLICK, 0, 0); }

    std::vector<std::wstring> LogLines() const { return ListBoxItems(window, 1026); }

    // Closes the window with its Close button and waits until the run has ended.
    bool Close() { return End(IDCANCEL); }
};

} // namespace cassivo::testing
