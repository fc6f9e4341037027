#include "controller/event_log.h"

#include "link/diagnostic_log.h"
#include "platform/text.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace cassivo {

namespace {

// "%H:%M:%S ", each field two digits; midnight when the time cannot be told.
std::wstring TimePrefix(EventLog::LocalTimeSource localTime) {
    std::tm time{};
    if (!localTime(time))
        time = std::tm{};
    wchar_t prefix[16];
    std::swprintf(prefix, 16, L"%02d:%02d:%02d ", time.tm_hour, time.tm_min, time.tm_sec);
    return prefix;
}

// A line as the file holds it: UTF-8, every line feed written as CR LF, the way a file opened in
// text mode on Windows writes it.
std::string FileLine(const std::wstring& line) {
    std::string bytes;
    for (char c : WideToUtf8(line + L"\n")) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

std::FILE* OpenForWriting(const std::wstring& path) {
#ifdef _WIN32
    return _wfopen(ToNativePath(path).c_str(), L"wb");
#else
    return std::fopen(ToNativePath(path).c_str(), "wb");
#endif
}

} // namespace

void EventLog::AddLogLine(const std::wstring& text) {
    DiagnosticLog(text);
    // Counted down, so that a list that refuses to shrink cannot hold the tick here.
    for (std::size_t count = view.LogLineCount(); count >= lineLimit; --count)
        view.RemoveOldestLogLine();
    view.AppendLogLine(TimePrefix(localTime) + text);
}

bool EventLog::SaveToFile(const std::wstring& path) const {
    std::FILE* file = OpenForWriting(path);
    if (file == nullptr)
        return false;
    bool written = true;
    // The count is read again after each line.
    for (std::size_t i = 0; i < view.LogLineCount(); ++i) {
        std::string bytes = FileLine(view.LogLine(i));
        written = written && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

std::wstring WithLogExtension(const std::wstring& chosenPath) {
    static const wchar_t kExtension[] = L".log";
    bool hasExtension = chosenPath.size() >= 4;
    for (std::size_t i = 0; hasExtension && i < 4; ++i)
        hasExtension =
            static_cast<wchar_t>(std::towlower(chosenPath[chosenPath.size() - 4 + i])) == kExtension[i];
    return hasExtension ? chosenPath : chosenPath + kExtension;
}

} // namespace cassivo
