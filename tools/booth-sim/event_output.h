// booth-sim's output: one time-stamped UTF-8 line per event on standard output and, when asked
// for, in a log file; both flushed at once so that a test or a script reading them sees every
// line as soon as the event has happened.
#pragma once

#include <cstdio>
#include <string>

namespace boothsim {

class EventOutput {
public:
    EventOutput();
    ~EventOutput();
    EventOutput(const EventOutput&) = delete;
    EventOutput& operator=(const EventOutput&) = delete;

    // Creates the log file afresh; false when it cannot be created.
    bool OpenLogFile(const std::wstring& path);
    // Writes "HH:MM:SS.mmm " + text.
    void Line(const std::wstring& text);

private:
    std::FILE* logFile = nullptr;
};

// text in double quotes, with backslash, quote and control characters escaped.
std::wstring Quote(const std::wstring& text);

} // namespace boothsim
