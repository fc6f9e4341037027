#include "settings/memory_registry_key.h"
#include "settings/registry_settings.h"
#include "support/booth_actions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cassivo {
namespace {

using testing::NamesOf;

// Pairs any type with any bytes, including pairs that do not belong together.
RegistryValue Raw(std::uint32_t type, std::vector<std::uint8_t> data) {
    return {type, std::move(data)};
}
RegistryValue Dword(std::uint32_t value) {
    return Raw(kRegDword, RegistryDwordBytes(value));
}
// The bytes include the terminating zero; the type can be changed to plant an expandable string.
RegistryValue String(const std::wstring& text, std::uint32_t type = kRegSz) {
    return {type, RegistryStringBytes(text)};
}
// A string value without its terminating zero.
RegistryValue Unterminated(const std::wstring& text) {
    RegistryValue value = String(text);
    // The terminator is one UTF-16 unit, hence two bytes.
    value.data.resize(value.data.size() - 2);
    return value;
}

// Actions in this file differ only by name and amount, which is enough to tell them apart after
// loading.
CPhotoBoothAction Action(const std::wstring& name, int amount = 0) {
    return testing::StoredAction(name, ReaderState::IDLE, amount);
}

TEST(RegistrySettings, FirstRunKeepsDefaultsAndWritesThemAll) {
    MemoryRegistryKey key;
    Settings settings;
    LoadSettings(key, settings);
    EXPECT_EQ(settings, Settings{});
    EXPECT_EQ(settings.minComPort, 1);
    EXPECT_EQ(settings.maxComPort, 20);
    EXPECT_TRUE(settings.alwaysIdle);
    EXPECT_FALSE(key.IsOpen());

    SaveSettings(key, settings);
    EXPECT_FALSE(key.IsOpen());
    std::map<std::wstring, RegistryValue> expected = {
        {L"debugLevel", Dword(0)},
        {L"autoConnect", Dword(0)},
        {L"startupMinimized", Dword(0)},
        {L"minComPort", Dword(1)},
        {L"maxComPort", Dword(20)},
        {L"alwaysIdle", Dword(1)},
        {L"disableWhenNotInPhotoBoothMode", Dword(0)},
        {L"connectionMode", Dword(0)},
        {L"instantReaction", Dword(1)},
        {L"heartbeatMinutes", Dword(5)},
        {L"quietHours", Dword(0)},
        {L"alertMinutes", Dword(5)},
        {L"alertService", Dword(0)},
        {L"settingsPassword", Raw(kRegSz, {0, 0})},
        {L"notificationAddress", Raw(kRegSz, {0, 0})},
        {L"boothName", Raw(kRegSz, {0, 0})},
        {L"journalFolder", Raw(kRegSz, {0, 0})},
        {L"heartbeatAddress", Raw(kRegSz, {0, 0})},
        {L"dailyReportAt", Raw(kRegSz, {0, 0})},
    };
    ASSERT_EQ(key.values.size(), expected.size());
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(key.values[name].type, value.type) << name;
        EXPECT_EQ(key.values[name].data, value.data) << name;
    }
}

TEST(RegistrySettings, KeyThatCannotBeOpenedChangesNothing) {
    MemoryRegistryKey key;
    key.openFails = true;
    Settings settings;
    // Settings that differ from the defaults show that a failed load leaves the object alone
    // instead of resetting it.
    settings.autoConnect = true;
    settings.kioskActions = {Action(L"kept")};
    Settings before = settings;
    LoadSettings(key, settings);
    EXPECT_EQ(settings, before);
    SaveSettings(key, settings);
    EXPECT_TRUE(key.values.empty());
}

