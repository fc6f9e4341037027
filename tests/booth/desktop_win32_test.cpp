// The photo booth link against real windows: booth-sim run as a separate process.
#include "booth/desktop.h"
#include "booth/photo_booth_command_sender.h"
#include "booth/photo_booth_finder.h"
#include "support/booth_sim_process_win32.h"
#include "support/recorded_events.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::BoothSimProcess;
using testing::RecordedEvents;

struct SeenWindow {
    WindowHandle handle;
    std::wstring caption;
};

// booth-sim's visible top-level windows (not the system's hidden helper windows), front to back,
// as the real enumeration gives them.
std::vector<SeenWindow> WindowsOf(const BoothSimProcess& sim) {
    std::vector<SeenWindow> seen;
    SystemDesktop().EnumerateTopLevelWindows([&](WindowHandle window, std::wstring_view caption) {
        DWORD owner = 0;
        GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &owner);
        if (owner == sim.ProcessId() && IsWindowVisible(reinterpret_cast<HWND>(window)))
            seen.push_back({window, std::wstring(caption)});
        return true;
    });
    return seen;
}

std::vector<std::wstring> Captions(const std::vector<SeenWindow>& windows) {
    std::vector<std::wstring> captions;
    for (const SeenWindow& window : windows)
        captions.push_back(window.caption);
    return captions;
}

// Starts booth-sim and waits, up to a deadline, until it reports its windows open and they
// can be enumerated.
void StartSim(BoothSimProcess& sim, std::size_t windowCount) {
    ASSERT_TRUE(sim.Started()) << "booth-sim did not start: " << GetLastError();
    ASSERT_TRUE(sim.WaitForLogLine(L" ready")) << "booth-sim did not open its windows; its log:\n"
                                               << sim.Log();
    ASSERT_EQ(WindowsOf(sim).size(), windowCount) << sim.Log();
}

class BoothSimTest : public ::testing::Test {
protected:
    PhotoBoothStatus Tick(int mode) {
        finder.FindPhotoBoothWindows(static_cast<ConnectionMode>(mode));
        return finder.ReadPhotoBoothStatus(static_cast<ConnectionMode>(mode));
    }

    PhotoBoothFinder finder{SystemDesktop()};
    RecordedEvents events;
};

TEST_F(BoothSimTest, FotivoWindowsFrontToBackAndACommandDelivered) {
    const std::wstring booth = L"Orvane Systems Photobooth - Ready";
    const std::wstring main = L"Fotivo for Windows - Canon EOS 2000D";
    const struct {
        const wchar_t* windows;
        std::vector<std::wstring> captions;
    } cases[] = {{L"booth,main", {booth, main}}, {L"main,booth", {main, booth}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windows);
        BoothSimProcess sim(CASSIVO_BOOTH_SIM,
                            {L"--mode", L"0", L"--windows", c.windows, L"--on", L"Payment accepted",
                             L"--show", L"Taking photos", L"--after", L"0.2", L"--show", L"Ready"});
        ASSERT_NO_FATAL_FAILURE(StartSim(sim, 2));
        std::vector<SeenWindow> windows = WindowsOf(sim);
        ASSERT_EQ(Captions(windows), c.captions);
        WindowHandle boothWindow = windows[c.captions[0] == booth ? 0 : 1].handle;

        ASSERT_EQ(Tick(0), (PhotoBoothStatus{L"- Ready", boothWindow}));
        SendPhotoBoothCommand(SystemDesktop(), events, boothWindow, L"Payment accepted");
        EXPECT_TRUE(sim.HasLogLine(L"WM_COPYDATA to booth: dwData=301 cbData=32 text=\"Payment accepted\""))
            << sim.Log();
        // booth-sim shows its reaction before the message returns.
        EXPECT_EQ(Tick(0).statusText, L"- Taking photos");
        ASSERT_TRUE(sim.WaitForLogLine(L"status \"Ready\"")) << sim.Log();
        EXPECT_EQ(Tick(0).statusText, L"- Ready");
        EXPECT_TRUE(sim.Stop());
    }
    EXPECT_EQ(events.lines, std::vector<std::wstring>(2, L"Sending photo booth command: Payment accepted"));
}

