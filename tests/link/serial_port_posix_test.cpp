/*
 * Drives ComPort against pseudo-terminals, where each PtyPort is the far end of one numbered port
 * in a ComFolder. A test opens a port by number, then checks the results, the bytes that cross and
 * the lines LogCapture gathers at the debug level it was given. The folder is declared before the
 * ports because they are built from it.
 */
#include "link/serial_port.h"
#include "support/log_capture.h"
#include "support/pty_port.h"

#include <gtest/gtest.h>

#include <chrono>

namespace cassivo {
namespace {

using testing::ComFolder;
using testing::LogCapture;
using testing::PtyPort;

TEST(SerialPortPosix, OpensByNumberWithTheWindowsNames) {
    ComFolder folder;
    PtyPort com9(folder, 9), com10(folder, 10);
    LogCapture log(2);
    ComPort port;
    EXPECT_FALSE(port.Open(0, L"115200"));
    EXPECT_FALSE(port.Open(-3, L"115200"));
    // Numbers below 1 are refused before the attempt is logged.
    EXPECT_TRUE(log.Messages().empty());

    ASSERT_TRUE(port.Open(9, L"115200"));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.GetName(), L"COM9");
    // Opening another number on an open port closes the old one first, so "Closing: COM9" comes
    // before the attempt on COM10. From 10 up, Windows needs the device prefix in the name.
    ASSERT_TRUE(port.Open(10, L"115200"));
    EXPECT_EQ(port.GetName(), L"\\\\.\\COM10");
    EXPECT_EQ(log.Messages(),
              (std::vector<std::wstring>{L"Attempting to open: COM9", L"Opened: COM9", L"Closing: COM9",
                                         L"Attempting to open: \\\\.\\COM10", L"Opened: \\\\.\\COM10"}));
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.Close());
    EXPECT_EQ(log.Messages().back(), L"Closing: \\\\.\\COM10");
    // The refused second Close logs nothing: five lines before, one for the real close.
    EXPECT_EQ(log.Messages().size(), 6u);
}

TEST(SerialPortPosix, MissingOrHeldPortDoesNotOpen) {
    ComFolder folder;
    PtyPort com3(folder, 3);
    LogCapture log(2);
    ComPort first, second;
    EXPECT_FALSE(first.Open(4, L"115200"));
    EXPECT_EQ(log.Messages(), std::vector<std::wstring>{L"Attempting to open: COM4"});
    ASSERT_TRUE(first.Open(3, L"115200"));
    EXPECT_FALSE(second.Open(3, L"115200"));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.GetName(), L"");
}

TEST(SerialPortPosix, WritesWholeLinesAndReadsBytesWithTimeOut) {
    ComFolder folder;
    PtyPort com3(folder, 3);
    ComPort port;
    ASSERT_TRUE(port.Open(3, L"115200"));
    // An empty write fails and sends nothing, so Receive sees the next line alone.
    EXPECT_FALSE(port.Write(L""));
    EXPECT_TRUE(port.Write(L"D,STATUS\n"));
    EXPECT_EQ(com3.Receive(), "D,STATUS\n");

    std::uint8_t byte = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.ReadByte(byte));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(40));
    // A time-out is an ordinary result and leaves the port open.
    EXPECT_TRUE(port.IsOpen());

    com3.Send("v\xff");
    ASSERT_TRUE(port.ReadByte(byte));
    EXPECT_EQ(byte, 'v');
    ASSERT_TRUE(port.ReadByte(byte));
    // 0xff is data here, not an end-of-file or error value.
    EXPECT_EQ(byte, 0xff);
}

TEST(SerialPortPosix, UnpluggedAdapterClosesThePortOnWrite) {
    ComFolder folder;
    PtyPort com3(folder, 3);
    LogCapture log(2);
    ComPort port;
    ASSERT_TRUE(port.Open(3, L"115200"));
    com3.Unplug();
    std::uint8_t byte;
    EXPECT_FALSE(port.ReadByte(byte));
    // A read from an unplugged adapter fails just as a time-out does, so only the failed write
    // closes the port.
    EXPECT_TRUE(port.IsOpen());
    EXPECT_FALSE(port.Write(L"D,STATUS\n"));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(log.Logged(L"Closing: COM3"));
}

TEST(SerialPortPosix, NothingLoggedAtDebugLevelZero) {
    ComFolder folder;
    PtyPort com3(folder, 3);
    LogCapture log(0);
    ComPort port;
    ASSERT_TRUE(port.Open(3, L"115200"));
    port.Close();
    EXPECT_TRUE(log.Messages().empty());
}

} // namespace
} // namespace cassivo