TEST(RegistrySettings, DwordValuesTakenOnlyWhenTheyAreDwords) {
    std::vector<std::uint8_t> twoBytes = {7, 0};
    std::vector<std::uint8_t> eightBytes = {7, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const wchar_t* name;
        RegistryValue stored;
        std::function<void(Settings&)> expect; // applied to the defaults
    } cases[] = {
        {L"autoConnect", Dword(5), [](Settings& s) { s.autoConnect = true; }},
        {L"startupMinimized", Dword(0x80000000), [](Settings& s) { s.startupMinimized = true; }},
        {L"alwaysIdle", Dword(0), [](Settings& s) { s.alwaysIdle = false; }},
        {L"disableWhenNotInPhotoBoothMode", Dword(1),
         [](Settings& s) { s.disableWhenNotInPhotoBoothMode = true; }},
        {L"debugLevel", Dword(6), [](Settings& s) { s.debugLevel = 6; }},
        {L"minComPort", Dword(0), [](Settings& s) { s.minComPort = 0; }},
        {L"maxComPort", Dword(0xFFFFFFFF), [](Settings& s) { s.maxComPort = -1; }},
        {L"connectionMode", Dword(7), [](Settings& s) { s.connectionMode = static_cast<ConnectionMode>(7); }},
        {L"instantReaction", Dword(0), [](Settings& s) { s.instantReaction = false; }},
        {L"alertMinutes", Dword(30), [](Settings& s) { s.alertMinutes = 30; }},
        // Alerts after no time, or after more than a day: the default.
        {L"alertMinutes", Dword(0), [](Settings&) {}},
        {L"alertMinutes", Dword(1441), [](Settings&) {}},
        {L"heartbeatMinutes", Dword(60), [](Settings& s) { s.heartbeatMinutes = 60; }},
        {L"heartbeatMinutes", Dword(0), [](Settings&) {}},
        {L"heartbeatMinutes", Dword(61), [](Settings&) {}},
        {L"quietHours", Dword(168), [](Settings& s) { s.quietHours = 168; }},
        {L"quietHours", Dword(169), [](Settings&) {}},
        {L"quietHours", Dword(0xFFFFFFFF), [](Settings&) {}},
        {L"alertService", Dword(4), [](Settings& s) { s.alertService = AlertService::GoogleChat; }},
        {L"alertService", Dword(7), [](Settings& s) { s.alertService = AlertService::Ntfy; }},
        // A number of no service: by the address.
        {L"alertService", Dword(8), [](Settings&) {}},
        {L"alertService", Dword(0xFFFFFFFF), [](Settings&) {}},
        // Anything but a four-byte DWORD is ignored and the default stays.
        {L"minComPort", String(L"7"), [](Settings&) {}},
        {L"connectionMode", Raw(kRegBinary, RegistryDwordBytes(2)), [](Settings&) {}},
        {L"minComPort", Raw(kRegDword, twoBytes), [](Settings&) {}},
        {L"minComPort", Raw(kRegDword, eightBytes), [](Settings&) {}},
        {L"alwaysIdle", Raw(kRegDword, {}), [](Settings&) {}},
    };
    for (const Case& c : cases) {
        MemoryRegistryKey key;
        key.values[c.name] = c.stored;
        Settings loaded;
        LoadSettings(key, loaded);
        Settings expected;
        c.expect(expected);
        EXPECT_EQ(loaded, expected) << c.name << " type " << c.stored.type << " size "
                                    << c.stored.data.size();
    }
}

