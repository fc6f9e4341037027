// Faults of the diagnostic log file while every line goes to it (debugLevel 6): the Documents
// folder is missing or names no folder, or the log file cannot be written. Payments go on, the
// lines still reach the debugger output, and once the fault clears the next line is in the file.
#include "link/diagnostic_log.h"
#include "reliability/payment_rig.h"
#include "support/temp_folder.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <atomic>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::PaymentRig;
using testing::TempFolder;

class DiagnosticLogFaults : public ::testing::Test {
protected:
    DiagnosticLogFaults() {
        previousLevel = debugLevel.load();
        debugLevel = kDebugTraffic | kDebugFile;
    }
    ~DiagnosticLogFaults() override {
        debugLevel = previousLevel;
        SetDiagnosticOutputs(PlatformDiagnosticOutputs());
    }

    // Also forgets the log file's path found so far, as a start of the program does.
    void InstallOutputs() {
        SetDiagnosticOutputs({[this](const std::wstring&) {
                                  std::lock_guard<std::mutex> guard(lock);
                                  ++debuggerLines;
                              },
                              [this](std::wstring& path) {
                                  if (!documentsFound)
                                      return false;
                                  path = documents.wstring();
                                  return true;
                              },
                              nullptr});
    }

    std::filesystem::path LogFile() const { return documents / "VUR2URA.log"; }
    int DebuggerLines() const {
        std::lock_guard<std::mutex> guard(lock);
        return debuggerLines;
    }

    TempFolder folder;
    std::filesystem::path documents = folder.path / "Documents";
    std::atomic<bool> documentsFound{true}; // read by the log file's thread

private:
    std::uint32_t previousLevel = 0;
    mutable std::mutex lock;
    int debuggerLines = 0;
};

TEST_F(DiagnosticLogFaults, DocumentsFolderMissingOrLogFileNotWritable) {
    enum Fault { NoDocumentsFolder, DocumentsFolderGone, LogFileIsAFolder };
    for (Fault fault : {NoDocumentsFolder, DocumentsFolderGone, LogFileIsAFolder}) {
        SCOPED_TRACE(fault);
        EXPECT_TRUE(FlushDiagnosticLog(testing::kLongEnough)); // nothing written into it meanwhile
        std::filesystem::remove_all(documents);
        documentsFound = fault != NoDocumentsFolder;
        if (fault == LogFileIsAFolder)
            std::filesystem::create_directories(LogFile());
        InstallOutputs();

        PaymentRig rig;
        ASSERT_TRUE(rig.ReachIdle());
        int before = DebuggerLines();
        EXPECT_TRUE(rig.Pay());
        EXPECT_TRUE(rig.TickRuns());
        EXPECT_GT(DebuggerLines(), before);
        EXPECT_TRUE(FlushDiagnosticLog(testing::kLongEnough));
        EXPECT_FALSE(std::filesystem::is_regular_file(LogFile()));

        // The fault clears: the folder is there, the log file can be created.
        EXPECT_TRUE(FlushDiagnosticLog(testing::kLongEnough));
        std::filesystem::remove_all(documents);
        std::filesystem::create_directories(documents);
        documentsFound = true;
        EXPECT_TRUE(rig.Pay());
        EXPECT_TRUE(FlushDiagnosticLog(testing::kLongEnough));
        EXPECT_TRUE(std::filesystem::is_regular_file(LogFile()));
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    }
}

} // namespace
} // namespace cassivo
