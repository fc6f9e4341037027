// The registry key seam, the settings and the password's key material on the real registry of
// the current user, in a key of the test's own that is deleted afterwards.
#include "settings/installation_key.h"
#include "settings/key_material.h"
#include "settings/registry_settings.h"
#include "settings/settings_password.h"
#include "support/booth_actions.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

// Parent of the keys that the test runs create. It may be shared by several runs at once, so a
// test works only in its own subkey.
constexpr wchar_t kTestRoot[] = L"SOFTWARE\\CassivoTests";

// Gives each test a registry key of its own, reached in two ways: through the seam in key, and by
// direct Windows calls on path that check what the seam really stored.
class RealRegistry : public ::testing::Test {
protected:
    RealRegistry() {
        // The process id keeps test programs running side by side apart, and the tick count
        // separates runs that get the same id again, giving a last part such as 4120-81234567.
        path = std::wstring(kTestRoot) + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount64());
        // This only makes the object. The key appears in the registry when Open is called, which
        // the first test checks.
        key = CurrentUserRegistryKey(path);
    }
    ~RealRegistry() override {
        // The seam goes first, because Windows finishes deleting a key only when the last handle
        // to it is closed.
        key.reset();
        // Given a subkey name, RegDeleteTreeW removes that key with everything below it.
        // RegDeleteKeyW refuses a key that still has subkeys, so the shared parent stays while
        // another run has a key there.
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, kTestRoot); // only when no other test run uses it
    }

    // The value as the registry itself reports it, read past the seam.
    bool RawValue(const std::wstring& name, DWORD& type, std::vector<std::uint8_t>& data) {
        // The first call passes no buffer and only learns the type and size; the second fetches
        // the data. RRF_NOEXPAND keeps a text such as %TEMP% as it was stored.
        DWORD size = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                         nullptr, &size) != ERROR_SUCCESS)
            return false;
        data.resize(size);
        return RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                            data.data(), &size) == ERROR_SUCCESS;
    }

    // RegOpenKeyExW never creates a key, so asking does not change the answer.
    bool KeyExists() {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return false;
        RegCloseKey(opened);
        return true;
    }

    std::wstring path;
    std::unique_ptr<RegistryKey> key;
};

TEST_F(RealRegistry, ValuesKeepTheirTypesAndBytes) {
    RegistryValue value;
    // Query does not open the key by itself, and the failed call leaves no key behind in the
    // registry.
    EXPECT_FALSE(key->Query(L"x", 16, value)) << "a key that is not open";
    EXPECT_FALSE(KeyExists());
    // Open creates the key when it is missing, as the two KeyExists checks around it show.
    ASSERT_TRUE(key->Open());
    EXPECT_TRUE(KeyExists());

    // The text "ab" in UTF-16 without its closing zero: four bytes where a complete string has
    // six.
    std::vector<std::uint8_t> unterminated = {'a', 0, 'b', 0};
    std::vector<std::uint8_t> odd = {1, 2, 3};
    ASSERT_TRUE(key->SetDword(L"number", 0xA1B2C3D4));
    ASSERT_TRUE(key->SetString(L"text", L"\u00e9t\u00e9"));
    ASSERT_TRUE(key->SetString(L"empty", L""));
    ASSERT_TRUE(key->SetBinary(L"odd", odd));
    // Set stores the given type and bytes without checking that they fit together, which lets the
    // tests plant malformed values.
    ASSERT_TRUE(key->Set(L"unterminated", kRegSz, unterminated));
    ASSERT_TRUE(key->Set(L"expand", kRegExpandSz, RegistryStringBytes(L"%TEMP%")));
    ASSERT_TRUE(key->Set(L"dword as string", kRegSz, RegistryDwordBytes(5)));

    struct Case {
        const wchar_t* name;
        DWORD type;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {L"number", REG_DWORD, {0xD4, 0xC3, 0xB2, 0xA1}},
        {L"text", REG_SZ, {0xE9, 0, 't', 0, 0xE9, 0, 0, 0}},
        {L"empty", REG_SZ, {0, 0}},
        {L"odd", REG_BINARY, odd},
        {L"unterminated", REG_SZ, unterminated},
        {L"expand", REG_EXPAND_SZ, RegistryStringBytes(L"%TEMP%")},
        {L"dword as string", REG_SZ, {5, 0, 0, 0}},
    };
    // Each value is read twice, directly and through the seam, so that a mistake made alike in
    // writing and reading cannot cancel itself out.
    for (const Case& c : cases) {
        DWORD type = 0;
        std::vector<std::uint8_t> raw;
        ASSERT_TRUE(RawValue(c.name, type, raw)) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        // RegGetValueW may add a missing terminator to the strings it reads; the seam must not.
        if (c.type == REG_DWORD || c.type == REG_BINARY) {
            EXPECT_EQ(raw, c.data) << c.name;
        }
        // 64 is the most bytes the caller accepts; the longest value here, %TEMP% with its
        // terminator, takes 14.
        ASSERT_TRUE(key->Query(c.name, 64, value)) << c.name;
        EXPECT_EQ(value.type, c.type) << c.name;
        EXPECT_EQ(value.data, c.data) << c.name;
    }

    // Three letters and the terminator take 8 bytes, so a limit of 7 is one short. The query fails
    // rather than returning a cut text.
    EXPECT_FALSE(key->Query(L"text", 7, value)) << "data larger than the buffer";
    EXPECT_FALSE(key->Query(L"missing", 64, value));
    EXPECT_TRUE(key->Delete(L"odd"));
    EXPECT_FALSE(key->Query(L"odd", 64, value));
    // Deleting a value that is no longer there reports failure.
    EXPECT_FALSE(key->Delete(L"odd"));
    key->Close();
    EXPECT_FALSE(key->SetDword(L"number", 1)) << "a closed key";
}

