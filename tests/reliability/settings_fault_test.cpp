// Faults in what the program reads at start and on the operator's request: registry values of
// every wrong type and size, action texts that are not JSON or are huge, and action settings
// files that are malformed, huge, hold 10,000 actions or are not UTF-8. A bad value or file costs
// only itself: every other setting and action survives, survives a save and a load, and the
// program takes payments with what it loaded.
#include "platform/text.h"
#include "reliability/payment_rig.h"
#include "settings/action_settings_file.h"
#include "settings/memory_registry_key.h"
#include "settings/registry_settings.h"
#include "support/log_capture.h"
#include "support/pty_port.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace cassivo {
namespace {

using testing::PaymentRig;
using testing::TempFolder;

// Settings that differ from the defaults wherever the payment path allows.
Settings GoodSettings() {
    Settings settings = testing::BoothSettings();
    settings.debugLevel = 5;
    settings.autoConnect = true; // never used: the in-process adapter stays connected
    settings.startupMinimized = true;
    settings.minComPort = 2;
    settings.maxComPort = 9;
    settings.disableWhenNotInPhotoBoothMode = true;
    settings.settingsPassword = L"00ff10ab";
    settings.iPadActions = {testing::MakeAction(L"iPad", ReaderState::IDLE, L"Start")};
    settings.kioskActions = {testing::MakeAction(L"Kiosk", ReaderState::CREDIT, L"Pay"),
                             testing::MakeAction(L"K2", ReaderState::INIT, L"x")};
    return settings;
}

// The program takes a payment with these settings; the rig keeps its own connection rules.
void ExpectPaymentWorks(const Settings& loaded) {
    Settings settings = loaded;
    settings.autoConnect = false;
    settings.alwaysIdle = false; // the photo booth's actions are made for authorization first
    settings.connectionMode = ConnectionMode::Fotivo;
    PaymentRig rig(settings);
    ASSERT_TRUE(rig.ReachIdle());
    EXPECT_TRUE(rig.Pay());
    EXPECT_TRUE(rig.TickRuns());
    EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
}

Settings LoadedFrom(MemoryRegistryKey& key) {
    Settings settings;
    LoadSettings(key, settings);
    return settings;
}

// What was loaded survives being saved and loaded again, unchanged.
void ExpectSaveAndLoadKeepEverything(const Settings& loaded) {
    MemoryRegistryKey key;
    SaveSettings(key, loaded);
    EXPECT_EQ(LoadedFrom(key), loaded);
}

TEST(SettingsFaults, RegistryValuesOfEveryWrongTypeAndSize) {
    const Settings good = GoodSettings();
    MemoryRegistryKey goodKey;
    SaveSettings(goodKey, good);
    ASSERT_EQ(LoadedFrom(goodKey), good);

    const struct {
        const wchar_t* name;
        bool isText;              // a string value, else a DWORD
        void (*reset)(Settings&); // what the program is left with when this value is bad
    } values[] = {
        {L"debugLevel", false, [](Settings& s) { s.debugLevel = Settings{}.debugLevel; }},
        {L"autoConnect", false, [](Settings& s) { s.autoConnect = Settings{}.autoConnect; }},
        {L"startupMinimized", false, [](Settings& s) { s.startupMinimized = Settings{}.startupMinimized; }},
        {L"minComPort", false, [](Settings& s) { s.minComPort = Settings{}.minComPort; }},
        {L"maxComPort", false, [](Settings& s) { s.maxComPort = Settings{}.maxComPort; }},
        {L"alwaysIdle", false, [](Settings& s) { s.alwaysIdle = Settings{}.alwaysIdle; }},
        {L"disableWhenNotInPhotoBoothMode", false,
         [](Settings& s) { s.disableWhenNotInPhotoBoothMode = Settings{}.disableWhenNotInPhotoBoothMode; }},
        {L"connectionMode", false, [](Settings& s) { s.connectionMode = Settings{}.connectionMode; }},
        {L"settingsPassword", true, [](Settings& s) { s.settingsPassword.clear(); }},
        {L"Fotivo_action05", true, [](Settings& s) { s.fotivoActions.pop_back(); }},
        {L"Kiosk_action01", true, [](Settings& s) { s.kioskActions.erase(s.kioskActions.begin()); }},
    };
    const std::uint32_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFFFFFFFF};
    const std::size_t sizes[] = {0, 1, 2, 3, 4, 5, 8, 204800, 204802, 1 << 20};

