#include "ui/application.h"

#include "ui/main_window.h"

#include <windows.h>

#include <commctrl.h>

namespace cassivo {

bool CCassivoApp::InitInstance() {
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
