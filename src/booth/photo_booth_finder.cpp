/*
 * Finds the photo booth application's window by its caption and reads the booth's status from that
 * caption or from the window's Static texts. FindPhotoBoothWindows must run first: it stores the
 * window and title that the other methods work from. ReadPhotoBoothStatus then gives the status,
 * and WatchedTextChanged tells whether the text has changed since it was stored. When there is no
 * status, NotRunningMessage finds the words for why.
 */
#include "booth/photo_booth_finder.h"

#include <cwchar>

namespace cassivo {
namespace {

// A target window only comes with a status to act on.
PhotoBoothStatus StatusOf(std::wstring_view text, WindowHandle window) {
    if (text.empty())
        return {};
    return {std::wstring(text), window};
}

} // namespace

void PhotoBoothFinder::FindPhotoBoothWindows(ConnectionMode connectionMode) {
    searched = FindPhotoBoothApp(connectionMode);
    foundWindow = 0;
    foundTitle.clear();
    // Returning true goes on to the next window. For a mode with no known application every window
    // is passed over and nothing is found.
    desktop.EnumerateTopLevelWindows([&](WindowHandle window, std::wstring_view caption) {
        return searched == nullptr || FindPhotoBoothWindowProc(window, caption, *searched);
    });
}

std::wstring PhotoBoothFinder::FoundTitle(ConnectionMode connectionMode) const {
    const PhotoBoothApp* app = FindPhotoBoothApp(connectionMode);
    // The title counts only for the application searched for last; for another one it is empty.
    return app != nullptr && searched == app ? foundTitle : std::wstring();
}

// An ordinary main window ("continue") is only remembered until the window with the status
// ("stop") turns up.
bool PhotoBoothFinder::FindPhotoBoothWindowProc(WindowHandle window, std::wstring_view caption,
                                                const PhotoBoothApp& app) {
    if (caption.empty())
        return true;
    // Every caption starts with an empty prefix, so an application without a main window prefix
    // must be ruled out first.
    bool mainWindow = !app.mainWindowPrefix.empty() && caption.starts_with(app.mainWindowPrefix);
    if (!mainWindow && !caption.starts_with(app.statusWindowPrefix))
        return true;
    // A later match replaces an earlier one, so a status window takes the place of a main window
    // found before it and ends the search.
    foundWindow = window;
    foundTitle = caption;
    return mainWindow;
}

// Versions are compared as texts, unit by unit: "v1.1", "v1.10" and "v2.0" pass, "v1.0.9" and
// "v1" do not.
bool PhotoBoothFinder::VersionSupported(const PhotoBoothApp& app) const {
    const std::wstring oldest(app.oldestCaption);
    // An empty title sorts below any non-empty oldestCaption, so it counts as not supported.
    return std::wcscmp(FoundTitle(app.mode).c_str(), oldest.c_str()) >= 0;
}

std::vector<std::wstring> PhotoBoothFinder::ReadStaticTexts(WindowHandle window) {
    std::vector<std::wstring> texts;
    desktop.EnumerateChildWindows(window,
                                  [&](WindowHandle, std::wstring_view className, std::wstring_view text) {
                                      // Empty texts are kept too, because the callers pick texts
                                      // by their position.
                                      if (className == L"Static")
                                          texts.emplace_back(text);
                                  });
    return texts;
}

PhotoBoothStatus PhotoBoothFinder::ReadStaticTextStatus(const PhotoBoothApp& app) {
    WindowHandle window = WindowOf(app);
    if (window == 0 || !VersionSupported(app))
        return {};
    // Stored before the checks, because WatchedTextChanged compares with these texts and
    // NotRunningMessage reads them even when no status comes out.
    viscoraTexts = ReadStaticTexts(window);
    if (viscoraTexts.size() <= 3 || viscoraTexts[2].empty())
        return {};
    const std::wstring& statusBlock = viscoraTexts[2];
    // The status is on the last line of the third text, so "a\nb" yields "b". Without a line feed,
    // or with the last one at the very start, there is no status.
    std::size_t lastLineFeed = statusBlock.rfind(L'\n');
    if (lastLineFeed == std::wstring::npos || lastLineFeed == 0)
        return {};
    std::wstring_view lastLine = std::wstring_view(statusBlock).substr(lastLineFeed + 1);
    if (!lastLine.starts_with(app.statusLinePrefix))
        return {};
    return StatusOf(lastLine.substr(app.statusLinePrefix.size()), window);
}

PhotoBoothStatus PhotoBoothFinder::ReadPhotoBoothStatus(ConnectionMode connectionMode) {
    const PhotoBoothApp* app = FindPhotoBoothApp(connectionMode);
    if (app == nullptr)
        return {};
    if (app->statusSource == StatusSource::StaticTexts)
        return ReadStaticTextStatus(*app);
    WindowHandle window = WindowOf(*app);
    if (window == 0 || !foundTitle.starts_with(app->statusWindowPrefix) ||
        (!app->setAsideText.empty() && foundTitle.find(app->setAsideText) != std::wstring::npos))
        return {};
    // statusPosition counts from the start of the caption, not from the end of the prefix, and
    // substr throws if it lies beyond the caption's end.
    return StatusOf(std::wstring_view(foundTitle).substr(app->statusPosition), window);
}

// Compares a fresh reading with the stored text and does not store it, so the answer stays true
// until a new search or status reading takes the change in.
bool PhotoBoothFinder::WatchedTextChanged(ConnectionMode connectionMode) {
    const PhotoBoothApp* app = FindPhotoBoothApp(connectionMode);
    if (app == nullptr)
        return false;
    WindowHandle window = WindowOf(*app);
    if (window == 0)
        return false;
    if (app->statusSource == StatusSource::StaticTexts)
        return VersionSupported(*app) && ReadStaticTexts(window) != viscoraTexts;
    // A window that has closed reads as an empty caption. A stored title is never empty once a
    // window was found, so closing counts as a change.
    return desktop.ReadCaption(window) != foundTitle;
}

std::wstring PhotoBoothFinder::NotRunningMessage(ConnectionMode connectionMode) const {
    const PhotoBoothApp* known = FindPhotoBoothApp(connectionMode);
    // A mode with no known application gets the messages of the Kiosk one.
    const PhotoBoothApp& app = known != nullptr ? *known : PhotoBoothAppOf(ConnectionMode::Kiosk);
    if (WindowOf(app) == 0)
        return app.notRunning;
    if (app.statusSource == StatusSource::Caption)
        return app.notInStatusMode;
    if (!VersionSupported(app))
        return app.tooOld;
    if (viscoraTexts.size() <= 2)
        return app.notInStatusMode;
    // The second text tells about the connection. Only its first line is shown, or the whole text
    // when it has no line feed or begins with one.
    const std::wstring& connection = viscoraTexts[1];
    std::size_t lineFeed = connection.find(L'\n');
    if (lineFeed != std::wstring::npos && lineFeed > 0)
        return connection.substr(0, lineFeed);
    return connection;
}

std::wstring StatusLabel(ConnectionMode connectionMode) {
    return PhotoBoothAppOf(connectionMode).statusLabel;
}

} // namespace cassivo
