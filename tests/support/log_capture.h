// Captures the diagnostic log for a test: debugger output into a list, the log file into a fresh
// temporary folder, and debugLevel restored afterwards.
#pragma once

#include "link/diagnostic_log.h"
#include "platform/text.h"
#include "support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace cassivo::testing {

class LogCapture {
public:
    explicit LogCapture(std::uint32_t level) {
        previousLevel = debugLevel.load();
        debugLevel = level;
        SetDiagnosticOutputs({[this](const std::wstring& line) {
                                  std::lock_guard<std::mutex> guard(lock);
                                  debugLines.push_back(line);
                              },
                              [this](std::wstring& path) {
                                  ++folderLookups;
                                  path = folder.path.wstring();
                                  return true;
                              },
                              nullptr});
    }
    ~LogCapture() {
        debugLevel = previousLevel;
        SetDiagnosticOutputs(PlatformDiagnosticOutputs());
    }

    // Debugger lines without their time prefix and line end.
    std::vector<std::wstring> Messages() const {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::wstring> messages;
        for (const std::wstring& line : debugLines)
            messages.push_back(StripPrefix(line.substr(0, line.size() - 1)));
        return messages;
    }
    bool Logged(const std::wstring& message) {
        for (const std::wstring& m : Messages())
            if (m == message)
                return true;
        return false;
    }

    std::filesystem::path FilePath() const { return folder.path / "VUR2URA.log"; }
    // Once the lines handed so far are written.
    std::string FileBytes() const {
        FlushDiagnosticLog(std::chrono::seconds(10));
        std::ifstream in(FilePath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::wstring StripPrefix(const std::wstring& line) {
        return line.size() >= 10 && line[2] == L':' && line[8] == L':' ? line.substr(10) : line;
    }

    std::atomic<int> folderLookups = 0; // counted on the log file's thread

private:
    TempFolder folder{"cassivo-log-"};
    std::uint32_t previousLevel = 0;
    mutable std::mutex lock;
    std::vector<std::wstring> debugLines;
};

} // namespace cassivo::testing
