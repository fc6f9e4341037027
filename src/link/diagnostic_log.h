// The diagnostic log: time-stamped lines to the debugger output and, on request, to the file
// "VUR2URA.log" in the user's Documents folder. How much is written depends on debugLevel.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace cassivo {

// Bits of debugLevel.
constexpr std::uint32_t kDebugTraffic = 2; // LogTraffic passes serial traffic and port lines on
constexpr std::uint32_t kDebugFile = 4;    // lines are also appended to the log file

// Process-wide; 0 (nothing written anywhere) until the settings are loaded.
extern std::atomic<std::uint32_t> debugLevel;

// Writes "%H:%M:%S: " + message to the debugger output when debugLevel is not 0, at once, and to
// the log file too when debugLevel has kDebugFile: the line is handed to the file's own thread,
// which writes the lines in order; the caller never waits on the disk. While the disk does not
// answer, lines wait (10,000 at most); those beyond are counted and the count is written once the
// disk answers ("N lines of the diagnostic log were lost while the disk did not answer").
// Callable from any thread.
void DiagnosticLog(const std::wstring& message);
// Waits at most bound for the lines handed so far to be in the file (or given up on): true when
// they are. The program's end waits for them too, 2 s at most.
bool FlushDiagnosticLog(std::chrono::milliseconds bound);

// Serial traffic and port lines: passed on to DiagnosticLog without trailing white space, and
// only when debugLevel has kDebugTraffic.
void LogTraffic(const std::wstring& message);

// Where the lines go; the platform's debugger output, Documents folder and file appends unless a
// test replaces them (appendFile empty: the platform's). Setting the outputs first writes the
// lines handed so far, and forgets the log file path found so far.
struct DiagnosticOutputs {
    std::function<void(const std::wstring&)> debuggerOutput;
    std::function<bool(std::wstring&)> documentsFolder;
    std::function<bool(const std::wstring& path, const std::string& bytes)> appendFile;
};
void SetDiagnosticOutputs(DiagnosticOutputs outputs);
DiagnosticOutputs PlatformDiagnosticOutputs();

// The log file's path once it has been found; empty before.
std::wstring DiagnosticLogFilePath();

} // namespace cassivo
