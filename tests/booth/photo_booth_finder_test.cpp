#include "booth/photo_booth_finder.h"
#include "support/fake_desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::FakeDesktop;

const std::wstring kFotivoMain = L"Fotivo for Windows - Canon EOS 2000D";
const std::wstring kKioskWindowed = L"Orvane Kiosk v2.3.1";
const std::wstring kKioskDecoy = L"Orvane Kiosk - kiosk_main.cpp - Microsoft Visual Studio";

class PhotoBoothFinderTest : public ::testing::Test {
protected:
    // One tick's search and read.
    PhotoBoothStatus Tick(int mode) {
        finder.FindPhotoBoothWindows(static_cast<ConnectionMode>(mode));
        return finder.ReadPhotoBoothStatus(static_cast<ConnectionMode>(mode));
    }

    FakeDesktop desktop;
    PhotoBoothFinder finder{desktop};
};

struct CaptionCase {
    const char* what;
    int mode;
    std::vector<std::wstring> captions; // front to back
    std::wstring status;
    int target; // index into captions; -1 for none
    std::wstring message;
};

TEST_F(PhotoBoothFinderTest, FindsTheWindowByCaptionAndReadsItsStatus) {
    const CaptionCase cases[] = {
        {"nothing open", 0, {}, L"", -1, L"Fotivo is not running"},
        {"only the main window", 0, {kFotivoMain}, L"", -1, L"Fotivo is not running in photo booth mode"},
        {"main window in front", 0, {kFotivoMain, L"Orvane Systems Photobooth - Ready"}, L"- Ready", 1, L""},
        {"booth window in front", 0, {L"Orvane Systems Photobooth - Ready", kFotivoMain}, L"- Ready", 0, L""},
        {"first booth window wins",
         0,
         {L"Orvane Systems Photobooth - Ready", L"Orvane Systems Photobooth - Printing"},
         L"- Ready",
         0,
         L""},
        {"prefix alone", 0, {L"Orvane Systems Photobooth - "}, L"- ", 0, L""},
        {"prefix only after other text",
         0,
         {L"Copy of Orvane Systems Photobooth - Ready", L"Notes - Fotivo for Windows - x"},
         L"",
         -1,
         L"Fotivo is not running"},
        {"prefix in other case",
         0,
         {L"orvane systems photobooth - Ready"},
         L"",
         -1,
         L"Fotivo is not running"},
        {"untitled windows skipped", 0, {L"", L"Orvane Systems Photobooth - Ready"}, L"- Ready", 1, L""},
        {"other mode's window", 0, {L"Orvane Kiosk - Ready"}, L"", -1, L"Fotivo is not running"},
        {"kiosk nothing open", 2, {}, L"", -1, L"Orvane Kiosk is not running"},
        {"kiosk behind windowed", 2, {kKioskWindowed, L"Orvane Kiosk - Ready"}, L"Ready", 1, L""},
        {"kiosk in front of windowed", 2, {L"Orvane Kiosk - Ready", kKioskWindowed}, L"Ready", 0, L""},
        {"kiosk prefix alone",
         2,
         {L"Orvane Kiosk - "},
         L"",
         -1,
         L"Orvane Kiosk is not running in full screen mode"},
        {"only the windowed kiosk",
         2,
         {kKioskWindowed},
         L"",
         -1,
         L"Orvane Kiosk is not running in full screen mode"},
        {"development tool in front",
         2,
         {kKioskDecoy, L"Orvane Kiosk - Ready"},
         L"",
         -1,
         L"Orvane Kiosk is not running in full screen mode"},
        {"windowed kiosk of version 1", 2, {L"Orvane Kiosk v1.9"}, L"", -1, L"Orvane Kiosk is not running"},
        {"unknown mode",
         7,
         {L"Orvane Systems Photobooth - Ready", L"Orvane Kiosk - Ready"},
         L"",
         -1,
         L"Orvane Kiosk is not running"},
        {"viscora nothing open", 1, {kFotivoMain}, L"", -1, L"Viscora is not running"},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop windows;
        PhotoBoothFinder search(windows);
        std::vector<WindowHandle> handles;
        for (const std::wstring& caption : c.captions)
            handles.push_back(windows.AddWindow(caption));
        const ConnectionMode mode = static_cast<ConnectionMode>(c.mode);
        search.FindPhotoBoothWindows(mode);
        PhotoBoothStatus status = search.ReadPhotoBoothStatus(mode);
        EXPECT_EQ(status.statusText, c.status);
        EXPECT_EQ(status.targetWindow, c.target < 0 ? 0 : handles[c.target]);
        if (c.status.empty()) {
            EXPECT_EQ(search.NotRunningMessage(mode), c.message);
        }
    }
}

