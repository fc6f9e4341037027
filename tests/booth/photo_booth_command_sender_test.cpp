#include "booth/photo_booth_command_sender.h"
#include "support/fake_desktop.h"
#include "support/recorded_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::FakeDesktop;
using testing::RecordedEvents;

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

// Only a message the photo booth application handled counts as delivered; every other outcome
// says why, so that the caller knows whether to try again, and the operator reads why in the log.
TEST_F(PhotoBoothCommandSenderTest, SaysWhetherTheCommandWasDeliveredAndWhyNot) {
    const std::wstring sending = L"Sending photo booth command: Payment accepted";
    const struct {
        const char* what;
        std::wstring command;
        bool noTarget;
        bool closed;
        std::uint32_t refusal;
        CommandDelivery delivery;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"delivered", L"Payment accepted", false, false, 0, CommandDelivery::Delivered, {sending}},
        {"no command", L"", false, false, 0, CommandDelivery::NothingToSend, {}},
        {"no window", L"Payment accepted", true, false, 0, CommandDelivery::NoWindow, {}},
        {"window closed meanwhile",
         L"Payment accepted",
         false,
         true,
         0,
         CommandDelivery::NoWindow,
         {sending, L"Photo booth command not delivered: the photo booth window has closed"}},
        {"higher privileges",
         L"Payment accepted",
         false,
         false,
         kErrorAccessDenied,
         CommandDelivery::Refused,
         {sending, L"Photo booth command could not be delivered: the photo booth application runs with "
                   L"higher privileges than Cassivo"}},
        {"not answering",
         L"Payment accepted",
         false,
         false,
         kErrorTimeout,
         CommandDelivery::NoAnswer,
         {sending, L"Photo booth command may not have been received: the photo booth application did not "
                   L"answer within 2 s"}},
        {"too long",
         std::wstring(1024, L'a'),
         false,
         false,
         0,
         CommandDelivery::TooLong,
         {L"Photo booth command not sent: it is too long to send (1024 characters, at most 1023)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop windows;
        WindowHandle target = windows.AddWindow(L"Orvane Systems Photobooth - Ready");
        if (c.closed)
            windows.Close(target);
        if (c.refusal != 0)
            windows.RefuseMessages(target, c.refusal);
        RecordedEvents log;
        EXPECT_EQ(SendPhotoBoothCommand(windows, log, c.noTarget ? 0 : target, c.command), c.delivery);
        EXPECT_EQ(log.lines, c.lines);
        EXPECT_EQ(windows.sent.size(), c.delivery == CommandDelivery::Delivered ? 1u : 0u);
    }
}

} // namespace
} // namespace cassivo