    int wrong = 0;
    for (const auto& value : values) {
        for (std::uint32_t type : types) {
            for (std::size_t size : sizes) {
                // Filled with 'A': never a terminating zero, so a text is well-formed only when empty.
                bool wellFormed = value.isText ? (type == kRegSz || type == kRegExpandSz) && size == 0
                                               : type == kRegDword && size == 4;
                if (wellFormed)
                    continue;
                ++wrong;
                SCOPED_TRACE(::testing::Message()
                             << WideToUtf8(value.name) << " type " << type << " size " << size);
                MemoryRegistryKey key = goodKey;
                key.values[value.name] = RegistryValue{type, std::vector<std::uint8_t>(size, 'A')};
                Settings expected = good;
                value.reset(expected);
                // A password value that is there but is no text locks the settings; one beyond the
                // 204,800 bytes the registry is read with is as good as no value.
                if (std::wstring_view(value.name) == L"settingsPassword")
                    expected.settingsPasswordUnreadable = size <= 204800;
                Settings loaded = LoadedFrom(key);
                ASSERT_EQ(loaded, expected);
                EXPECT_FALSE(key.IsOpen());
            }
        }
        // The worst of them, all the way to a payment.
        MemoryRegistryKey key = goodKey;
        key.values[value.name] = RegistryValue{kRegBinary, std::vector<std::uint8_t>(1 << 20, 0)};
        Settings loaded = LoadedFrom(key);
        ExpectSaveAndLoadKeepEverything(loaded);
        ExpectPaymentWorks(loaded);
    }
    std::printf("registry: %d wrong values, each costing only itself\n", wrong);
}

// Port numbers from a damaged registry: the connect scan, which runs on the user-interface
// thread, tries no more than the ports Windows can have, so the tick goes on.
TEST(SettingsFaults, PortRangeBeyondAnyPortKeepsTheScanShort) {
    testing::ComFolder noPorts;
    const struct {
        int min, max;
        int tried;
    } ranges[] = {
        {1, 2147483647, 256},
        {-2147483647 - 1, 2147483647, 256},
        {-2147483647 - 1, 0, 0},
        {2147483600, 2147483647, 0},
        {1, 20, 19},
    };
    for (const auto& range : ranges) {
        SCOPED_TRACE(::testing::Message() << range.min << ".." << range.max);
        testing::LogCapture log(kDebugTraffic);
        CVUR2URA session;
        EXPECT_FALSE(session.Connect(range.min, range.max, false));
        int tried = 0;
        for (const std::wstring& line : log.Messages())
            tried += line.starts_with(L"Attempting to open: ");
        EXPECT_EQ(tried, range.tried);
    }
}

