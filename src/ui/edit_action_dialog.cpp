#include "ui/edit_action_dialog.h"

#include "actions/status_pattern.h"
#include "link/reader_types.h"
#include "platform/text.h"
#include "settings/photo_booth_apps.h"
#include "ui/message_box.h"
#include "ui/resource.h"

#include <algorithm>
#include <optional>

namespace cassivo {

namespace {

// The command drop-down's item for an action that sends nothing.
constexpr wchar_t kNoAction[] = L"No action";

void AddComboItem(HWND combo, const std::wstring& text) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Loading a drop-down by text keeps its selection when no item matches: clearing it first leaves
// no item selected then.
void ClearSelection(HWND combo) {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

} // namespace

CEditActionDialog::CEditActionDialog(HWND parent, bool alwaysIdle)
    : Dialog(IDD_EDIT_ACTION_DIALOG, parent), alwaysIdle(alwaysIdle) {}

void CEditActionDialog::DoDataExchange(DataExchange& exchange) {
    exchange.Text(IDC_ACTION_NAME, nameText);
    exchange.Text(IDC_ACTION_PATTERN, patternText);
    exchange.Check(IDC_USE_REGEX, isRegEx);
    exchange.ComboString(IDC_READER_STATE, stateText);
    exchange.Check(IDC_TRIGGER_WHEN_FAILS, triggerWhenTransactionFails);
    exchange.Check(IDC_ENABLE_READER, enable);
    exchange.Integer(IDC_AMOUNT, amount, 0, 1000000);
    exchange.Integer(IDC_PRODUCT, product, 1, 100);
    exchange.ComboString(IDC_COMMAND, commandText);
    exchange.Check(IDC_CANCEL_TRANSACTION, cancel);
}

bool CEditActionDialog::OnInitDialog() {
    // The item index of the state drop-down is the state's value.
    for (ReaderState state : kReaderStates)
        AddComboItem(Item(IDC_READER_STATE), ReaderStateName(state));
    Dialog::OnInitDialog();

    std::wstring caption = isEdit ? L"Edit Action" : L"Add Action";
    caption += alwaysIdle ? L" - Selection first/always idle mode" : L" - Authorization first/idle mode";
    SetWindowTextW(Handle(), caption.c_str());

    const std::vector<PhotoBoothCommand> offered = OfferedCommandNames(connectionMode);
    for (const PhotoBoothCommand& name : offered)
        AddComboItem(Item(IDC_COMMAND), name);
    // A command the list does not offer (from a file, the standard actions, another mode) is shown
    // as the last item, so that OK keeps it unless another is chosen.
    if (!action.command.empty() && std::find(offered.begin(), offered.end(), action.command) == offered.end())
        AddComboItem(Item(IDC_COMMAND), action.command);

    action.Normalize();
    nameText = action.name;
    patternText = action.pattern;
    isRegEx = action.isRegEx;
    stateText = ReaderStateName(action.state);
    triggerWhenTransactionFails = action.triggerWhenTransactionFails;
    enable = action.enable;
    amount = action.amount;
    product = action.product;
    commandText = action.command.empty() ? kNoAction : action.command;
    cancel = action.cancel;

    ClearSelection(Item(IDC_READER_STATE));
    ClearSelection(Item(IDC_COMMAND));
    UpdateData(false);
    UpdateControlStates();
    return true;
}

bool CEditActionDialog::OnCommand(int id, int notifyCode) {
    switch (id) {
    case IDOK:
        OnOkButton();
        return true;
    case IDC_READER_STATE:
        if (notifyCode != CBN_SELCHANGE)
            return false;
        OnStateChanged();
        return true;
    case IDC_TRIGGER_WHEN_FAILS:
    case IDC_ENABLE_READER:
    case IDC_CANCEL_TRANSACTION:
        if (notifyCode != BN_CLICKED)
            return false;
        UpdateControlStates();
        return true;
    default:
        return Dialog::OnCommand(id, notifyCode);
    }
}

void CEditActionDialog::UpdateControlStates() {
    UpdateData(true);
    // A text that names no state (the drop-down is empty) enables nothing.
    const ReaderState state = ParseReaderState(stateText, static_cast<ReaderState>(-1));

    bool amountEnabled = false;
    switch (state) {
    case ReaderState::INIT:
        amountEnabled = alwaysIdle && enable;
        break;
    case ReaderState::IDLE:
        amountEnabled = alwaysIdle && enable && !triggerWhenTransactionFails;
        break;
    case ReaderState::CREDIT:
        amountEnabled = enable && !cancel;
        break;
    default:
        break;
    }
    const struct {
        int id;
        bool enabled;
    } controls[] = {
        {IDC_TRIGGER_WHEN_FAILS, state == ReaderState::IDLE},
        {IDC_ENABLE_READER, state == ReaderState::INIT || state == ReaderState::IDLE ||
                                state == ReaderState::CREDIT || state == ReaderState::VEND},
        {IDC_AMOUNT, amountEnabled},
        {IDC_AMOUNT_LABEL, amountEnabled},
        {IDC_PRODUCT, amountEnabled},
        {IDC_PRODUCT_LABEL, amountEnabled},
        {IDC_CANCEL_TRANSACTION, (state == ReaderState::CREDIT || state == ReaderState::VEND) && enable},
    };
    for (const auto& control : controls)
        EnableWindow(Item(control.id), control.enabled);
}

void CEditActionDialog::OnStateChanged() {
    const std::wstring previous = stateText;
    UpdateData(true);
    if (alwaysIdle && stateText == ReaderStateName(ReaderState::CREDIT)) {
        ShowMessageBox(Handle(), kCreditNotInAlwaysIdleMessage, MB_OK | MB_ICONWARNING);
        stateText = previous;
        ClearSelection(Item(IDC_READER_STATE));
        UpdateData(false);
        return;
    }
    UpdateControlStates();
}

void CEditActionDialog::OnOkButton() {
    if (!UpdateData(true))
        return;
    nameText = Trimmed(nameText);
    if (nameText.empty()) {
        ShowMessageBox(Handle(), L"Please enter a name for the action", MB_OK | MB_ICONWARNING);
        return;
    }
    // A pattern of blanks is a pattern.
    if (patternText.empty()) {
        ShowMessageBox(Handle(), L"Please enter a pattern to trigger the ation", MB_OK | MB_ICONWARNING);
        return;
    }
    if (isRegEx) {
        if (std::optional<std::wstring> problem = StatusRegexProblem(patternText)) {
            ShowMessageBox(Handle(), L"Invalid regular expression: " + *problem, MB_OK | MB_ICONWARNING);
            return;
        }
    }
    if (alwaysIdle && stateText == ReaderStateName(ReaderState::CREDIT)) {
        ShowMessageBox(Handle(), kCreditNotInAlwaysIdleMessage, MB_OK | MB_ICONWARNING);
        return;
    }

    action.name = nameText;
    action.pattern = patternText;
    action.isRegEx = isRegEx;
    action.triggerWhenTransactionFails = triggerWhenTransactionFails;
    action.enable = enable;
    action.cancel = cancel;
    action.amount = amount;
    action.product = product;
    action.command = commandText == kNoAction ? std::wstring() : commandText;
    action.state = ParseReaderState(stateText, action.state);
    // Authorization first: only a CREDIT action requests a payment or cancels.
    if (!alwaysIdle && stateText != ReaderStateName(ReaderState::CREDIT)) {
        action.amount = 0;
        action.cancel = false;
    }
    action.Normalize();
    Dialog::OnOK();
}

} // namespace cassivo
