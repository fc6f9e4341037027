// The diagnostic log: time-stamped lines to the debugger output and, on request, to the file
// "VUR2URA.log" in the user's Documents folder. How much is written depends on debugLevel.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace cassivo {

// Bits of debugLevel.
constexpr std::uint32_t kDebugTraffic = 2; // LogTraffic passes serial traffic and port lines on
constexpr std::uint32_t kDebugFile = 4;    // lines are also appended to the log file

// Process-wide; 0 (nothing written anywhere) until the settings are loaded.
extern std::atomic<std::uint32_t> debugLevel;

// Writes "%H:%M:%S: " + message to the debugger output when debugLevel is not 0, and to the
// log file too when debugLevel has kDebugFile. Callable from any thread.
void DiagnosticLog(const std::wstring& message);

// Serial traffic and port lines: passed on to DiagnosticLog without trailing white space, and
// only when debugLevel has kDebugTraffic.
void LogTraffic(const std::wstring& message);

// Where the lines go; the platform's debugger output and Documents folder unless a test
// replaces them. Setting the outputs also forgets the log file path found so far.
struct DiagnosticOutputs {
    std::function<void(const std::wstring&)> debuggerOutput;
    std::function<bool(std::wstring&)> documentsFolder;
};
void SetDiagnosticOutputs(DiagnosticOutputs outputs);
DiagnosticOutputs PlatformDiagnosticOutputs();

// The log file's path once it has been found; empty before.
std::wstring DiagnosticLogFilePath();

} // namespace cassivo