TEST(RegistrySettings, StringValuesTakenOnlyWhenWellFormed) {
    // "ab" with its terminator takes 6 bytes; a seventh leaves half a UTF-16 unit.
    std::vector<std::uint8_t> oddCount = RegistryStringBytes(L"ab");
    oddCount.push_back(0);
    // With the terminator this makes 102400 units or 204800 bytes, exactly the limit. One more
    // letter, as in tooLarge, goes over it.
    RegistryValue largest = String(std::wstring(102399, L'x'));
    RegistryValue tooLarge = String(std::wstring(102400, L'x'));
    // Expandable strings are accepted but not expanded, and a value with no data counts as empty
    // text. For refused values the text is left empty.
    struct Case {
        const char* label;
        RegistryValue stored;
        bool accepted;
        std::wstring text;
    } cases[] = {
        {"plain", String(L"a1b2"), true, L"a1b2"},
        {"not expanded", String(L"%TEMP%", kRegExpandSz), true, L"%TEMP%"},
        {"only the terminator", String(L""), true, L""},
        {"no data", Raw(kRegSz, {}), true, L""},
        {"text ends at the first zero", Raw(kRegSz, {'a', 0, 0, 0, 'b', 0, 0, 0}), true, L"a"},
        {"largest that fits", largest, true, std::wstring(102399, L'x')},
        {"unterminated", Unterminated(L"abc"), false, L""},
        {"odd byte count", Raw(kRegSz, oddCount), false, L""},
        {"binary", Raw(kRegBinary, RegistryStringBytes(L"abc")), false, L""},
        {"multi-string", Raw(7, RegistryStringBytes(L"abc")), false, L""},
        {"larger than the buffer", tooLarge, false, L""},
    };
    for (const Case& c : cases) {
        MemoryRegistryKey key;
        // The same value goes into a password and an action slot, because both follow the same
        // rule for strings.
        key.values[L"settingsPassword"] = c.stored;
        key.values[L"Kiosk_action01"] = c.stored;
        Settings loaded;
        // A text set beforehand shows whether a refused value leaves the setting as it was.
        loaded.settingsPassword = L"before";
        LoadSettings(key, loaded);
        EXPECT_EQ(loaded.settingsPassword, c.accepted ? c.text : L"before") << c.label;
        // A password value that is there but no text locks the settings and is never written
        // over. One too large to read cannot be told from a missing one.
        const bool unreadable = !c.accepted && c.stored != tooLarge;
        EXPECT_EQ(loaded.settingsPasswordUnreadable, unreadable) << c.label;
        // After saving, the stored value is unchanged in two cases: it was unreadable and left
        // alone, or it already had the form that the program writes. "a" followed by a zero and
        // "b" is rewritten as "a" alone, an expandable string becomes a plain one, and the value
        // too large to read is replaced by "before".
        SaveSettings(key, loaded);
        EXPECT_EQ(key.values.at(L"settingsPassword") == c.stored, unreadable || c.stored == String(c.text))
            << c.label;
        // An accepted text that is not JSON still gives an action, with the defaults.
        EXPECT_EQ(loaded.kioskActions, c.accepted ? ActionList{CPhotoBoothAction{}} : ActionList{})
            << c.label;
    }
}

TEST(RegistrySettings, GapsCloseUpAndStaleIndicesAreDeleted) {
    MemoryRegistryKey key;
    // Loading looks at slots 01 to 50 and skips missing ones, so 01 and 03 become the first two
    // actions in the list. Slot 50 is the last one read, and 51 lies outside.
    key.values[L"Fotivo_action01"] = String(Action(L"first").ToJson());
    key.values[L"Fotivo_action03"] = String(Action(L"third").ToJson());
    key.values[L"Kiosk_action50"] = String(Action(L"last").ToJson());
    key.values[L"Kiosk_action51"] = String(Action(L"beyond").ToJson());
    // A malformed string yields no action at all, unlike readable text that is not JSON, which
    // yields one with the defaults.
    key.values[L"iPad_action02"] = Unterminated(Action(L"broken").ToJson());
    key.values[L"iPad_action07"] = String(Action(L"ipad", 250).ToJson());

    Settings settings;
    LoadSettings(key, settings);
    EXPECT_EQ(NamesOf(settings.fotivoActions), (std::vector<std::wstring>{L"first", L"third"}));
    EXPECT_EQ(settings.iPadActions, ActionList{Action(L"ipad", 250)});
    EXPECT_EQ(NamesOf(settings.kioskActions), std::vector<std::wstring>{L"last"});

    // Saving numbers the actions by their place in the list, so "third" moves from slot 03 to 02
    // and "last" from 50 to 01.
    SaveSettings(key, settings);
    EXPECT_EQ(key.values[L"Fotivo_action01"].data, String(Action(L"first").ToJson()).data);
    EXPECT_EQ(key.values[L"Fotivo_action02"].data, String(Action(L"third").ToJson()).data);
    EXPECT_EQ(key.values[L"iPad_action01"].data, String(Action(L"ipad", 250).ToJson()).data);
    EXPECT_EQ(key.values[L"Kiosk_action01"].data, String(Action(L"last").ToJson()).data);
    // The old slots must go, or the next load would find moved actions twice. The unreadable iPad
    // slot 02 is deleted too, although it never became an action.
    for (const wchar_t* gone : {L"Fotivo_action03", L"iPad_action02", L"iPad_action07", L"Kiosk_action50"})
        EXPECT_EQ(key.values.count(gone), 0u) << gone;
    // Values the program never writes are left alone.
    EXPECT_EQ(key.values.count(L"Kiosk_action51"), 1u);
}

