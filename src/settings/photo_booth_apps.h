// Everything the program knows of each photo booth application it serves, one row per connection
// mode: how its window is found and where its status is, the texts shown about it, where its
// actions are kept and stored, and the commands it takes.
#pragma once

#include "actions/photo_booth_action.h"
#include "actions/photo_booth_commands.h"
#include "settings/connection_mode.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace cassivo {

struct Settings;

// Where an application shows its status: at a fixed position of its status window's caption, or in
// the last line of the third static text inside its window.
enum class StatusSource { Caption, StaticTexts };

struct PhotoBoothApp {
    ConnectionMode mode;
    const wchar_t* modeName;       // the settings dialog's Mode item
    const wchar_t* statusLabel;    // put before the status text in the photo booth status line
    const wchar_t* registryPrefix; // of its action values, "<prefix>_action01".."<prefix>_action50"
    ActionList Settings::*actions;
    const std::vector<PhotoBoothCommand>& (*commands)();

    // The search of the top-level windows, front to back: a caption that begins with
    // mainWindowPrefix is remembered and the search goes on (empty: the application has no such
    // window); one that begins with statusWindowPrefix is taken and the search stops.
    std::wstring_view mainWindowPrefix;
    std::wstring_view statusWindowPrefix;
    StatusSource statusSource;
    // For StatusSource::Caption: where the status begins in the status window's caption, and a
    // text that, anywhere in the caption, sets the window aside (empty: none).
    std::size_t statusPosition;
    std::wstring_view setAsideText;
    // For StatusSource::StaticTexts: the oldest caption served, compared as text unit by unit, and
    // the beginning of the status line.
    std::wstring_view oldestCaption;
    std::wstring_view statusLinePrefix;
    // Why no status was read: no window found; a window found but no status in it (for
    // StatusSource::StaticTexts: fewer than three static texts); a window older than oldestCaption.
    const wchar_t* notRunning;
    const wchar_t* notInStatusMode;
    const wchar_t* tooOld;
};

// The rows, in the order of the modes' numbers; the registry reads and writes the action lists in
// this order.
std::span<const PhotoBoothApp> PhotoBoothApps();

// The application of a mode; nullptr for a mode without one of its own.
const PhotoBoothApp* FindPhotoBoothApp(ConnectionMode mode);

// The application of a mode, Fotivo's for a mode without one of its own: its action list, status
// label, commands and Mode item are the ones such a mode uses.
const PhotoBoothApp& PhotoBoothAppOf(ConnectionMode mode);

// The mode of number when it has an application, else ConnectionMode::Fotivo.
ConnectionMode KnownConnectionMode(long number);

// The names the command drop-down offers for a mode, in list order, retired ones left out. The
// first name of every list is "No action", which stands for sending nothing.
std::vector<PhotoBoothCommand> OfferedCommandNames(ConnectionMode mode);

} // namespace cassivo
