#include "settings/registry_settings.h"

#include "settings/photo_booth_apps.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <variant>

namespace cassivo {

namespace {

// The DWORD values, in the order they are read and written: flags are 1 or 0 and read as "not 0";
// numbers pass through unchanged, without a range check.
struct DwordField {
    const wchar_t* name;
    std::variant<std::uint32_t Settings::*, bool Settings::*, int Settings::*, ConnectionMode Settings::*,
                 AlertService Settings::*>
        member;
};
const DwordField kDwordFields[] = {
    {L"debugLevel", &Settings::debugLevel},
    {L"autoConnect", &Settings::autoConnect},
    {L"startupMinimized", &Settings::startupMinimized},
    {L"minComPort", &Settings::minComPort},
    {L"maxComPort", &Settings::maxComPort},
    {L"alwaysIdle", &Settings::alwaysIdle},
    {L"disableWhenNotInPhotoBoothMode", &Settings::disableWhenNotInPhotoBoothMode},
    {L"connectionMode", &Settings::connectionMode},
    {L"instantReaction", &Settings::instantReaction},
    {L"heartbeatMinutes", &Settings::heartbeatMinutes},
    {L"quietHours", &Settings::quietHours},
    {L"alertMinutes", &Settings::alertMinutes},
    {L"alertService", &Settings::alertService},
};
constexpr const wchar_t* kPasswordValue = L"settingsPassword";
constexpr const wchar_t* kNotificationAddressValue = L"notificationAddress";
constexpr const wchar_t* kBoothNameValue = L"boothName";
constexpr const wchar_t* kJournalFolderValue = L"journalFolder";
constexpr const wchar_t* kHeartbeatAddressValue = L"heartbeatAddress";
constexpr const wchar_t* kDailyReportAtValue = L"dailyReportAt";

std::wstring ActionValueName(const wchar_t* prefix, std::size_t index) {
    std::wstring name = prefix;
    name += L"_action";
    name += static_cast<wchar_t>(L'0' + index / 10);
    name += static_cast<wchar_t>(L'0' + index % 10);
    return name;
}

void LoadDword(RegistryKey& key, const DwordField& field, Settings& settings) {
    std::uint32_t value = 0;
    if (!key.ReadDword(field.name, value))
        return;
    std::visit(
        [&](auto member) {
            using Field = std::remove_reference_t<decltype(settings.*member)>;
            if constexpr (std::is_same_v<Field, bool>)
                settings.*member = value != 0;
            else
                settings.*member = static_cast<Field>(value);
        },
        field.member);
}

void SaveDword(RegistryKey& key, const DwordField& field, const Settings& settings) {
    std::visit([&](auto member) { key.SetDword(field.name, static_cast<std::uint32_t>(settings.*member)); },
               field.member);
}

} // namespace

void LoadSettings(RegistryKey& key, Settings& settings) {
    RegistryKeyScope open(key);
    if (!open)
        return;

    for (const DwordField& field : kDwordFields)
        LoadDword(key, field, settings);
    std::wstring password;
    RegistryValue stored;
    if (key.ReadString(kPasswordValue, password)) {
        settings.settingsPassword = password;
        settings.settingsPasswordUnreadable = false;
    } else if (key.Query(kPasswordValue, RegistryKey::kStringCapacity, stored)) {
        settings.settingsPasswordUnreadable = true;
    }
    key.ReadString(kNotificationAddressValue, settings.notificationAddress);
    key.ReadString(kBoothNameValue, settings.boothName);
    key.ReadString(kJournalFolderValue, settings.journalFolder);
    key.ReadString(kHeartbeatAddressValue, settings.heartbeatAddress);
    key.ReadString(kDailyReportAtValue, settings.dailyReportAt);
    if (settings.alertMinutes < kMinAlertMinutes || settings.alertMinutes > kMaxAlertMinutes)
        settings.alertMinutes = Settings{}.alertMinutes;
    if (settings.heartbeatMinutes < kMinHeartbeatMinutes || settings.heartbeatMinutes > kMaxHeartbeatMinutes)
        settings.heartbeatMinutes = Settings{}.heartbeatMinutes;
    if (settings.quietHours < 0 || settings.quietHours > kMaxQuietHours)
        settings.quietHours = Settings{}.quietHours;
    if (static_cast<std::uint32_t>(settings.alertService) > static_cast<std::uint32_t>(kLastAlertService))
        settings.alertService = AlertService::Automatic;

    // Each index's values are read and written in the order of the applications.
    for (const PhotoBoothApp& app : PhotoBoothApps())
        (settings.*app.actions).clear();
    for (std::size_t index = 1; index <= kMaxActions; ++index) {
        for (const PhotoBoothApp& app : PhotoBoothApps()) {
            std::wstring json;
            if (!key.ReadString(ActionValueName(app.registryPrefix, index), json))
                continue;
            CPhotoBoothAction action;
            action.FromJson(json);
            (settings.*app.actions).push_back(action);
        }
    }
}

void SaveSettings(RegistryKey& key, const Settings& settings) {
    RegistryKeyScope open(key);
    if (!open)
        return;

    for (const DwordField& field : kDwordFields)
        SaveDword(key, field, settings);
    if (!settings.settingsPasswordUnreadable)
        key.SetString(kPasswordValue, settings.settingsPassword);
    key.SetString(kNotificationAddressValue, settings.notificationAddress);
    key.SetString(kBoothNameValue, settings.boothName);
    key.SetString(kJournalFolderValue, settings.journalFolder);
    key.SetString(kHeartbeatAddressValue, settings.heartbeatAddress);
    key.SetString(kDailyReportAtValue, settings.dailyReportAt);

    for (std::size_t index = 1; index <= kMaxActions; ++index) {
        for (const PhotoBoothApp& app : PhotoBoothApps()) {
            const ActionList& list = settings.*app.actions;
            std::wstring name = ActionValueName(app.registryPrefix, index);
            if (index <= list.size())
                key.SetString(name, list[index - 1].ToJson());
            else
                key.Delete(name);
        }
    }
}

} // namespace cassivo
