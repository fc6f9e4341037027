#include "booth/photo_booth_command_sender.h"
#include "support/fake_desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::FakeDesktop;

struct RecordedEvents : EventSink {
    void AddLogLine(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

class PhotoBoothCommandSenderTest : public ::testing::Test {
protected:
    FakeDesktop desktop;
    RecordedEvents events;
    WindowHandle booth = desktop.AddWindow(L"Orvane Systems Photobooth - Ready");
};

TEST_F(PhotoBoothCommandSenderTest, SendsTheTextWithoutTerminatorAsData301EveryTime) {
    SendPhotoBoothCommand(desktop, events, booth, L"Payment accepted");
    SendPhotoBoothCommand(desktop, events, booth, L"Payment accepted");
    ASSERT_EQ(desktop.sent.size(), 2u);
    for (const FakeDesktop::SentMessage& message : desktop.sent) {
        EXPECT_EQ(message.target, booth);
        EXPECT_EQ(message.dwData, 301u);
        EXPECT_EQ(message.cbData, 32u);
        EXPECT_EQ(message.units, u"Payment accepted");
        EXPECT_EQ(message.unitAfterData, u'\0');
    }
    EXPECT_EQ(events.lines, std::vector<std::wstring>(2, L"Sending photo booth command: Payment accepted"));
}

TEST_F(PhotoBoothCommandSenderTest, CountsUtf16UnitsUpToTheBufferSize) {
    const std::wstring camera = L"Smile \U0001F4F7";
    const std::wstring longest = std::wstring(1021, L'a') + L"\U0001F4F7"; // 1023 units
    const struct {
        const char* what;
        std::wstring command;
        std::uint32_t cbData; // 0: refused
    } cases[] = {
        {"surrogate pair", camera, 16},
        {"1023 units", longest, 2046},
        {"1024 characters", std::wstring(1024, L'a'), 0},
        {"1024 units", std::wstring(1022, L'a') + L"\U0001F4F7", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop windows;
        WindowHandle target = windows.AddWindow(L"Orvane Kiosk - Ready");
        RecordedEvents log;
        SendPhotoBoothCommand(windows, log, target, c.command);
        ASSERT_EQ(log.lines.size(), 1u);
        if (c.cbData != 0) {
            ASSERT_EQ(windows.sent.size(), 1u);
            EXPECT_EQ(windows.sent[0].cbData, c.cbData);
            EXPECT_EQ(windows.sent[0].Text(), c.command);
            EXPECT_EQ(windows.sent[0].unitAfterData, u'\0');
            EXPECT_EQ(log.lines[0], L"Sending photo booth command: " + c.command);
        } else {
            EXPECT_TRUE(windows.sent.empty());
            EXPECT_EQ(
                log.lines[0],
                L"Photo booth command not sent: it is too long to send (1024 characters, at most 1023)");
        }
    }
}

TEST_F(PhotoBoothCommandSenderTest, NoCommandOrNoTargetDoesNothing) {
    SendPhotoBoothCommand(desktop, events, booth, L"");
    SendPhotoBoothCommand(desktop, events, 0, L"Payment accepted");
    EXPECT_TRUE(desktop.sent.empty());
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(PhotoBoothCommandSenderTest, ReportsOnlyAMessageRefusedForHigherPrivileges) {
    desktop.RefuseMessages(booth, kErrorAccessDenied);
    SendPhotoBoothCommand(desktop, events, booth, L"Payment accepted");
    EXPECT_EQ(events.lines,
              (std::vector<std::wstring>{
                  L"Sending photo booth command: Payment accepted",
                  L"Photo booth command could not be delivered: the photo booth application runs "
                  L"with higher privileges than Cassivo"}));

    // A window that has closed in the meantime simply does not get the command.
    events.lines.clear();
    desktop.Close(booth);
    SendPhotoBoothCommand(desktop, events, booth, L"Payment cancelled");
    EXPECT_EQ(events.lines, std::vector<std::wstring>{L"Sending photo booth command: Payment cancelled"});
    EXPECT_TRUE(desktop.sent.empty());
}

} // namespace
} // namespace cassivo
