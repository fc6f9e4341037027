// The base of every dialog of the program: runs a dialog modally from its template in the
// program's resources, reaches the object from the window through DWLP_USER, and hands the
// messages dialogs handle to virtual handlers.
//
// A derived dialog overrides the handlers it needs. Defaults: OnInitDialog fills the controls
// from the members (DoDataExchange) and lets the system set the focus; OK takes the controls into
// the members and, when every check passes, ends the dialog with IDOK; Cancel ends it with
// IDCANCEL without exchange. Handlers run on the thread that called DoModal.
#pragma once

#include "platform/window_queue.h"
#include "ui/data_exchange.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace cassivo {

class Dialog {
public:
    // queue: the way of the program's other threads to this dialog's thread (the main window's, for
    // a dialog it opens); none: the dialog drains a queue of its own while its window exists.
    explicit Dialog(int templateId, HWND parent = nullptr, std::shared_ptr<WindowQueue> queue = {})
        : templateId(templateId), parent(parent), queue(std::move(queue)) {}
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Shows the dialog and returns when it has ended and its window is destroyed: the result
    // given to EndDialog, or -1 when the dialog could not be created.
    INT_PTR DoModal();

    // The dialog's window while it exists; null before and after.
    HWND Handle() const { return window; }
    // The queue through which a worker's result or notice reaches this dialog's thread; set from
    // the initialisation on.
    const std::shared_ptr<WindowQueue>& Queue() const { return queue; }
    // A control of the dialog; null when it has no such control.
    HWND Item(int id) const { return window ? GetDlgItem(window, id) : nullptr; }

    void EndDialog(INT_PTR result);

    // Ends, as Cancel, every window this dialog's thread opened over it: the dialogs of the program
    // (their changes are not kept) and the message boxes and file dialogs they show (a question is
    // answered No). Each ends once the run that shows it looks again, the newest first. Returns
    // their captions.
    std::vector<std::wstring> EndWindowsAbove();

    // Runs DoDataExchange: from the controls into the members when saveAndValidate is true (false
    // when a check failed; the failing field has been reported and focused), the other way when
    // it is false.
    bool UpdateData(bool saveAndValidate);

    // A control's rectangle in the dialog's client coordinates; false when there is no such
    // control. SetControlRect moves and sizes it without changing its place in the tab order.
    bool GetControlRect(int id, RECT& rect) const;
    void SetControlRect(int id, const RECT& rect);

protected:
    virtual void DoDataExchange(DataExchange&) {}

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // A WM_COMMAND from a control, menu or accelerator; true when handled. The default handles
    // IDOK and IDCANCEL.
    virtual bool OnCommand(int id, int notifyCode);
    // A WM_NOTIFY; true when handled, with result as the message's result.
    virtual bool OnNotify(const NMHDR&, LRESULT&) { return false; }
    virtual void OnTimer(UINT_PTR) {}
    // The size type and the new client width and height of WM_SIZE.
    virtual void OnSize(UINT, int, int) {}
    virtual void OnGetMinMaxInfo(MINMAXINFO&) {}
    virtual void OnDestroy() {}
    // Any other message; true when handled, with result as the message's result.
    virtual bool OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    int templateId;
    HWND parent;
    std::shared_ptr<WindowQueue> queue;
    bool ownQueue = false; // made, drained and closed by this dialog
    HWND window = nullptr;
};

} // namespace cassivo
