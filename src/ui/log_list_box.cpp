/*
 * Subclasses a list box window to give it a context menu that clears or saves the event log.
 * Attach hands the object's address to the subclass procedure, so the object must outlive the
 * hook; Detach removes it on a new Attach, on the window's destruction or in the destructor. The
 * menu's choice comes back to the same procedure as WM_COMMAND and is carried out through the log.
 */
#include "ui/log_list_box.h"

#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/resource.h"
#include "ui/unique_handle.h"

#include <commctrl.h>
#include <windowsx.h>

namespace cassivo {

namespace {

constexpr UINT_PTR kSubclassId = 1;

} // namespace

void CMyListBox::Attach(HWND window, EventLog& eventLog) {
    Detach();
    if (!window)
        return;
    list = window;
    log = &eventLog;
    SetWindowSubclass(list, &CMyListBox::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void CMyListBox::Detach() {
    if (list)
        RemoveWindowSubclass(list, &CMyListBox::SubclassProc, kSubclassId);
    list = nullptr;
    log = nullptr;
}

// Climbs the parent chain to the top-level window, so a modal box disables the whole window rather
// than the list alone.
HWND CMyListBox::Owner() const {
    return GetAncestor(list, GA_ROOT);
}

LRESULT CALLBACK CMyListBox::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR self) noexcept {
    auto* box = reinterpret_cast<CMyListBox*>(self);
    switch (message) {
    case WM_RBUTTONDOWN:
        // Neither selects nor focuses a line.
        box->OnRButtonDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == ID_LISTBOX_CLEAR) {
            box->OnClearLog();
            return 0;
        }
        if (LOWORD(wParam) == ID_LISTBOX_SAVE) {
            box->OnSaveLog();
            return 0;
        }
        break;
    case WM_NCDESTROY:
        // This is the last message a window gets: unhooking now keeps a later Detach from using a
        // dead handle. The message still goes on to the list box below.
        box->Detach();
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void CMyListBox::OnRButtonDown(POINT clientPoint) {
    UniqueMenu menu(CreatePopupMenu());
    if (!menu)
        return;
    AppendMenuW(menu.Get(), MF_STRING, ID_LISTBOX_CLEAR, L"Clear log");
    AppendMenuW(menu.Get(), MF_STRING, ID_LISTBOX_SAVE, L"Save log to file...");
    POINT screen = clientPoint;
    // The mouse message carries client coordinates, while the menu is placed in screen
    // coordinates.
    ClientToScreen(list, &screen);
    TrackPopupMenu(menu.Get(), TPM_RIGHTBUTTON, screen.x, screen.y, 0, list, nullptr);
}

void CMyListBox::OnClearLog() {
    if (log)
        log->Clear();
}

void CMyListBox::OnSaveLog() {
    if (!log)
        return;
    if (log->IsEmpty()) {
        ShowMessageBox(Owner(), L"Log is empty", MB_OK | MB_ICONWARNING);
        return;
    }
    FileDialogRequest request;
    request.owner = Owner();
    request.save = true;
    request.filter = L"Log file (*.log)|*.log||";
    request.title = L"Save Log File";
    request.defaultExtension = L"log";
    std::optional<std::wstring> chosen = ShowFileDialog(request);
    if (!chosen)
        return;
    std::wstring path = WithLogExtension(*chosen);
    if (!log->SaveToFile(path))
        ShowMessageBox(Owner(), L"Error saving log to file:\n" + path, MB_OK | MB_ICONERROR);
}

} // namespace cassivo
