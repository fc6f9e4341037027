// The event log: one time-stamped line per event in the main window's log list, every event
// also in the diagnostic log. The list can be cleared and saved to a text file.
#pragma once

#include "booth/event_sink.h"
#include "controller/main_window_view.h"
#include "platform/clock.h"

#include <ctime>
#include <string>

namespace cassivo {

class EventLog : public EventSink {
public:
    // localTime reads the local time of day; false when it cannot be told.
    using LocalTimeSource = bool (*)(std::tm&);
    explicit EventLog(MainWindowView& view, LocalTimeSource localTime = LocalTimeNow)
        : view(view), localTime(localTime) {}

    // The text to the diagnostic log, and "%H:%M:%S " + text to the end of the list.
    void AddLogLine(const std::wstring& text) override;
    void Clear() { view.ClearLog(); }
    bool IsEmpty() const { return view.LogLineCount() == 0; }

    // Creates or truncates the file at path and writes every line of the list in UTF-8 without a
    // byte-order mark, each line followed by CR LF (a line feed inside a line also becomes CR LF).
    // False when the file cannot be created or written completely; the operator saves the log to
    // settle a dispute, so the main window tells them.
    bool SaveToFile(const std::wstring& path) const;

private:
    MainWindowView& view;
    LocalTimeSource localTime;
};

// The name a log is saved under: the chosen path, with ".log" appended unless its last four
// characters are ".log" in any letter case.
std::wstring WithLogExtension(const std::wstring& chosenPath);

} // namespace cassivo
