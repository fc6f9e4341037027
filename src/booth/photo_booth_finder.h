// Finds the photo booth application's window by the beginning of its caption and reads the photo
// booth status from that caption or, for the iPad companion application, from its static texts.
// What is looked for depends on the connection mode: 0 the photo booth window of Fotivo, 1 the
// Viscora window, 2 the full-screen window of Orvane Kiosk.
#pragma once

#include "booth/desktop.h"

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
    void FindPhotoBoothWindows(int connectionMode);
    // The status of the windows found; in mode 1 it also reads viscoraTexts again.
    PhotoBoothStatus ReadPhotoBoothStatus(int connectionMode);
    // Reads again only the window the last search found, without searching the desktop: true when
    // what the status comes from (its caption, or in mode 1 its static texts) is no longer what
    // the last search and read saw.
    bool WatchedTextChanged(int connectionMode);
    // Why ReadPhotoBoothStatus gave no status, for the photo booth status line.
    std::wstring NotRunningMessage(int connectionMode) const;

    // Only the pair of the mode searched for is ever filled.
    WindowHandle fotivoWindow = 0;
    std::wstring fotivoTitle;
    WindowHandle viscoraWindow = 0;
    std::wstring viscoraTitle;
    std::vector<std::wstring> viscoraTexts; // the Viscora window's static texts in system order
    WindowHandle kioskWindow = 0;
    std::wstring kioskTitle;

private:
    bool FindPhotoBoothWindowProc(WindowHandle window, std::wstring_view caption, int connectionMode);
    std::vector<std::wstring> ReadViscoraTexts();
    bool ViscoraVersionSupported() const;
    PhotoBoothStatus ReadViscoraStatus();

    Desktop& desktop;
};

// The label put before the status text in the photo booth status line.
std::wstring StatusLabel(int connectionMode);

} // namespace cassivo
