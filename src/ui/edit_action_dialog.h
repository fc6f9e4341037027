// CEditActionDialog: adds or edits one photo booth action (template 131) for the settings dialog.
// It shows the trigger conditions (pattern, regular expression, reader state, trigger when the
// transaction fails) and what to do (enable the reader, cancel, request a payment, send a photo
// booth command), enables only the controls that make sense for the reader state and the mode of
// operation, refuses incomplete input with a warning, and writes action only on OK.
//
// The mode of operation is the always-idle setting: set, the payment is requested while the
// reader is idle and a CREDIT action is refused; clear (authorization first), the payment is
// requested in CREDIT.
#pragma once

#include "actions/photo_booth_action.h"
#include "settings/connection_mode.h"
#include "ui/dialog.h"

#include <string>

namespace cassivo {

inline constexpr wchar_t kCreditNotInAlwaysIdleMessage[] =
    L"CREDIT state is not available in 'Selection first/always idle' mode";

class CEditActionDialog : public Dialog {
public:
    CEditActionDialog(HWND parent, bool alwaysIdle);

    // Chooses the photo booth commands offered.
    ConnectionMode connectionMode = ConnectionMode::Fotivo;
    const bool alwaysIdle;
    // The action shown: a new action's defaults unless the caller puts a copy in for editing;
    // normalised when the dialog opens, and written on OK.
    CPhotoBoothAction action;
    // "Edit Action" in the caption; false for "Add Action".
    bool isEdit = true;

protected:
    void DoDataExchange(DataExchange& exchange) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;

private:
    // Takes the controls into the members (an invalid number is reported, nothing else happens),
    // then enables the controls that fit the reader state, the flags and the mode of operation.
    void UpdateControlStates();
    void OnStateChanged();
    void OnOkButton();

    std::wstring nameText;
    std::wstring patternText;
    bool isRegEx = false;
    std::wstring stateText;
    bool triggerWhenTransactionFails = false;
    bool enable = false;
    int amount = 0;
    int product = 0;
    std::wstring commandText;
    bool cancel = false;
};

} // namespace cassivo
