// The settings dialog under test: CSettingsDialog on a copy of settings, run modally on a thread
// of its own, with the rows of its action list and the edit-action dialogs it opens.
#pragma once

#include "dialog_run.h"
#include "ui_test_support.h"

#include "alerts/notification_address.h"
#include "link/reader_types.h"
#include "ui/resource.h"
#include "ui/settings_dialog.h"

#include <windows.h>

#include <string>
#include <vector>

namespace cassivo::testing {

// The texts of one row of the action list: name, state, pattern, description.
using Row = std::vector<std::wstring>;

// Actions of the tests, with the rows they show.
inline const CPhotoBoothAction kPay{.name = L"Pay",
                                    .state = ReaderState::CREDIT,
                                    .pattern = L"Ready",
                                    .command = L"Payment accepted",
                                    .amount = 250,
                                    .product = 3};
inline const Row kPayRow{L"Pay", L"CREDIT", L"Ready", L"Request 250, product 3, cmd='Payment accepted'"};
inline const CPhotoBoothAction kStart{
    .name = L"Start", .state = ReaderState::INIT, .pattern = L"Screen.*", .isRegEx = true};
inline const Row kStartRow{L"Start", L"INIT", L"RegEx: Screen.*", L"Enable reader"};

// A settings dialog on a copy of settings, run until the test ends it.
class SettingsRun {
public:
    // The notification address on record, plain: shown masked, as the main window hands it.
    explicit SettingsRun(const Settings& settings, const std::wstring& password = {},
                         const std::wstring& address = {})
        : run(Prepared(dialog, settings, password, address), L"Settings") {}

    HWND Window() const { return run.window; }
    HWND List() const { return run.Item(IDC_ACTION_LIST); }
    std::wstring Text(int id) const { return run.Text(id); }

    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (int row = 0; row < RowCount(List()); ++row)
            rows.push_back(RowTexts(List(), row, 4));
        return rows;
    }

    // The edit-action dialog with the caption given, once it is shown; null at the deadline.
    HWND WaitForEditDialog(const std::wstring& caption) {
        return run.modal.WaitForWindow(L"#32770", caption);
    }

    // Right-clicks a row and returns the context menu shown; null at the deadline.
    HWND OpenContextMenu(int row) {
        PostRightClick(List(), RowPoint(List(), row));
        return WaitForPopupMenu(run.modal);
    }

    CSettingsDialog dialog;
    DialogRun<CSettingsDialog> run;

private:
    static CSettingsDialog& Prepared(CSettingsDialog& dialog, const Settings& settings,
                                     const std::wstring& password, const std::wstring& address) {
        dialog.settings = settings;
        dialog.settingsPassword = password;
        dialog.savedAddress = address;
        dialog.notificationAddress = MaskedNotificationAddress(address);
        dialog.defaultBoothName = L"BOOTH-PC";
        dialog.defaultJournalFolder = L"C:\\users\\booth\\Documents\\Cassivo";
        return dialog;
    }
};

// Picks a state in the edit-action dialog's drop-down, whose item index is the state's value.
inline bool SelectReaderState(HWND edit, ReaderState state) {
    return SelectComboItem(edit, IDC_READER_STATE, static_cast<int>(state));
}

// Fills the edit-action dialog's name and pattern, picks a state and presses OK; false when the
// dialog did not close.
inline bool FillAndAccept(HWND edit, const std::wstring& name, const std::wstring& pattern,
                          ReaderState state) {
    SetItemText(edit, IDC_ACTION_NAME, name);
    SetItemText(edit, IDC_ACTION_PATTERN, pattern);
    if (!SelectReaderState(edit, state))
        return false;
    PostClick(edit, IDOK);
    return WaitUntil([&] { return !IsWindow(edit); });
}

} // namespace cassivo::testing