TEST_F(BoothSimTest, ViscoraStaticTextsReadInsideTheWindow) {
    BoothSimProcess sim(CASSIVO_BOOTH_SIM, {L"--mode", L"1", L"--viscora-version", L"1.10"});
    ASSERT_NO_FATAL_FAILURE(StartSim(sim, 1));
    WindowHandle viscora = WindowsOf(sim)[0].handle;

    std::vector<std::wstring> children;
    SystemDesktop().EnumerateChildWindows(
        viscora, [&](WindowHandle, std::wstring_view className, std::wstring_view text) {
            children.push_back(std::wstring(className) + L": " + std::wstring(text));
        });
    EXPECT_EQ(children, (std::vector<std::wstring>{
                            L"Button: Disconnect", L"Static: Orvane Booth for iPad",
                            L"Static: Connected to Booth iPad\nIP 192.168.1.20", L"BoothSimPanel: ",
                            L"Static: Photo booth\nPrints left: 250\nStatus: Ready", L"Static: Sync: on"}));

    EXPECT_EQ(Tick(1), (PhotoBoothStatus{L"Ready", viscora}));
    EXPECT_EQ(finder.FoundTitle(ConnectionMode::IPad), L"Viscora v1.10");
    EXPECT_EQ(finder.viscoraTexts.size(), 4u);

    ASSERT_TRUE(sim.Input(L"status Printing"));
    ASSERT_TRUE(sim.WaitForLogLine(L"status \"Printing\"")) << sim.Log();
    EXPECT_EQ(Tick(1).statusText, L"Printing");

    SendPhotoBoothCommand(SystemDesktop(), events, viscora, L"stillsStart");
    EXPECT_TRUE(sim.HasLogLine(L"WM_COPYDATA to viscora: dwData=301 cbData=22 text=\"stillsStart\""))
        << sim.Log();
    EXPECT_TRUE(sim.Stop());
}

TEST_F(BoothSimTest, KioskBehindADevelopmentToolIsNotRead) {
    BoothSimProcess sim(CASSIVO_BOOTH_SIM, {L"--mode", L"2", L"--windows", L"decoy,kiosk,windowed"});
    ASSERT_NO_FATAL_FAILURE(StartSim(sim, 3));
    EXPECT_EQ(Tick(2), PhotoBoothStatus{});
    EXPECT_EQ(finder.NotRunningMessage(ConnectionMode::Kiosk),
              L"Orvane Kiosk is not running in full screen mode");
    EXPECT_TRUE(sim.Stop());
}

TEST_F(BoothSimTest, KioskCaptionReadIn255CharactersAndTextSentInUtf16) {
    const std::wstring status = L"Bitte l\u00E4cheln \u2013 " + std::wstring(300, L'x');
    BoothSimProcess sim(CASSIVO_BOOTH_SIM, {L"--mode", L"2", L"--status", status});
    ASSERT_NO_FATAL_FAILURE(StartSim(sim, 2));
    WindowHandle kiosk = WindowsOf(sim)[0].handle;
    EXPECT_EQ(WindowsOf(sim)[0].caption.size(), 255u);
    EXPECT_EQ(Tick(2), (PhotoBoothStatus{status.substr(0, 255 - 15), kiosk}));

    const std::wstring command = L"Zahlung best\u00E4tigt \u2713";
    SendPhotoBoothCommand(SystemDesktop(), events, kiosk, command);
    EXPECT_TRUE(sim.HasLogLine(L"WM_COPYDATA to kiosk: dwData=301 cbData=38 text=\"" + command + L"\""))
        << sim.Log();
    EXPECT_TRUE(sim.Stop());

    // A window that has gone: the message is not delivered, and the system says why.
    const char16_t data[] = u"x";
    CopyDataOutcome outcome = SystemDesktop().SendCopyData(kiosk, 301, data, 2);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.lastError, static_cast<std::uint32_t>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(events.lines, std::vector<std::wstring>{L"Sending photo booth command: " + command});
}

// A photo booth application that has stopped answering is not waited for: the command comes back
// as not answered (it would be delivered had the sender waited for the application), and once
// the application answers again the next command is delivered.
TEST_F(BoothSimTest, AHangingPhotoBoothIsNotWaitedFor) {
    BoothSimProcess sim(CASSIVO_BOOTH_SIM, {L"--mode", L"2", L"--status", L"Ready"});
    ASSERT_NO_FATAL_FAILURE(StartSim(sim, 2));
    WindowHandle kiosk = WindowsOf(sim)[0].handle;
    ASSERT_TRUE(sim.Input(L"hang 8"));
    ASSERT_TRUE(sim.WaitForLogLine(L"hang 8")) << sim.Log();
    EXPECT_EQ(SendPhotoBoothCommand(SystemDesktop(), events, kiosk, L"Payment accepted"),
              CommandDelivery::NoAnswer);
    EXPECT_FALSE(sim.HasLogLine(L"answering")) << "waited until the application answered";
    EXPECT_EQ(events.lines.back(),
              L"Photo booth command may not have been received: the photo booth application "
              L"did not answer within 2 s");

    ASSERT_TRUE(sim.WaitForLogLine(L"answering")) << sim.Log();
    EXPECT_EQ(SendPhotoBoothCommand(SystemDesktop(), events, kiosk, L"Payment cancelled"),
              CommandDelivery::Delivered);
    EXPECT_TRUE(sim.HasLogLine(L"WM_COPYDATA to kiosk: dwData=301 cbData=34 text=\"Payment cancelled\""))
        << sim.Log();
    EXPECT_TRUE(sim.Stop());
}

} // namespace
} // namespace cassivo
