/*
 * Checks where diagnostic lines go for each debug level, and what the log file then holds.
 * LogCapture sets the level, collects the lines sent to the debugger and counts how often the
 * folder for the file is asked for. The tests write through DiagnosticLog and LogTraffic and then
 * read both outputs back.
 */
#include "link/diagnostic_log.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace cassivo {
namespace {

using testing::LogCapture;

// The level is a set of bits: any of the levels tried here except 0 reaches the debugger, 2 adds
// the traffic lines and 4 adds the file. Level 4 alone therefore writes events to the file but no
// traffic.
TEST(DiagnosticLog, DebugLevelDecidesWhereLinesGo) {
    struct Case {
        std::uint32_t level;
        bool debugger, traffic, file;
    } cases[] = {
        {0, false, false, false}, {1, true, false, false}, {2, true, true, false},
        {4, true, false, true},   {6, true, true, true},
    };
    for (const Case& c : cases) {
        LogCapture capture(c.level);
        DiagnosticLog(L"event line");
        LogTraffic(L"Tx: D,STATUS");
        EXPECT_EQ(capture.Logged(L"event line"), c.debugger) << c.level;
        EXPECT_EQ(capture.Logged(L"Tx: D,STATUS"), c.traffic) << c.level;
        std::string file = capture.FileBytes();
        EXPECT_EQ(file.find("event line") != std::string::npos, c.file) << c.level;
        EXPECT_EQ(file.find("Tx: D,STATUS") != std::string::npos, c.file && c.traffic) << c.level;
        if (!c.file) {
            EXPECT_EQ(capture.folderLookups, 0) << "Documents looked up at level " << c.level;
        }
    }
}

TEST(DiagnosticLog, LinesCarryTheTimeAndTrafficLosesTrailingBlanks) {
    LogCapture capture(6);
    LogTraffic(L"Rx: d,STATUS,IDLE, \t\r\n");
    DiagnosticLog(L"event  ");
    // The debugger gets the lines without the time; only the file's lines begin with it.
    EXPECT_EQ(capture.Messages(), (std::vector<std::wstring>{L"Rx: d,STATUS,IDLE,", L"event  "}));
#ifdef _WIN32
    // The file is compared byte by byte, and on Windows its lines end in CR LF.
    const char* pattern = "\\d\\d:\\d\\d:\\d\\d: Rx: d,STATUS,IDLE,\r\n\\d\\d:\\d\\d:\\d\\d: event  \r\n";
#else
    const char* pattern = "\\d\\d:\\d\\d:\\d\\d: Rx: d,STATUS,IDLE,\n\\d\\d:\\d\\d:\\d\\d: event  \n";
#endif
    EXPECT_TRUE(std::regex_match(capture.FileBytes(), std::regex(pattern))) << capture.FileBytes();
}

TEST(DiagnosticLog, DeletedFileIsCreatedAgainAndPathFoundOnce) {
    LogCapture capture(4);
    DiagnosticLog(L"first");
    // The file can be removed between two lines, so the second line must create it again, using
    // the path already found.
    std::filesystem::remove(capture.FilePath());
    DiagnosticLog(L"second");
    std::string file = capture.FileBytes();
    EXPECT_EQ(file.find("first"), std::string::npos);
    EXPECT_NE(file.find("second"), std::string::npos);
    EXPECT_EQ(capture.folderLookups, 1);
}

TEST(DiagnosticLog, FailedFolderLookupIsTriedAgain) {
    LogCapture capture(4);
    int lookups = 0;
    // The lookup counts its calls and returns false each time. A failure must not be remembered,
    // so two lines make two lookups, and the path stays empty.
    SetDiagnosticOutputs({nullptr, [&](std::wstring&) { return ++lookups > 1 && false; }});
    DiagnosticLog(L"a");
    DiagnosticLog(L"b");
    EXPECT_EQ(lookups, 2);
    EXPECT_TRUE(DiagnosticLogFilePath().empty());
}

} // namespace
} // namespace cassivo
