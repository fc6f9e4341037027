#include "link/diagnostic_log.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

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
    ASSERT_TRUE(FlushDiagnosticLog(std::chrono::seconds(10)));
    std::filesystem::remove(capture.FilePath());
    DiagnosticLog(L"second");
    std::string file = capture.FileBytes();
    EXPECT_EQ(file.find("first"), std::string::npos);
    EXPECT_NE(file.find("second"), std::string::npos);
    EXPECT_EQ(capture.folderLookups, 1);
}

TEST(DiagnosticLog, FailedFolderLookupIsTriedAgain) {
    LogCapture capture(4);
    std::atomic<int> lookups = 0;
    SetDiagnosticOutputs({nullptr, [&](std::wstring&) { return ++lookups > 1 && false; }, nullptr});
    DiagnosticLog(L"a");
    DiagnosticLog(L"b");
    ASSERT_TRUE(FlushDiagnosticLog(std::chrono::seconds(10)));
    EXPECT_EQ(lookups, 2);
    EXPECT_TRUE(DiagnosticLogFilePath().empty());
}

// The disk stops answering: every caller goes on at once (the debugger output has each line at
// once), the lines wait up to the bound and those beyond are counted; once the disk answers, the
// lines are in the file in the order they were handed, and the count after them.
TEST(DiagnosticLog, ADiskThatStopsAnsweringHoldsNoCallerAndTheLinesLostAreCounted) {
    LogCapture capture(4);
    std::mutex held;
    std::unique_lock<std::mutex> holding(held);
    std::vector<std::string> appended;
    std::mutex appendedLock;
    SetDiagnosticOutputs({nullptr,
                          [&](std::wstring& path) {
                              path = capture.FilePath().parent_path().wstring();
                              return true;
                          },
                          [&](const std::wstring&, const std::string& bytes) {
                              std::lock_guard<std::mutex> disk(held); // answers once let go
                              std::lock_guard<std::mutex> guard(appendedLock);
                              appended.push_back(bytes);
                              return true;
                          }});
    const int handed = 12000;
    for (int i = 0; i < handed; ++i) // would never end if a caller waited for the disk
        DiagnosticLog(L"line " + std::to_wstring(i));
    holding.unlock();
    ASSERT_TRUE(FlushDiagnosticLog(std::chrono::seconds(30)));
    DiagnosticLog(L"after");
    ASSERT_TRUE(FlushDiagnosticLog(std::chrono::seconds(30)));

    std::lock_guard<std::mutex> guard(appendedLock);
    ASSERT_GE(appended.size(), 3u);
    int next = 0;
    std::size_t at = 0;
    for (; at < appended.size() && appended[at].find(": line ") != std::string::npos; ++at, ++next)
        EXPECT_NE(appended[at].find(": line " + std::to_string(next) + "\n"), std::string::npos) << at;
    ASSERT_LT(at + 1, appended.size());
    const int lost = handed - next;
    EXPECT_GT(lost, 0);
    EXPECT_NE(appended[at].find(std::to_string(lost) +
                                " lines of the diagnostic log were lost while the disk did not answer"),
              std::string::npos)
        << appended[at];
    EXPECT_NE(appended[at + 1].find(": after"), std::string::npos);
}

} // namespace
} // namespace cassivo
