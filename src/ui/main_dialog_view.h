// The main window as the controller sees it, over the real controls of the main dialog: the
// dialog's caption, the Connect button (1000), the status labels 1001, 1002, 1003 and the event
// log list (1026).
#pragma once

#include "controller/main_window_view.h"

#include <windows.h>

namespace cassivo {

class MainDialogView : public MainWindowView {
public:
    // Until a dialog is attached every control counts as missing.
    void Attach(HWND mainDialog) { dialog = mainDialog; }

    std::wstring GetText(ViewText which) const override;
    void SetText(ViewText which, const std::wstring& text) override;

    void AppendLogLine(const std::wstring& line) override;
    void RemoveOldestLogLine() override;
    void ClearLog() override;
    std::size_t LogLineCount() const override;
    std::wstring LogLine(std::size_t index) const override;

private:
    HWND Window(ViewText which) const;
    HWND LogList() const;

    HWND dialog = nullptr;
};

} // namespace cassivo
