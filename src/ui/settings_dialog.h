// CSettingsDialog: all settings and the three action lists in one dialog (template 129), opened
// by the main window's Settings... button with copies that go back only on OK. The Mode drop-down
// chooses which action list the list view shows; actions are added, edited and deleted through
// the edit-action dialog, and Load... and Save... exchange the shown list with an action settings
// file. Find the adapter tries the COM ports Windows lists as present (or else the range typed)
// on a thread of its own and sets the range and Auto connect to the port where the adapter
// answers. The dialog is resizable: the action list grows with it, the buttons keep to the bottom.
#pragma once

#include "alerts/alert_service.h"
#include "link/reader_snapshot.h"
#include "settings/settings.h"
#include "ui/adapter_finder.h"
#include "ui/dialog.h"
#include "ui/test_alert.h"

#include <commctrl.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    // The main window's reader session, for Find the adapter: its snapshot (a locked read) and a
    // hold on its automatic reconnect attempts while the search runs. Unset: no session beside it.
    std::function<ReaderSnapshot()> mainReader;
    std::function<void(bool held)> holdReconnect;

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
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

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
    // Find the adapter: the main session's scan is waited for first (its ports are held while it
    // runs); then where it is connected is told, or the ports are tried.
    void OnFindAdapter();
    void FindAfterMainScan();
    void ShowFoundAdapter(const FoundAdapter& found, bool connected);
    // The decimal places of a typed price: the connected reader's, else those of the reader of the
    // adapter found, else kDefaultDecimalPlaces.
    int PriceDecimalPlaces() const;
    void SetFindResult(const std::wstring& text);
    // The whole of what is known of the adapter found, shown while the pointer rests on the result.
    void SetFindTip(const std::wstring& text);
    void EndFind();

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
    AdapterFinder adapterFinder;
    // The decimal places the reader of the adapter found reports; none before one has.
    std::optional<int> foundDecimalPlaces;
    HWND findTip = nullptr;                        // the result's tooltip, made with the first adapter found
    bool finding = false;                          // from the click until the outcome is shown
    std::chrono::milliseconds mainScanDeadline{0}; // the main session's scan is waited for until then
};

} // namespace cassivo
