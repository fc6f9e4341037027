#include "ui/application.h"

#include "link/diagnostic_log.h"
#include "settings/registry_key.h"
#include "ui/main_window.h"
#include "ui/running_instance.h"

#include <windows.h>

#include <commctrl.h>

namespace cassivo {

namespace {

// A start that gives way never opens the main window, which is what loads debugLevel; it reads
// the settings the same way, so that its line goes where the running instance's lines go (and
// nowhere while debugLevel is 0).
void LogGivingWay(const std::wstring& settingsKeyPath, const wchar_t* line) {
    Settings stored;
    LoadSettings(*CurrentUserRegistryKey(settingsKeyPath), stored);
    debugLevel = stored.debugLevel;
    DiagnosticLog(line);
}

} // namespace

bool CCassivoApp::InitInstance() {
    // Held until the main window has closed and the reader is disconnected: a start meanwhile
    // gives way, and one while this instance ends waits for the adapter to be free.
    InstanceLock instance(settingsKeyPath);
    switch (instance.Claim()) {
    case InstanceClaim::Taken:
        break;
    case InstanceClaim::ShownRunning:
        LogGivingWay(settingsKeyPath,
                     L"Cassivo is already running: its window was brought to the front, this start ends");
        return false;
    case InstanceClaim::RunningUnseen:
        LogGivingWay(settingsKeyPath, L"Cassivo is already running but shows no window: this start ends");
        return false;
    }

    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // Restarted after a crash, a hang or an update, without command line; nothing is saved or
    // recovered on the way.
    RegisterApplicationRestart(nullptr, 0);
    // The diagnostic log's lock is a static object, ready before any thread writes to it.
    {
        CCassivoDlg mainWindow(settingsKeyPath);
        mainWindow.DoModal();
    }
    return false;
}

} // namespace cassivo