TEST_F(PhotoBoothFinderTest, EachSearchForgetsTheWindowsOfTheLastOne) {
    WindowHandle booth = desktop.AddWindow(L"Orvane Systems Photobooth - Ready");
    EXPECT_EQ(Tick(0), (PhotoBoothStatus{L"- Ready", booth}));
    desktop.Close(booth);
    EXPECT_EQ(Tick(0), PhotoBoothStatus{});
    EXPECT_EQ(finder.FoundTitle(ConnectionMode::Fotivo), L"");
    EXPECT_EQ(finder.NotRunningMessage(ConnectionMode::Fotivo), L"Fotivo is not running");
}

TEST(StatusLabel, NamesTheStatusOfEachMode) {
    EXPECT_EQ(StatusLabel(ConnectionMode::Fotivo), L"Screen ");
    EXPECT_EQ(StatusLabel(ConnectionMode::IPad), L"iPad status: ");
    EXPECT_EQ(StatusLabel(ConnectionMode::Kiosk), L"Kiosk status: ");
    EXPECT_EQ(StatusLabel(static_cast<ConnectionMode>(-1)), L"Screen ");
}

// The Viscora window with its static texts, each a direct child.
WindowHandle AddViscora(FakeDesktop& desktop, const std::wstring& caption,
                        const std::vector<std::wstring>& texts) {
    WindowHandle viscora = desktop.AddWindow(caption);
    for (const std::wstring& text : texts)
        desktop.AddChild(viscora, L"Static", text);
    return viscora;
}

const std::vector<std::wstring> kConnectedTexts = {L"Orvane Booth for iPad",
                                                   L"Connected to Booth iPad\nIP 10.0.0.7",
                                                   L"Photo booth\r\nStatus: Ready", L"Sync: on"};