TEST(RegistrySettings, OnlyFiftyActionsPerModeAreKept) {
    Settings settings;
    // Names count from 1 like the slots, so "action 50" belongs in slot 50 and the ten after it
    // are dropped.
    for (int i = 1; i <= 60; ++i)
        settings.fotivoActions.push_back(Action(L"action " + std::to_wstring(i)));
    MemoryRegistryKey key;
    SaveSettings(key, settings);
    EXPECT_EQ(key.values.count(L"Fotivo_action50"), 1u);
    EXPECT_EQ(key.values.count(L"Fotivo_action51"), 0u);

    Settings loaded;
    LoadSettings(key, loaded);
    ASSERT_EQ(loaded.fotivoActions.size(), kMaxActions);
    EXPECT_EQ(loaded.fotivoActions.back().name, L"action 50");
}

TEST(RegistrySettings, SavingAgainAndAgainKeepsTheRegistryInStepWithMemory) {
    Settings settings;
    settings.debugLevel = 7;
    settings.autoConnect = true;
    settings.startupMinimized = true;
    settings.minComPort = 3;
    settings.maxComPort = 12;
    settings.alwaysIdle = false;
    settings.disableWhenNotInPhotoBoothMode = true;
    settings.connectionMode = ConnectionMode::Kiosk;
    settings.instantReaction = false;
    settings.alertService = AlertService::Telegram;
    settings.settingsPassword = L"\u00e9\U0001F600";
    settings.fotivoActions = {Action(L"a"), Action(L"b")};
    settings.iPadActions = {Action(L"<&\"\u00fc\U0001F4F7", 100)};
    settings.kioskActions = {Action(L"k1"), Action(L"k2"), Action(L"k3")};

    MemoryRegistryKey key;
    SaveSettings(key, settings);
    // UTF-16 little-endian with a surrogate pair and the terminating zero.
    EXPECT_EQ(key.values[L"settingsPassword"].data,
              (std::vector<std::uint8_t>{0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0x00}));
    Settings loaded;
    LoadSettings(key, loaded);
    EXPECT_EQ(loaded, settings);

    // A later save, as when the settings dialog is accepted and again at the end of the session.
    settings.kioskActions.resize(1);
    settings.autoConnect = false;
    SaveSettings(key, settings);
    auto afterFirst = key.values;
    SaveSettings(key, settings);
    EXPECT_EQ(key.values.size(), afterFirst.size());
    EXPECT_EQ(key.values.count(L"Kiosk_action02"), 0u);
    EXPECT_EQ(key.values.count(L"Kiosk_action03"), 0u);
    Settings reloaded;
    LoadSettings(key, reloaded);
    EXPECT_EQ(reloaded, settings);
}

} // namespace
} // namespace cassivo
