/*
 * Stamps messages with the time and sends them to the debugger output and, if asked, to a file.
 * LogTraffic filters and trims, then hands over to DiagnosticLog, which picks the destinations
 * from debugLevel and calls AppendToFile for the file.
 */
#include "link/diagnostic_log.h"

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/text.h"

#include <cstdio>
#include <cwchar>
#include <mutex>

namespace cassivo {

std::atomic<std::uint32_t> debugLevel{0};

namespace {

// Guards finding the path and each append to the file, so lines of the two threads never
// interleave inside the file.
std::mutex logFileLock;
std::wstring logFilePath;
DiagnosticOutputs outputs = PlatformDiagnosticOutputs();

std::wstring TimePrefix() {
    std::tm now{};
    wchar_t buffer[128];
    if (!LocalTimeNow(now) || std::wcsftime(buffer, 128, L"%H:%M:%S: ", &now) == 0)
        return {};
    return buffer;
}

void AppendToFile(const std::wstring& line) {
    std::lock_guard<std::mutex> guard(logFileLock);
    // The path is kept once found; after a failed lookup the next line tries again. The lock is
    // held here and is not recursive, so documentsFolder must not itself log to the file.
    if (logFilePath.empty()) {
        std::wstring folder;
        if (outputs.documentsFolder && outputs.documentsFolder(folder))
            logFilePath = folder + kPathSeparator + L"VUR2URA.log";
    }
    if (logFilePath.empty())
        return;
#ifdef _WIN32
    FILE* file = _wfopen(ToNativePath(logFilePath).c_str(), L"a");
#else
    FILE* file = std::fopen(ToNativePath(logFilePath).c_str(), "a");
#endif
    if (!file)
        return;
    std::string bytes = WideToLogFileText(line);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing after each line flushes it, so nothing waits in a buffer between two messages.
    std::fclose(file);
}

} // namespace

DiagnosticOutputs PlatformDiagnosticOutputs() {
    return {WriteDebuggerOutput, FindDocumentsFolder};
}

void SetDiagnosticOutputs(DiagnosticOutputs replacement) {
    std::lock_guard<std::mutex> guard(logFileLock);
    outputs = std::move(replacement);
    logFilePath.clear();
}

std::wstring DiagnosticLogFilePath() {
    std::lock_guard<std::mutex> guard(logFileLock);
    return logFilePath;
}

void DiagnosticLog(const std::wstring& message) {
    // Read once, so that one level decides for the whole line: 2 reaches the debugger output only,
    // 6 the file as well.
    std::uint32_t level = debugLevel.load();
    if (level == 0)
        return;
    std::wstring line = TimePrefix() + message + L"\n";
    if (outputs.debuggerOutput)
        outputs.debuggerOutput(line);
    if (level & kDebugFile)
        AppendToFile(line);
}

void LogTraffic(const std::wstring& message) {
    if (!(debugLevel.load() & kDebugTraffic))
        return;
    size_t end = message.find_last_not_of(L" \t\r\n");
    // A message of nothing but white space still gives a line, with the time stamp alone.
    DiagnosticLog(end == std::wstring::npos ? std::wstring() : message.substr(0, end + 1));
}

} // namespace cassivo
