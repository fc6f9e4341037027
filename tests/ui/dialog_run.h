// Driving one of the program's dialogs on its own: the dialog object is set up by the test, shown
// modally on a thread of its own, and driven with window messages. Messages whose handlers open
// no modal window are sent (the call returns once they are handled); those that open one are
// posted, and the test waits for the window.
#pragma once

#include "label_fit.h"
#include "ui_test_support.h"

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace cassivo::testing {

// The common controls the dialogs use (the list view among them), as the program registers them
// when it starts.
inline void InitDialogControls() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
}

// The keyboard focus of the thread that runs a dialog.
inline HWND FocusOf(DWORD threadId) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(threadId, &info) ? info.hwndFocus : nullptr;
}

// Sends a message and waits for its handler, up to the deadline; false when the handler did not
// return in time (for example because it opened a modal window).
inline bool SendAndWait(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL,
                               static_cast<UINT>(kDeadline.count()), &result) != 0;
}

inline void SetItemText(HWND dialog, int id, const std::wstring& text) {
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

inline bool IsChecked(HWND dialog, int id) {
    return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

inline bool IsItemEnabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// Clicks a button the way the operator does; the click's handler may open a modal window.
inline void PostClick(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Clicks a button and waits for its handler; false when the handler did not return in time.
inline bool Click(HWND dialog, int id) {
    return SendAndWait(GetDlgItem(dialog, id), BM_CLICK);
}

// Selects an item of a drop-down list as the operator does, with the notification of the change,
// and waits for its handler.
inline bool SelectComboItem(HWND dialog, int id, int index) {
    HWND combo = GetDlgItem(dialog, id);
    SendMessageW(combo, CB_SETCURSEL, index, 0);
    return SendAndWait(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// The item texts of a list box or a combo box, read with that control's count, length and text
// messages. The control belongs to another thread that may change it between two messages (a line
// added, the oldest dropped, the list cleared): an item gone while it is read is an error answer,
// and the list is read again from the start; the buffer has room to spare for a longer item that
// moved into the place read.
inline std::vector<std::wstring> ItemTexts(HWND control, UINT countMessage, UINT lengthMessage,
                                           UINT textMessage) {
    for (;;) {
        std::vector<std::wstring> items;
        LRESULT count = SendMessageW(control, countMessage, 0, 0);
        if (count < 0)
            return items;
        for (LRESULT i = 0; i < count; ++i) {
            LRESULT length = SendMessageW(control, lengthMessage, i, 0);
            if (length < 0)
                break;
            std::wstring text(static_cast<std::size_t>(length) + 4096, L'\0');
            LRESULT copied = SendMessageW(control, textMessage, i, reinterpret_cast<LPARAM>(text.data()));
            if (copied < 0 || copied >= static_cast<LRESULT>(text.size()))
                break;
            text.resize(static_cast<std::size_t>(copied));
            items.push_back(text);
        }
        if (static_cast<LRESULT>(items.size()) == count)
            return items;
    }
}

inline std::vector<std::wstring> ComboItems(HWND dialog, int id) {
    return ItemTexts(GetDlgItem(dialog, id), CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

inline std::vector<std::wstring> ListBoxItems(HWND dialog, int id) {
    return ItemTexts(GetDlgItem(dialog, id), LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

// The texts of a list view's row, column by column.
inline std::vector<std::wstring> RowTexts(HWND list, int row, int columns) {
    std::vector<std::wstring> texts;
    for (int column = 0; column < columns; ++column) {
        wchar_t text[512] = L"";
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 512;
        SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        texts.push_back(text);
    }
    return texts;
}

inline int RowCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

// A point inside a row of a list view, in the list view's client coordinates.
inline POINT RowPoint(HWND list, int row) {
    RECT rect{};
    rect.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
    return {rect.left + 10, (rect.top + rect.bottom) / 2};
}

// The popup menu that a thread shows, once it is visible; null at the deadline.
inline HWND WaitForPopupMenu(ModalRun& run, std::chrono::milliseconds timeout = kDeadline) {
    return run.WaitForWindow(L"#32768", {}, timeout);
}

// The items of a shown popup menu as "text=command", a separator as "-".
inline std::vector<std::wstring> PopupMenuItems(HWND menuWindow) {
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    std::vector<std::wstring> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) {
            items.push_back(L"-");
            continue;
        }
        wchar_t text[64] = L"";
        GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
        items.push_back(std::wstring(text) + L"=" + std::to_wstring(GetMenuItemID(menu, i)));
    }
    return items;
}

// Clicks a point of a window's client area with the right mouse button.
inline void PostRightClick(HWND window, POINT point) {
    PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(point.x, point.y));
    PostMessageW(window, WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

inline void PostDoubleClick(HWND window, POINT point) {
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

// Chooses the item at position (separators count) of a shown popup menu with the keyboard and
// waits until the menu has closed.
inline bool ChooseMenuItem(HWND menuWindow, int position) {
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    for (int i = 0; i <= position; ++i)
        if (!(GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR))
            PostMessageW(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
    return WaitUntil([&] { return !IsWindowVisible(menuWindow); });
}

// One modal run of a dialog object that the test has set up: DoModal on a thread of its own,
// with the dialog's window once it shows the caption given.
template <typename DialogType> class DialogRun {
public:
    DialogRun(DialogType& dialog, const std::wstring& caption)
        : dialog(dialog), modal([this] { result = this->dialog.DoModal(); }),
          window(modal.WaitForWindow(L"#32770", caption)) {}

    HWND Item(int id) const { return GetDlgItem(window, id); }
    std::wstring Text(int id) const { return ItemText(window, id); }

    // Presses OK and waits for its handler: true when the dialog closed with OK, false when it
    // stays open (a check refused OK).
    bool PressOk() {
        SendAndWait(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(Item(IDOK)));
        if (IsWindowVisible(window))
            return false;
        return modal.WaitForEnd() && result == IDOK;
    }

    // Ends the dialog with OK or Cancel, as the buttons do, and waits for DoModal to return;
    // false when the dialog is still open at the deadline (a check refused OK).
    bool End(int button, std::chrono::milliseconds timeout = kDeadline) {
        PostClick(window, button);
        return modal.WaitForEnd(timeout);
    }

    DialogType& dialog;
    std::atomic<INT_PTR> result = 0;
    ModalRun modal;
    HWND window;
};

} // namespace cassivo::testing
