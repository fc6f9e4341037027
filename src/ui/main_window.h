// CCassivoDlg: the program's main window (template 102), a modal dialog that owns everything that
// lives for the whole run: the reader session, the settings with the three action lists, the
// payment controller with its event log, the payment journal, and the one-second timer that
// drives the controller.
//
// Settings are read from the registry key at settingsKeyPath (under HKEY_CURRENT_USER) while the
// window initialises, and written back when the settings dialog is accepted, when the window is
// destroyed and when Windows ends the session. Settings... asks for the settings password when
// one is set and edits copies in the settings dialog, taken back only on OK.
#pragma once

#include "alerts/booth_alerts.h"
#include "alerts/heartbeat.h"
#include "booth/desktop.h"
#include "controller/payment_controller.h"
#include "journal/payment_journal.h"
#include "link/reader_session.h"
#include "platform/clock.h"
#include "settings/registry_settings.h"
#include "settings/run_record.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/log_list_box.h"
#include "ui/main_dialog_view.h"

#include <string>

namespace cassivo {

class CCassivoDlg : public Dialog {
public:
    explicit CCassivoDlg(std::wstring settingsKeyPath = kSettingsKeyPath, Desktop& desktop = SystemDesktop(),
                         Clock& clock = SystemClock());

    // Lays the controls out for the current client size: the log list and the status labels
    // stretch to the right, the list to the bottom buttons; Settings... stays bottom left, Close
    // and Help bottom right, one margin apart; Connect never moves.
    void LayoutMainWindow();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, int width, int height) override;
    void OnGetMinMaxInfo(MINMAXINFO& info) override;
    void OnDestroy() override;
    // Close, Esc, the close box and WM_CLOSE from another program (the setup program): the window
    // closes once the payment in hand has ended.
    void OnCancel() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

public:
    // A window of another process may have changed its text (toldBySystem: the system said so;
    // otherwise the watch period has passed): the photo booth's status may be new.
    void OnOtherWindowTextChanged(bool toldBySystem);

private:
    void WatchWindowTexts();
    void RunEarlyTick();
    // Ends the dialogs open over the main window and then the main window.
    void CloseNow();
    void EndDialogsOpen();
    void OnSysCommand(UINT command, LPARAM lParam);
    bool OnPaint();
    void OnHelpButton();
    void OnSettingsButton();
    void SaveSettings();
    void OpenJournal();
    void StartAlerts(RegistryKey& key);
    void StartHeartbeat(RegistryKey& key);
    std::optional<NotificationAddress> StoredAddress(const std::wstring& stored, RegistryKey& key,
                                                     const wchar_t* unreadable);
    void TellStartAfterUnexpectedEnd();
    void MarkRunning();
    void StoreAddress(const std::wstring& typed, RegistryKey& key, std::wstring& stored,
                      const wchar_t* notStored);

    HICON mainIcon;
    // Declared first of the objects, so destroyed last: its destruction disconnects the adapter.
    CVUR2URA session;
    std::wstring settingsKeyPath;
    Settings settings;
    MainDialogView view;
    PaymentController controller;
    // Every payment's events, in the journal folder under the booth's name, from the settings as
    // the program starts (a change applies from the next start: a journal is never moved with a
    // payment in hand); unable to write, it tells the event log.
    std::optional<PaymentJournal> journal;
    // Alerts to the operator's phone, while an address is set.
    BoothAlerts alerts;
    CMyListBox logList;
    HWINEVENTHOOK textHook = nullptr;
    // The run before, when it did not end through a close; when this run last said it is running.
    std::optional<UnexpectedEnd> unexpectedEnd;
    std::chrono::milliseconds runSeenAt{0};
    std::chrono::milliseconds startedAt{0};
    bool startTold = false;
    // The heartbeat while its address is set, with the address and minutes it was made with.
    std::unique_ptr<Heartbeat> heartbeat;
    std::optional<NotificationAddress> heartbeatAddress;
    std::chrono::minutes heartbeatEvery{0};
};

} // namespace cassivo
