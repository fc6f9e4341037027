// All settings of the program and its three action lists, with their defaults. The main window
// owns one; the settings dialog works on a copy that goes back only when it is accepted.
#pragma once

#include "actions/photo_booth_action.h"
#include "alerts/alert_service.h"
#include "settings/connection_mode.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace cassivo {

// No action list grows beyond this: the registry has room for 50 actions per connection mode.
constexpr std::size_t kMaxActions = 50;
// The range of Settings::alertMinutes.
constexpr int kMinAlertMinutes = 1;
constexpr int kMaxAlertMinutes = 1440;
// The ranges of Settings::heartbeatMinutes and Settings::quietHours (0: off).
constexpr int kMinHeartbeatMinutes = 1;
constexpr int kMaxHeartbeatMinutes = 60;
constexpr int kMaxQuietHours = 168;

struct Settings {
    // Diagnostic level bits; the main window hands the loaded value to the process-wide
    // debugLevel. No dialog edits it.
    std::uint32_t debugLevel = 0;
    bool autoConnect = false;
    bool startupMinimized = false;
    int minComPort = 1;
    int maxComPort = 20;
    bool alwaysIdle = true;
    bool disableWhenNotInPhotoBoothMode = false;
    // The tick runs at once when the photo booth's status or the reader's state changes, and the
    // reader polls at once for a new request; off, both keep to the one-second cadence. No dialog
    // edits it.
    bool instantReaction = true;
    ConnectionMode connectionMode = ConnectionMode::Fotivo;
    // The settings password in its enciphered form; empty when none is set.
    std::wstring settingsPassword;
    // A settingsPassword value is stored that is no text (of another type, or malformed): the
    // settings stay locked, and saving leaves the value as it is.
    bool settingsPasswordUnreadable = false;
    // Alerts: the address they are posted to, enciphered like the settings password (its path or
    // query often is a token); empty when alerts are off, the default.
    std::wstring notificationAddress;
    // The booth's name in alerts and in its journal files' names; empty: the computer's name.
    std::wstring boothName;
    // The folder of the payment journal, which several booths may share; empty: "Cassivo" in the
    // user's Documents folder.
    std::wstring journalFolder;
    // How long a condition lasts before it is told, in minutes (1 to 1440).
    int alertMinutes = 5;
    // The heartbeat: the address called every heartbeatMinutes (1 to 60) while the booth can take
    // payments, enciphered like the notification address; empty: off, the default.
    std::wstring heartbeatAddress;
    int heartbeatMinutes = 5;
    // A quiet booth: the hours of open time without a sale that are told (1 to 168; 0: off, the
    // default).
    int quietHours = 0;
    // The day's takings are told at this local time of day, "21:30"; empty: off, the default.
    std::wstring dailyReportAt;
    // The service of the notification address, whose format alerts are posted in; Automatic: by
    // the address's host.
    AlertService alertService = AlertService::Automatic;
    ActionList fotivoActions;
    ActionList iPadActions;
    ActionList kioskActions;

    bool operator==(const Settings&) const = default;
};

// The action list of a connection mode's application (PhotoBoothAppOf).
ActionList& ActionsOfMode(Settings& settings, ConnectionMode connectionMode);
const ActionList& ActionsOfMode(const Settings& settings, ConnectionMode connectionMode);

} // namespace cassivo
