#include "settings/photo_booth_apps.h"

#include "settings/settings.h"

#include <iterator>

namespace cassivo {

namespace {

const PhotoBoothApp kApps[] = {
    {
        .mode = ConnectionMode::Fotivo,
        .modeName = L"Fotivo",
        .statusLabel = L"Screen ",
        .registryPrefix = L"Fotivo",
        .actions = &Settings::fotivoActions,
        .commands = FotivoCommands,
        .mainWindowPrefix = L"Fotivo for Windows - ",
        .statusWindowPrefix = L"Orvane Systems Photobooth - ",
        .statusSource = StatusSource::Caption,
        // The status keeps the prefix's last two characters, "- ", at its front.
        .statusPosition = 26,
        .setAsideText = L"",
        .oldestCaption = L"",
        .statusLinePrefix = L"",
        .notRunning = L"Fotivo is not running",
        .notInStatusMode = L"Fotivo is not running in photo booth mode",
        .tooOld = L"",
    },
    {
        .mode = ConnectionMode::IPad,
        .modeName = L"Orvane Booth for iPad",
        .statusLabel = L"iPad status: ",
        .registryPrefix = L"iPad",
        .actions = &Settings::iPadActions,
        .commands = IPadCommands,
        .mainWindowPrefix = L"",
        .statusWindowPrefix = L"Viscora v",
        .statusSource = StatusSource::StaticTexts,
        .statusPosition = 0,
        .setAsideText = L"",
        .oldestCaption = L"Viscora v1.1",
        .statusLinePrefix = L"Status: ",
        .notRunning = L"Viscora is not running",
        .notInStatusMode = L"Viscora is not connected to an iPad",
        .tooOld = L"ERROR: Viscora v1.1 or higher required",
    },
    {
        .mode = ConnectionMode::Kiosk,
        .modeName = L"Orvane Kiosk",
        .statusLabel = L"Kiosk status: ",
        .registryPrefix = L"Kiosk",
        .actions = &Settings::kioskActions,
        .commands = KioskCommands,
        .mainWindowPrefix = L"Orvane Kiosk v2",
        .statusWindowPrefix = L"Orvane Kiosk - ",
        .statusSource = StatusSource::Caption,
        .statusPosition = 15,
        // A development tool's window may begin with the application's name.
        .setAsideText = L"Microsoft Visual Studio",
        .oldestCaption = L"",
        .statusLinePrefix = L"",
        .notRunning = L"Orvane Kiosk is not running",
        .notInStatusMode = L"Orvane Kiosk is not running in full screen mode",
        .tooOld = L"",
    },
};

} // namespace

std::span<const PhotoBoothApp> PhotoBoothApps() {
    return kApps;
}

const PhotoBoothApp* FindPhotoBoothApp(ConnectionMode mode) {
    for (const PhotoBoothApp& app : kApps) {
        if (app.mode == mode)
            return &app;
    }
    return nullptr;
}

const PhotoBoothApp& PhotoBoothAppOf(ConnectionMode mode) {
    const PhotoBoothApp* app = FindPhotoBoothApp(mode);
    return app != nullptr ? *app : kApps[0];
}

ConnectionMode KnownConnectionMode(long number) {
    for (const PhotoBoothApp& app : kApps) {
        if (static_cast<long>(app.mode) == number)
            return app.mode;
    }
    return ConnectionMode::Fotivo;
}

std::vector<PhotoBoothCommand> OfferedCommandNames(ConnectionMode mode) {
    const std::vector<PhotoBoothCommand>& list = PhotoBoothAppOf(mode).commands();
    std::vector<PhotoBoothCommand> offered;
    offered.reserve(list.size());
    for (const PhotoBoothCommand& name : list) {
        if (!IsRetiredCommand(name))
            offered.push_back(name);
    }
    return offered;
}

} // namespace cassivo
