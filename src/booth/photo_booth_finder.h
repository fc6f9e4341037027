// Finds the photo booth application's window by the beginning of its caption and reads the photo
// booth status from that caption or, for the iPad companion application, from its static texts.
// What is looked for is the connection mode's application (settings/photo_booth_apps.h); a mode
// without an application of its own finds nothing.
#pragma once

#include "booth/desktop.h"
#include "settings/photo_booth_apps.h"

#include <string>
#include <vector>

namespace cassivo {

// The photo booth application as one tick sees it.
struct PhotoBoothStatus {
    std::wstring statusText;       // empty when no status could be read
    WindowHandle targetWindow = 0; // where photo booth commands go; set only with a status text

    bool operator==(const PhotoBoothStatus&) const = default;
};

class PhotoBoothFinder {
public:
    explicit PhotoBoothFinder(Desktop& desktop) : desktop(desktop) {}

    // Forgets the windows found before and searches the top-level windows front to back.
    void FindPhotoBoothWindows(ConnectionMode connectionMode);
    // The status of the windows found; for an application whose status is in static texts it also
    // reads viscoraTexts again.
    PhotoBoothStatus ReadPhotoBoothStatus(ConnectionMode connectionMode);
    // Reads again only the window the last search found, without searching the desktop: true when
    // what the status comes from (its caption, or its static texts) is no longer what the last
    // search and read saw.
    bool WatchedTextChanged(ConnectionMode connectionMode);
    // Why ReadPhotoBoothStatus gave no status, for the photo booth status line. A mode without an
    // application of its own says it in Orvane Kiosk's words.
    std::wstring NotRunningMessage(ConnectionMode connectionMode) const;

    // The caption of the window the last search found, when that search was for the mode's
    // application; otherwise empty.
    std::wstring FoundTitle(ConnectionMode connectionMode) const;

    std::vector<std::wstring> viscoraTexts; // the Viscora window's static texts in system order

private:
    bool FindPhotoBoothWindowProc(WindowHandle window, std::wstring_view caption, const PhotoBoothApp& app);
    std::vector<std::wstring> ReadStaticTexts(WindowHandle window);
    bool VersionSupported(const PhotoBoothApp& app) const;
    PhotoBoothStatus ReadStaticTextStatus(const PhotoBoothApp& app);
    // The window the last search found when it searched for app; otherwise none.
    WindowHandle WindowOf(const PhotoBoothApp& app) const { return searched == &app ? foundWindow : 0; }

    Desktop& desktop;
    const PhotoBoothApp* searched = nullptr; // of the last search; none for a mode without one
    WindowHandle foundWindow = 0;
    std::wstring foundTitle;
};

// The label put before the status text in the photo booth status line.
std::wstring StatusLabel(ConnectionMode connectionMode);

} // namespace cassivo