TEST_F(RealRegistry, SettingsSurviveSaveAndLoad) {
    auto action = [](const std::wstring& name, ReaderState state, int amount) {
        return testing::StoredAction(name, state, amount, L"Ready \u00e9", testing::kAccepted);
    };
    Settings settings;
    settings.debugLevel = 6;
    settings.autoConnect = true;
    settings.minComPort = 4;
    settings.maxComPort = 9;
    settings.alwaysIdle = false;
    settings.connectionMode = ConnectionMode::IPad;
    settings.settingsPassword = L"00ff";
    // Fifty actions fill every slot of the mode, and each has its own name and amount, so a lost
    // or swapped slot shows in the comparison.
    for (int i = 0; i < 50; ++i)
        settings.fotivoActions.push_back(action(L"f" + std::to_wstring(i), ReaderState::IDLE, i));
    settings.iPadActions = {action(L"i1", ReaderState::CREDIT, 300), action(L"i2", ReaderState::RESULT, 0)};
    settings.kioskActions = {action(L"k1", ReaderState::VEND, 0), action(L"k2", ReaderState::INIT, 0),
                             action(L"k3", ReaderState::OFF, 0)};
    // Nothing in this test calls Open: SaveSettings opens and creates the key itself.
    SaveSettings(*key, settings);

    DWORD type = 0;
    std::vector<std::uint8_t> raw;
    // A bool is stored as a four-byte DWORD, low byte first, so true becomes 1, 0, 0, 0.
    ASSERT_TRUE(RawValue(L"autoConnect", type, raw));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(raw, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    ASSERT_TRUE(RawValue(L"Fotivo_action50", type, raw));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    Settings loaded;
    LoadSettings(*key, loaded);
    EXPECT_EQ(loaded, settings);

    // Shorter lists must delete the slots they no longer fill; otherwise the next load would bring
    // the removed actions back.
    settings.kioskActions.resize(1);
    settings.fotivoActions.clear();
    SaveSettings(*key, settings);
    EXPECT_FALSE(RawValue(L"Kiosk_action02", type, raw));
    EXPECT_FALSE(RawValue(L"Fotivo_action01", type, raw));
    Settings reloaded;
    LoadSettings(*key, reloaded);
    EXPECT_EQ(reloaded, settings);
}

TEST_F(RealRegistry, PasswordKeyIsProtectedForTheUser) {
    // The key starts out empty, so this first call also creates the installation key that the
    // later calls read.
    std::wstring stored = EncipherPassword(L"Geheim \u00df", *key);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(DecipherPassword(stored, *key), L"Geheim \u00df");
    const std::wstring again = EncipherPassword(L"Geheim \u00df", *key);
    EXPECT_NE(again, stored) << "a nonce of its own from the system's random source";
    EXPECT_EQ(DecipherPassword(again, *key), L"Geheim \u00df");

    DWORD type = 0;
    std::vector<std::uint8_t> blob;
    ASSERT_TRUE(RawValue(kInstallationKeyValue, type, blob));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // Undoing the protection gives the bare key, which is then searched for inside the stored
    // blob.
    Bytes material;
    ASSERT_TRUE(UnprotectKeyMaterial(blob, material));
    ASSERT_EQ(material.size(), sizeof(AesKey)) << "the key alone, no nonce of the earlier form";
    // The stored form does not hold the key in the clear.
    EXPECT_EQ(std::search(blob.begin(), blob.end(), material.begin(), material.end()), blob.end());
}

} // namespace
} // namespace cassivo
