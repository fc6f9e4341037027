/*
 * Turns events into time-stamped UTF-8 lines and writes the same bytes to standard output and,
 * once OpenLogFile has succeeded, to the log file. Quote is used by callers to keep a text with
 * line breaks or control characters on one line.
 */
#include "event_output.h"

#include "platform/text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace boothsim {

EventOutput::EventOutput() {
    // Line ends stay "\n", so that the lines read the same on Linux and on Windows.
    _setmode(_fileno(stdout), _O_BINARY);
}

EventOutput::~EventOutput() {
    if (logFile != nullptr)
        std::fclose(logFile);
}

bool EventOutput::OpenLogFile(const std::wstring& path) {
    logFile = _wfopen(path.c_str(), L"wb");
    return logFile != nullptr;
}

// The line is written by its length, not as a C string, so a null character inside text does not
// cut it short. At 9:05:03 and 7 ms the stamp is "09:05:03.007 ".
void EventOutput::Line(const std::wstring& text) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"%02u:%02u:%02u.%03u ", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    std::string line = cassivo::WideToUtf8(stamp + text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    if (logFile != nullptr) {
        std::fwrite(line.data(), 1, line.size(), logFile);
        std::fflush(logFile);
    }
}

std::wstring Quote(const std::wstring& text) {
    std::wstring quoted = L"\"";
    for (wchar_t c : text) {
        switch (c) {
        case L'\\':
            quoted += L"\\\\";
            break;
        case L'"':
            quoted += L"\\\"";
            break;
        case L'\n':
            quoted += L"\\n";
            break;
        case L'\r':
            quoted += L"\\r";
            break;
        case L'\t':
            quoted += L"\\t";
            break;
        default:
            // The remaining control characters become two hex digits, so character 1 gives \x01.
            // Characters from 0x20 up pass unchanged, including non-ASCII ones.
            if (c < 0x20) {
                wchar_t escape[8];
                std::swprintf(escape, 8, L"\\x%02X", static_cast<unsigned>(c));
                quoted += escape;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + L"\"";
}

} // namespace boothsim
