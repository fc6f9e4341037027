#include "ui/dialog.h"

#include "ui/window_text.h"

namespace cassivo {

namespace {

// Whether window is owned by owner, directly or through the windows that own it.
bool OwnedBy(HWND window, HWND owner) {
    for (HWND up = GetWindow(window, GW_OWNER); up != nullptr; up = GetWindow(up, GW_OWNER))
        if (up == owner)
            return true;
    return false;
}

// The message that drains a dialog's own queue.
constexpr UINT kDrainQueueMessage = WM_APP + 0x3F0;

bool IsDialogWindow(HWND window) {
    wchar_t name[16] = {};
    return GetClassNameW(window, name, 16) > 0 && std::wstring(name) == L"#32770";
}

} // namespace

INT_PTR Dialog::DoModal() {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), parent,
                           &Dialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

void Dialog::EndDialog(INT_PTR result) {
    if (window)
        ::EndDialog(window, result);
}

std::vector<std::wstring> Dialog::EndWindowsAbove() {
    struct Search {
        HWND base;
        std::vector<HWND> found;
    } search{window, {}};
    if (!window)
        return {};
    // Message boxes and the file dialogs are dialogs too, run by the system as this layer runs its
    // own: ending each as Cancel ends its run, and the caller hears IDCANCEL.
    EnumThreadWindows(
        GetWindowThreadProcessId(window, nullptr),
        [](HWND candidate, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(context);
            if (IsDialogWindow(candidate) && OwnedBy(candidate, s.base))
                s.found.push_back(candidate);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    std::vector<std::wstring> captions;
    for (HWND above : search.found) {
        captions.push_back(WindowText(above));
        ::EndDialog(above, IDCANCEL);
    }
    return captions;
}

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange exchange(window, saveAndValidate);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

bool Dialog::GetControlRect(int id, RECT& rect) const {
    HWND control = Item(id);
    if (!control || !GetWindowRect(control, &rect))
        return false;
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
    return true;
}

void Dialog::SetControlRect(int id, const RECT& rect) {
    if (HWND control = Item(id))
        SetWindowPos(control, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    if (UpdateData(true))
        EndDialog(IDOK);
}

void Dialog::OnCancel() {
    EndDialog(IDCANCEL);
}

bool Dialog::OnCommand(int id, int) {
    switch (id) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    default:
        return false;
    }
}

INT_PTR CALLBACK Dialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->window = window;
        if (!dialog->queue || dialog->ownQueue) {
            dialog->queue =
                std::make_shared<WindowQueue>([window] { PostMessageW(window, kDrainQueueMessage, 0, 0); });
            dialog->ownQueue = true;
        }
        return dialog->Dispatch(message, wParam, lParam);
    }
    // Messages before WM_INITDIALOG (WM_SETFONT ...) find no object yet.
    auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!dialog)
        return FALSE;
    INT_PTR result = dialog->Dispatch(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        dialog->window = nullptr;
    }
    return result;
}

INT_PTR Dialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (!OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result))
            return FALSE;
        SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case WM_TIMER:
        OnTimer(wParam);
        return TRUE;
    // The system's own handling of these three still runs afterwards.
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return FALSE;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
        return FALSE;
    case WM_DESTROY:
        OnDestroy();
        if (ownQueue)
            queue->Close();
        return FALSE;
    case kDrainQueueMessage:
        if (ownQueue)
            queue->Drain();
        return TRUE;
    default:
        break;
    }
    LRESULT result = 0;
    if (!OnMessage(message, wParam, lParam, result))
        return FALSE;
    // These messages return their result straight from the dialog procedure; all others
    // through DWLP_MSGRESULT.
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return static_cast<INT_PTR>(result);
    default:
        SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
        return TRUE;
    }
}

} // namespace cassivo