std::wstring JsonText(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

TEST(SettingsFaults, ActionTextsThatAreNotJsonOrAreHuge) {
    const std::wstring hugeName(100000, L'n');
    const struct {
        const char* name;
        std::wstring text;
        bool kept; // an action is loaded for it (with the defaults when it is not JSON)
    } cases[] = {
        {"plain text", L"hello", true},
        {"cut short", L"{\"name\":\"Pay\",\"state\":", true},
        {"an array", L"[1,2,3]", true},
        {"null", L"null", true},
        {"lone surrogates", std::wstring{L'{', wchar_t(0xD800), L'}'}, true},
        {"deeply nested", std::wstring(50000, L'[') + std::wstring(50000, L']'), true},
        {"huge name", L"{\"name\":\"" + hugeName + L"\",\"state\":\"OFF\",\"pattern\":\"never\"}", true},
        {"beyond the buffer", L"{\"name\":\"" + std::wstring(102400, L'n') + L"\"}", false},
        {"wrong member types",
         JsonText("{\"name\":7,\"state\":[],\"amount\":\"250\",\"enable\":\"yes\","
                  "\"product\":1e99,\"pattern\":{}}"),
         true},
    };
    const Settings good = GoodSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryRegistryKey key;
        SaveSettings(key, good);
        key.values[L"Fotivo_action06"] = RegistryValue{kRegSz, RegistryStringBytes(c.text)}; // after the five
        Settings loaded = LoadedFrom(key);
        ASSERT_EQ(loaded.fotivoActions.size(), good.fotivoActions.size() + (c.kept ? 1 : 0));
        Settings others = loaded;
        others.fotivoActions.resize(good.fotivoActions.size());
        EXPECT_EQ(others, good);
        ExpectSaveAndLoadKeepEverything(loaded);
        ExpectPaymentWorks(loaded);
    }
}

std::string ActionElement(const CPhotoBoothAction& action) {
    std::string json = WideToUtf8(action.ToJson());
    std::string escaped;
    for (char c : json)
        escaped += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
    return "<action>" + escaped + "</action>";
}

std::string ActionFile(const std::string& actions, const std::string& extra = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orvane_cassivo_utility version=\"1.0\">" + extra +
           "<action_settings><alwaysIdle>false</alwaysIdle><connectionMode>0</connectionMode><actions>" +
           actions + "</actions></action_settings></orvane_cassivo_utility>\n";
}

std::string Nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<n>";
        close += "</n>";
    }
    return open + close;
}

TEST(SettingsFaults, ActionSettingsFilesMalformedHugeManyOrNotUtf8) {
    std::string boothActions;
    for (const CPhotoBoothAction& action : testing::BoothActions())
        boothActions += ActionElement(action);
    std::string tenThousand;
    for (int i = 0; i < 10000; ++i)
        tenThousand +=
            ActionElement(testing::MakeAction(L"A" + std::to_wstring(i), ReaderState::IDLE, L"Ready"));
    const std::string good = ActionFile(boothActions);

    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"empty", "", false},
        {"cut in half", good.substr(0, good.size() / 2), false},
        {"binary", std::string("\x00\xff\xfe\x01<\x80", 6) + std::string(4096, '\xff'), false},
        {"another root", "<settings><action_settings/></settings>", false},
        {"10,000 actions", ActionFile(tenThousand), false},
        {"16 MB comment", ActionFile(boothActions, "<!--" + std::string(16 << 20, 'x') + "-->"), true},
        {"deeply nested", ActionFile(boothActions, Nested(100000)), true},
        {"Latin-1 bytes",
         ActionFile(boothActions + "<action>{\"name\":\"Caf\xe9 \xa4\",\"state\":\"OFF\"}</action>"), true},
        {"UTF-16", std::string("\xff\xfe<\0x\0", 6), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::wstring path = folder.File(L"actions.xml");
        TempFolder::Write(path, c.bytes);
        Settings working = GoodSettings();
        working.fotivoActions.push_back(testing::MakeAction(L"Kept", ReaderState::OFF, L"kept"));
        const Settings before = working;
        Outcome outcome = LoadActionSettings(path, working);
        EXPECT_EQ(outcome.succeeded, c.loads);
        if (!outcome.succeeded) {
            EXPECT_FALSE(outcome.message.empty());
            EXPECT_EQ(working, before) << "a refused file changed the settings";
        } else {
            EXPECT_GE(working.fotivoActions.size(), testing::BoothActions().size());
            Settings others = working;
            others.fotivoActions = before.fotivoActions;
            others.alwaysIdle = before.alwaysIdle;
            EXPECT_EQ(others, before);
        }
        ExpectPaymentWorks(working);
    }
}

} // namespace
} // namespace cassivo
