// CSettingsDialog: all settings and the three action lists in one dialog (template 129), opened
// by the main window's Settings... button with copies that go back only on OK. The Mode drop-down
// chooses which action list the list view shows; actions are added, edited and deleted through
// the edit-action dialog, and Load... and Save... exchange the shown list with an action settings
// file. The dialog is resizable: the action list grows with it, the buttons keep to the bottom.
#pragma once

#include "alerts/alert_service.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/test_alert.h"

#include <commctrl.h>

#include <optional>
#include <string>

namespace cassivo {

class CSettingsDialog : public Dialog {
public:
    // queue: the main window's, through which the test message's outcome comes back.
    explicit CSettingsDialog(HWND parent = nullptr, std::shared_ptr<WindowQueue> queue = {});

    // The working copy: every setting the dialog edits and the three action lists. Its
    // settingsPassword (the stored form) and debugLevel are not the dialog's to change.
    Settings settings;
    // The settings password as the operator sees it, plain; empty when none is set.
    std::wstring settingsPassword;
    // The notification address on record, plain, and the field as the operator leaves it: it shows
    // the address masked (MaskedNotificationAddress) until the operator types another.
    std::wstring savedAddress;
    std::wstring notificationAddress;
    // The heartbeat address, the same way.
    std::wstring savedHeartbeat;
    std::wstring heartbeatAddress;
    // The booth's name in alerts when the field is left empty: the computer's name.
    std::wstring defaultBoothName;
    // The journal folder when the field is left empty.
    std::wstring defaultJournalFolder;
    // The decimal places of the connected reader's prices; none while no reader has told them.
    std::optional<int> readerDecimalPlaces;

    // The operator typed another address (empty: alerts off).
    bool AddressChanged() const;
    // The operator typed another heartbeat address (empty: no heartbeat).
    bool HeartbeatChanged() const;

    // Fits the action list and the buttons to the client area.
    void LayoutSettingsDialog();

protected:
    void DoDataExchange(DataExchange& exchange) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;
    bool OnNotify(const NMHDR& header, LRESULT& result) override;
    void OnSize(UINT type, int width, int height) override;
    void OnGetMinMaxInfo(MINMAXINFO& info) override;

private:
    bool IsShownIndex(int index) const;
    // Replaces the rows with those of the shown list.
    void FillActionRows();
    void InsertActionRow(int index);
    void FillActionRow(int index);

    void OnActionListRightClick(const NMITEMACTIVATE& click);
    void OnActionListDoubleClick(const NMITEMACTIVATE& click);
    void OnEditAction();
    void OnAddAction();
    void OnDeleteAction();
    void OnModeChanged();
    void SaveActionSettings();
    void LoadActionSettings();
    void OnSendTestAlert();
    void OnBrowseJournalFolder();
    // Standard actions...: the shown list replaced by the help's worked example at typed prices.
    void OnStandardActions();
    void ShowTestAlertOutcome(AlertService service, const PostOutcome& outcome);

    // Why the booth name and journal folder in the working copy cannot be taken: another booth of
    // the folder writes the files of that name. Empty when they can.
    std::wstring BoothNameProblem() const;

    // The booth name and journal folder as the dialog opened with them (empty: the defaults).
    std::wstring boothNameOnRecord;
    std::wstring journalFolderOnRecord;
    // The list of the selected mode, shown in the list view.
    ActionList* shownActions = &settings.fotivoActions;
    // The row of the last right click or double click.
    int selectedIndex = 0;
    HWND actionList = nullptr;
    HWND modeCombo = nullptr;
    TestAlert testAlert;
};

} // namespace cassivo
