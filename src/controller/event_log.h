// The event log: one time-stamped line per event in the main window's log list, every event
// also in the diagnostic log. The list keeps the newest lines up to a limit, so that weeks of
// unattended running with a line every second do not fill the memory; the diagnostic log (when
// debugLevel asks for it) still receives every line. The list can be cleared and saved to a text
// file.
#pragma once

#include "booth/event_sink.h"
#include "controller/main_window_view.h"
#include "platform/clock.h"

#include <cstddef>
#include <ctime>
#include <string>

namespace cassivo {

// The lines the list keeps: almost three hours of a line every second, about 1.3 MB in the list
// box, and saved to a file in under a second (docs/performance.md).
inline constexpr std::size_t kEventLogLineLimit = 10000;

class EventLog : public EventSink {
public:
    // localTime reads the local time of day; false when it cannot be told.
    using LocalTimeSource = bool (*)(std::tm&);
    // lineLimit is at least 1.
    explicit EventLog(MainWindowView& view, LocalTimeSource localTime = LocalTimeNow,
                      std::size_t lineLimit = kEventLogLineLimit)
        : view(view), localTime(localTime), lineLimit(lineLimit > 0 ? lineLimit : 1) {}

    // The text to the diagnostic log, and "%H:%M:%S " + text to the end of the list, after the
    // oldest lines that leave no room for it under the limit.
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
    std::size_t lineLimit;
};

// The name a log is saved under: the chosen path, with ".log" appended unless its last four
// characters are ".log" in any letter case.
std::wstring WithLogExtension(const std::wstring& chosenPath);

} // namespace cassivo
