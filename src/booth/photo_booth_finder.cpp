#include "booth/photo_booth_finder.h"

#include <cwchar>

namespace cassivo {
namespace {

constexpr std::wstring_view kFotivoMainPrefix = L"Fotivo for Windows - ";
constexpr std::wstring_view kFotivoBoothPrefix = L"Orvane Systems Photobooth - ";
constexpr std::wstring_view kViscoraPrefix = L"Viscora v";
constexpr std::wstring_view kKioskWindowedPrefix = L"Orvane Kiosk v2";
constexpr std::wstring_view kKioskPrefix = L"Orvane Kiosk - ";
constexpr std::wstring_view kDevelopmentTool = L"Microsoft Visual Studio";
constexpr std::wstring_view kStatusLinePrefix = L"Status: ";
constexpr const wchar_t* kViscoraOldestSupported = L"Viscora v1.1";

// The status of mode 0 keeps the prefix's last two characters, "- ", at its front.
constexpr std::size_t kFotivoStatusPosition = 26;

bool BeginsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.starts_with(prefix);
}

// A target window only comes with a status to act on.
PhotoBoothStatus StatusOf(std::wstring_view text, WindowHandle window) {
    if (text.empty())
        return {};
    return {std::wstring(text), window};
}

} // namespace

void PhotoBoothFinder::FindPhotoBoothWindows(int connectionMode) {
    fotivoWindow = viscoraWindow = kioskWindow = 0;
    fotivoTitle.clear();
    viscoraTitle.clear();
    kioskTitle.clear();
    desktop.EnumerateTopLevelWindows([&](WindowHandle window, std::wstring_view caption) {
        return FindPhotoBoothWindowProc(window, caption, connectionMode);
    });
}

// The ordinary main windows ("continue") are only remembered until the photo booth window or the
// full-screen window ("stop") turns up.
bool PhotoBoothFinder::FindPhotoBoothWindowProc(WindowHandle window, std::wstring_view caption,
                                                int connectionMode) {
    if (caption.empty())
        return true;
    switch (connectionMode) {
    case 0:
        if (BeginsWith(caption, kFotivoMainPrefix) || BeginsWith(caption, kFotivoBoothPrefix)) {
            fotivoWindow = window;
            fotivoTitle = caption;
            return BeginsWith(caption, kFotivoMainPrefix);
        }
        break;
    case 1:
        if (BeginsWith(caption, kViscoraPrefix)) {
            viscoraWindow = window;
            viscoraTitle = caption;
            return false;
        }
        break;
    case 2:
        if (BeginsWith(caption, kKioskWindowedPrefix) || BeginsWith(caption, kKioskPrefix)) {
            kioskWindow = window;
            kioskTitle = caption;
            return BeginsWith(caption, kKioskWindowedPrefix);
        }
        break;
    }
    return true;
}

// Versions are compared as texts, unit by unit: "v1.1", "v1.10" and "v2.0" pass, "v1.0.9" and
// "v1" do not.
bool PhotoBoothFinder::ViscoraVersionSupported() const {
    return std::wcscmp(viscoraTitle.c_str(), kViscoraOldestSupported) >= 0;
}

std::vector<std::wstring> PhotoBoothFinder::ReadViscoraTexts() {
    std::vector<std::wstring> texts;
    desktop.EnumerateChildWindows(viscoraWindow,
                                  [&](WindowHandle, std::wstring_view className, std::wstring_view text) {
                                      if (className == L"Static")
                                          texts.emplace_back(text);
                                  });
    return texts;
}

PhotoBoothStatus PhotoBoothFinder::ReadViscoraStatus() {
    if (viscoraWindow == 0 || !ViscoraVersionSupported())
        return {};
    viscoraTexts = ReadViscoraTexts();
    if (viscoraTexts.size() <= 3 || viscoraTexts[2].empty())
        return {};
    const std::wstring& statusBlock = viscoraTexts[2];
    std::size_t lastLineFeed = statusBlock.rfind(L'\n');
    if (lastLineFeed == std::wstring::npos || lastLineFeed == 0)
        return {};
    std::wstring_view lastLine = std::wstring_view(statusBlock).substr(lastLineFeed + 1);
    if (!BeginsWith(lastLine, kStatusLinePrefix))
        return {};
    return StatusOf(lastLine.substr(kStatusLinePrefix.size()), viscoraWindow);
}

PhotoBoothStatus PhotoBoothFinder::ReadPhotoBoothStatus(int connectionMode) {
    switch (connectionMode) {
    case 0:
        if (fotivoWindow != 0 && BeginsWith(fotivoTitle, kFotivoBoothPrefix))
            return StatusOf(std::wstring_view(fotivoTitle).substr(kFotivoStatusPosition), fotivoWindow);
        return {};
    case 1:
        return ReadViscoraStatus();
    case 2:
        // A development tool's window may begin with the application's name.
        if (kioskWindow != 0 && BeginsWith(kioskTitle, kKioskPrefix) &&
            kioskTitle.find(kDevelopmentTool) == std::wstring::npos)
            return StatusOf(std::wstring_view(kioskTitle).substr(kKioskPrefix.size()), kioskWindow);
        return {};
    default:
        return {};
    }
}

bool PhotoBoothFinder::WatchedTextChanged(int connectionMode) {
    switch (connectionMode) {
    case 0:
        return fotivoWindow != 0 && desktop.ReadCaption(fotivoWindow) != fotivoTitle;
    case 1:
        return viscoraWindow != 0 && ViscoraVersionSupported() && ReadViscoraTexts() != viscoraTexts;
    case 2:
        return kioskWindow != 0 && desktop.ReadCaption(kioskWindow) != kioskTitle;
    default:
        return false;
    }
}

std::wstring PhotoBoothFinder::NotRunningMessage(int connectionMode) const {
    switch (connectionMode) {
    case 0:
        if (fotivoWindow == 0)
            return L"Fotivo is not running";
        return L"Fotivo is not running in photo booth mode";
    case 1: {
        if (viscoraWindow == 0)
            return L"Viscora is not running";
        if (!ViscoraVersionSupported())
            return L"ERROR: Viscora v1.1 or higher required";
        if (viscoraTexts.size() <= 2)
            return L"Viscora is not connected to an iPad";
        const std::wstring& connection = viscoraTexts[1];
        std::size_t lineFeed = connection.find(L'\n');
        if (lineFeed != std::wstring::npos && lineFeed > 0)
            return connection.substr(0, lineFeed);
        return connection;
    }
    default:
        if (kioskWindow == 0)
            return L"Orvane Kiosk is not running";
        return L"Orvane Kiosk is not running in full screen mode";
    }
}

std::wstring StatusLabel(int connectionMode) {
    switch (connectionMode) {
    case 1:
        return L"iPad status: ";
    case 2:
        return L"Kiosk status: ";
    default:
        return L"Screen ";
    }
}

} // namespace cassivo
