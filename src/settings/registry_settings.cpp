#include "settings/registry_settings.h"

#include <cstddef>
#include <cstdint>

namespace cassivo {

namespace {

// Strings are read into a buffer of 102,400 UTF-16 units.
constexpr std::size_t kStringCapacity = 204800;

struct ModeList {
    const wchar_t* prefix;
    ActionList Settings::*list;
};
// The order in which each index's three values are read and written.
constexpr ModeList kModeLists[] = {
    {L"Fotivo", &Settings::fotivoActions},
    {L"iPad", &Settings::iPadActions},
    {L"Kiosk", &Settings::kioskActions},
};

std::wstring ActionValueName(const wchar_t* prefix, std::size_t index) {
    std::wstring name = prefix;
    name += L"_action";
    name += static_cast<wchar_t>(L'0' + index / 10);
    name += static_cast<wchar_t>(L'0' + index % 10);
    return name;
}

bool ReadDword(RegistryKey& key, const wchar_t* name, std::uint32_t& value) {
    RegistryValue stored;
    if (!key.Query(name, 4, stored) || stored.type != kRegDword || stored.data.size() != 4)
        return false;
    value = static_cast<std::uint32_t>(stored.data[0]) | static_cast<std::uint32_t>(stored.data[1]) << 8 |
            static_cast<std::uint32_t>(stored.data[2]) << 16 |
            static_cast<std::uint32_t>(stored.data[3]) << 24;
    return true;
}

void ReadFlag(RegistryKey& key, const wchar_t* name, bool& field) {
    std::uint32_t value = 0;
    if (ReadDword(key, name, value))
        field = value != 0;
}

void ReadNumber(RegistryKey& key, const wchar_t* name, int& field) {
    std::uint32_t value = 0;
    if (ReadDword(key, name, value))
        field = static_cast<int>(value);
}

// A string value is taken when it is REG_SZ or REG_EXPAND_SZ (not expanded) and its data is
// either empty or whole UTF-16 units ending in a zero unit.
bool ReadString(RegistryKey& key, const std::wstring& name, std::wstring& text) {
    RegistryValue stored;
    if (!key.Query(name, kStringCapacity, stored))
        return false;
    if (stored.type != kRegSz && stored.type != kRegExpandSz)
        return false;
    const std::vector<std::uint8_t>& data = stored.data;
    if (!data.empty() && (data.size() % 2 != 0 || data[data.size() - 2] != 0 || data[data.size() - 1] != 0))
        return false;
    text = RegistryStringText(data);
    return true;
}

} // namespace

void LoadSettings(RegistryKey& key, Settings& settings) {
    RegistryKeyScope open(key);
    if (!open)
        return;

    std::uint32_t level = 0;
    if (ReadDword(key, L"debugLevel", level))
        settings.debugLevel = level;
    ReadFlag(key, L"autoConnect", settings.autoConnect);
    ReadFlag(key, L"startupMinimized", settings.startupMinimized);
    ReadFlag(key, L"alwaysIdle", settings.alwaysIdle);
    ReadFlag(key, L"disableWhenNotInPhotoBoothMode", settings.disableWhenNotInPhotoBoothMode);
    ReadFlag(key, L"instantReaction", settings.instantReaction);
    ReadNumber(key, L"minComPort", settings.minComPort);
    ReadNumber(key, L"maxComPort", settings.maxComPort);
    ReadNumber(key, L"connectionMode", settings.connectionMode);

    std::wstring password;
    if (ReadString(key, L"settingsPassword", password))
        settings.settingsPassword = password;

    for (const ModeList& mode : kModeLists)
        (settings.*mode.list).clear();
    for (std::size_t index = 1; index <= kMaxActions; ++index) {
        for (const ModeList& mode : kModeLists) {
            std::wstring json;
            if (!ReadString(key, ActionValueName(mode.prefix, index), json))
                continue;
            CPhotoBoothAction action;
            action.FromJson(json);
            (settings.*mode.list).push_back(action);
        }
    }
}

void SaveSettings(RegistryKey& key, const Settings& settings) {
    RegistryKeyScope open(key);
    if (!open)
        return;

    key.SetDword(L"debugLevel", settings.debugLevel);
    key.SetDword(L"autoConnect", settings.autoConnect ? 1 : 0);
    key.SetDword(L"startupMinimized", settings.startupMinimized ? 1 : 0);
    key.SetDword(L"minComPort", static_cast<std::uint32_t>(settings.minComPort));
    key.SetDword(L"maxComPort", static_cast<std::uint32_t>(settings.maxComPort));
    key.SetDword(L"alwaysIdle", settings.alwaysIdle ? 1 : 0);
    key.SetDword(L"disableWhenNotInPhotoBoothMode", settings.disableWhenNotInPhotoBoothMode ? 1 : 0);
    key.SetDword(L"connectionMode", static_cast<std::uint32_t>(settings.connectionMode));
    key.SetDword(L"instantReaction", settings.instantReaction ? 1 : 0);
    key.SetString(L"settingsPassword", settings.settingsPassword);

    for (std::size_t index = 1; index <= kMaxActions; ++index) {
        for (const ModeList& mode : kModeLists) {
            const ActionList& list = settings.*mode.list;
            std::wstring name = ActionValueName(mode.prefix, index);
            if (index <= list.size())
                key.SetString(name, list[index - 1].ToJson());
            else
                key.Delete(name);
        }
    }
}

} // namespace cassivo
