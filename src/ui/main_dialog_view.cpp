/*
 * Each call looks its control up afresh from the dialog handle, the one thing kept here. A missing
 * dialog or control is tolerated: reads give empty text or zero, and writes do nothing. Log lines
 * are read back from the list box itself.
 */
#include "ui/main_dialog_view.h"

#include "ui/resource.h"

namespace cassivo {

namespace {

// Texts are read into a buffer of this size: at most 1023 characters.
constexpr int kTextBufferChars = 1024;

} // namespace

HWND MainDialogView::Window(ViewText which) const {
    if (!dialog)
        return nullptr;
    switch (which) {
    case ViewText::Caption:
        return dialog;
    case ViewText::ConnectButton:
        return GetDlgItem(dialog, IDC_CONNECT_BUTTON);
    case ViewText::MdbStatus:
        return GetDlgItem(dialog, IDC_MDB_STATUS);
    case ViewText::DeviceInfo:
        return GetDlgItem(dialog, IDC_DEVICE_INFO);
    case ViewText::BoothStatus:
        return GetDlgItem(dialog, IDC_BOOTH_STATUS);
    }
    return nullptr;
}

HWND MainDialogView::LogList() const {
    return dialog ? GetDlgItem(dialog, IDC_LOG_LIST) : nullptr;
}

std::wstring MainDialogView::GetText(ViewText which) const {
    HWND window = Window(which);
    if (!window)
        return {};
    wchar_t text[kTextBufferChars];
    int length = GetWindowTextW(window, text, kTextBufferChars);
    return std::wstring(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

void MainDialogView::SetText(ViewText which, const std::wstring& text) {
    if (HWND window = Window(which))
        SetWindowTextW(window, text.c_str());
}

void MainDialogView::AppendLogLine(const std::wstring& line) {
    HWND list = LogList();
    if (!list)
        return;
    LRESULT index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // LB_ERR and LB_ERRSPACE are negative, so the list scrolls only to a line that was really
    // added.
    if (index >= 0)
        SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
}

void MainDialogView::RemoveOldestLogLine() {
    // Index 0 is the oldest line as long as the list box does not sort its lines.
    if (HWND list = LogList())
        SendMessageW(list, LB_DELETESTRING, 0, 0);
}

void MainDialogView::ClearLog() {
    if (HWND list = LogList())
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
}

std::size_t MainDialogView::LogLineCount() const {
    HWND list = LogList();
    LRESULT count = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
    // LB_ERR is -1 and would turn into a huge count if it were cast.
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::wstring MainDialogView::LogLine(std::size_t index) const {
    HWND list = LogList();
    if (!list)
        return {};
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
    if (length == LB_ERR)
        return {};
    // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes: "abc" gives 3, needs room
    // for 4, and is cut back to the 3 characters copied.
    std::wstring line(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT copied = SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(line.data()));
    line.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return line;
}

} // namespace cassivo