TEST_F(PhotoBoothFinderTest, ViscoraFromVersion1Point1ComparedAsText) {
    const struct {
        const wchar_t* caption;
        bool supported;
    } cases[] = {{L"Viscora v1.1", true},      {L"Viscora v1.10", true},   {L"Viscora v2.0", true},
                 {L"Viscora v1.1 beta", true}, {L"Viscora v1.0.9", false}, {L"Viscora v1", false},
                 {L"Viscora v", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        FakeDesktop windows;
        PhotoBoothFinder search(windows);
        WindowHandle viscora = AddViscora(windows, c.caption, kConnectedTexts);
        search.FindPhotoBoothWindows(ConnectionMode::IPad);
        PhotoBoothStatus status = search.ReadPhotoBoothStatus(ConnectionMode::IPad);
        if (c.supported) {
            EXPECT_EQ(status, (PhotoBoothStatus{L"Ready", viscora}));
        } else {
            EXPECT_EQ(status, PhotoBoothStatus{});
            EXPECT_EQ(search.NotRunningMessage(ConnectionMode::IPad),
                      L"ERROR: Viscora v1.1 or higher required");
            EXPECT_TRUE(windows.childEnumerations.empty()) << "static texts read for an old version";
        }
    }
}

TEST_F(PhotoBoothFinderTest, ViscoraStatusIsTheLastLineOfTheThirdStaticText) {
    const std::wstring connected = L"Connected to Booth iPad\nIP 10.0.0.7";
    const struct {
        const char* what;
        std::vector<std::wstring> texts;
        std::wstring status;
        std::wstring message;
    } cases[] = {
        {"no texts", {}, L"", L"Viscora is not connected to an iPad"},
        {"two texts", {L"Orvane Booth for iPad", connected}, L"", L"Viscora is not connected to an iPad"},
        {"three texts",
         {L"Orvane Booth for iPad", connected, L"Photo booth\r\nStatus: Ready"},
         L"",
         L"Connected to Booth iPad"},
        {"four texts", kConnectedTexts, L"Ready", L""},
        {"status of three lines",
         {L"a", connected, L"Photo booth\nPrinter: OK\nStatus: Taking photos", L"d"},
         L"Taking photos",
         L""},
        {"status line not last",
         {L"a", connected, L"Photo booth\nStatus: Ready\nPrinter: OK", L"d"},
         L"",
         L"Connected to Booth iPad"},
        {"third text of one line",
         {L"a", connected, L"Status: Ready", L"d"},
         L"",
         L"Connected to Booth iPad"},
        {"line feed first", {L"a", L"Not connected", L"\nStatus: Ready", L"d"}, L"", L"Not connected"},
        {"line end last", {L"a", L"\nWaiting", L"Photo booth\nStatus: Ready\n", L"d"}, L"", L"\nWaiting"},
        {"empty third text", {L"a", L"b", L"", L"d"}, L"", L"b"},
        {"empty status", {L"a", L"b", L"Photo booth\nStatus: ", L"d"}, L"", L"b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop windows;
        PhotoBoothFinder search(windows);
        WindowHandle viscora = AddViscora(windows, L"Viscora v1.2.0", c.texts);
        search.FindPhotoBoothWindows(ConnectionMode::IPad);
        PhotoBoothStatus status = search.ReadPhotoBoothStatus(ConnectionMode::IPad);
        EXPECT_EQ(status.statusText, c.status);
        EXPECT_EQ(status.targetWindow, c.status.empty() ? 0 : viscora);
        EXPECT_EQ(search.viscoraTexts, c.texts);
        if (c.status.empty()) {
            EXPECT_EQ(search.NotRunningMessage(ConnectionMode::IPad), c.message);
        }
    }
}

TEST_F(PhotoBoothFinderTest, ViscoraTextsComeFromAllStaticWindowsInsideAndAreReadAfresh) {
    desktop.AddWindow(L"Orvane Kiosk - Ready");
    WindowHandle viscora = desktop.AddWindow(L"Viscora v1.2");
    desktop.AddWindow(L"Viscora v1.3"); // behind the first: never looked at
    desktop.AddChild(viscora, L"Static", L"Orvane Booth for iPad");
    desktop.AddChild(viscora, L"Button", L"Connect");
    WindowHandle panel = desktop.AddChild(viscora, L"#32770", L"Connection");
    desktop.AddChild(panel, L"Static", L"Connected to Booth iPad");
    WindowHandle inner = desktop.AddChild(panel, L"#32770", L"");
    WindowHandle status = desktop.AddChild(inner, L"Static", L"Photo booth\r\nStatus: Printing");
    desktop.AddChild(viscora, L"static", L"lower case class");
    desktop.AddChild(viscora, L"Static2", L"other class");
    desktop.AddChild(viscora, L"Static", L"");

    const std::vector<std::wstring> texts = {L"Orvane Booth for iPad", L"Connected to Booth iPad",
                                             L"Photo booth\r\nStatus: Printing", L""};
    EXPECT_EQ(Tick(1), (PhotoBoothStatus{L"Printing", viscora}));
    EXPECT_EQ(finder.viscoraTexts, texts);
    EXPECT_EQ(finder.FoundTitle(ConnectionMode::IPad), L"Viscora v1.2");

    desktop.SetText(status, L"Photo booth\r\nStatus: Ready");
    EXPECT_EQ(Tick(1).statusText, L"Ready");
    EXPECT_EQ(finder.viscoraTexts.size(), 4u);
}

TEST_F(PhotoBoothFinderTest, TheWatchReadsOnlyTheWindowFoundAndSeesWhatTheStatusComesFrom) {
    WindowHandle fotivo = desktop.AddWindow(L"Orvane Systems Photobooth - Ready");
    WindowHandle kiosk = desktop.AddWindow(L"Orvane Kiosk - Ready");
    WindowHandle viscora = desktop.AddWindow(L"Viscora v1.2");
    desktop.AddChild(viscora, L"Static", L"Orvane Booth for iPad");
    desktop.AddChild(viscora, L"Static", L"Connected");
    WindowHandle ipadStatus = desktop.AddChild(viscora, L"Static", L"Photo booth\nStatus: Ready");
    desktop.AddChild(viscora, L"Static", L"");
    struct Case {
        int mode;
        WindowHandle changed;
        std::wstring text;
    } cases[] = {
        {0, fotivo, L"Orvane Systems Photobooth - Start"},
        {1, ipadStatus, L"Photo booth\nStatus: Start"},
        {2, kiosk, L"Orvane Kiosk - Start"},
    };
    for (const Case& c : cases) {
        Tick(c.mode);
        int enumerations = desktop.topLevelEnumerations;
        EXPECT_FALSE(finder.WatchedTextChanged(static_cast<ConnectionMode>(c.mode))) << c.mode;
        desktop.SetText(c.changed, c.text);
        EXPECT_TRUE(finder.WatchedTextChanged(static_cast<ConnectionMode>(c.mode))) << c.mode;
        EXPECT_EQ(desktop.topLevelEnumerations, enumerations) << c.mode;
        EXPECT_TRUE(Tick(c.mode).statusText.ends_with(L"Start")) << c.mode;
        EXPECT_FALSE(finder.WatchedTextChanged(static_cast<ConnectionMode>(c.mode))) << c.mode;
    }
    // Nothing found, nothing to watch.
    Tick(0);
    desktop.Close(fotivo);
    EXPECT_TRUE(finder.WatchedTextChanged(ConnectionMode::Fotivo));
    Tick(0);
    EXPECT_FALSE(finder.WatchedTextChanged(ConnectionMode::Fotivo));
}

} // namespace
} // namespace cassivo
