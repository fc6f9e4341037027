// The main window as the controller sees it: the window's caption, the Connect button, the three
// status labels and the event log list. The main dialog implements it with its real controls;
// tests use a recording view.
#pragma once

#include <cstddef>
#include <string>

namespace cassivo {

// The texts the controller writes.
enum class ViewText {
    Caption,       // the main window's caption
    ConnectButton, // "Connect" or "Disconnect"
    MdbStatus,     // the MDB status line
    DeviceInfo,    // the adapter description, two lines
    BoothStatus,   // the photo booth status line
};

class MainWindowView {
public:
    virtual ~MainWindowView() = default;

    // The current text, as the window gives it: at most 1023 characters. Empty for a control that
    // does not exist.
    virtual std::wstring GetText(ViewText which) const = 0;
    // Sets the text; does nothing for a control that does not exist.
    virtual void SetText(ViewText which, const std::wstring& text) = 0;

    // The event log list. A line is appended at the end and the list scrolls so that it shows.
    virtual void AppendLogLine(const std::wstring& line) = 0;
    // Removes the first line, the oldest; does nothing when the list is empty.
    virtual void RemoveOldestLogLine() = 0;
    virtual void ClearLog() = 0;
    virtual std::size_t LogLineCount() const = 0;
    // The line at index, which must be below LogLineCount.
    virtual std::wstring LogLine(std::size_t index) const = 0;
};

// Sets the text only when it differs from the current one (exact comparison, case counts), so
// that labels written every second do not flicker.
void SetWindowTextIfChanged(MainWindowView& view, ViewText which, const std::wstring& text);

} // namespace cassivo
