// The Win32 serial port under Wine, on COM9 and COM10 linked to mdb-sim's ptys by the wrapper
// script (run_with_com_ports.sh), which also checks the bytes that arrived and the log file.
#include "link/diagnostic_log.h"
#include "link/serial_port.h"
#include "platform/clock.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <chrono>

#include <windows.h>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::LogCapture;

TEST(SerialPortWin32, OpensConfiguresAndNamesPorts) {
    LogCapture log(2);
    ComPort port;
    ASSERT_TRUE(port.Open(9, L"115200"));
    EXPECT_EQ(port.GetName(), L"COM9");
    ASSERT_TRUE(port.Open(10, L"115200"));
    EXPECT_EQ(port.GetName(), L"\\\\.\\COM10");
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.Close());
    EXPECT_EQ(log.Messages(),
              (std::vector<std::wstring>{L"Attempting to open: COM9", L"Opened: COM9", L"Closing: COM9",
                                         L"Attempting to open: \\\\.\\COM10", L"Opened: \\\\.\\COM10",
                                         L"Closing: \\\\.\\COM10"}));
    EXPECT_FALSE(port.Open(0, L"115200"));
    EXPECT_FALSE(port.Open(8, L"115200")); // no such port
}

TEST(SerialPortWin32, ReadTimesOutThenThePollGoesOut) {
    ComPort port;
    ASSERT_TRUE(port.Open(10, L"115200"));
    std::uint8_t byte = 0;
    std::chrono::milliseconds start = SystemClock().Now();
    EXPECT_FALSE(port.ReadByte(byte));
    std::chrono::milliseconds waited = SystemClock().Now() - start;
    EXPECT_GE(waited, 30ms);
    EXPECT_LT(waited, 1s);
    EXPECT_TRUE(port.IsOpen());
    // The wrapper checks that exactly these nine bytes reached the other end.
    EXPECT_TRUE(port.Write(L"D,STATUS\n"));
}

TEST(SerialPortWin32, DiagnosticFileInDocuments) {
    std::uint32_t previous = debugLevel;
    debugLevel = 6;
    ComPort port;
    ASSERT_TRUE(port.Open(9, L"115200"));
    port.Close();
    DiagnosticLog(L"event line \u00e9");
    EXPECT_TRUE(FlushDiagnosticLog(std::chrono::seconds(10)));
    debugLevel = previous;
    EXPECT_FALSE(DiagnosticLogFilePath().empty());
}

} // namespace
} // namespace cassivo
