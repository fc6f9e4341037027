/*
 * Tests the settings password from the cipher up to the check made before the settings open. A
 * password is sealed with AES-256-GCM under a key kept in protected form in the registry, and
 * stored as hexadecimal digits of nonce, cipher text and tag. EncipherPassword creates the key
 * when there is none it can read; DecipherPassword only reads it and returns nothing on any
 * failure. StoreSettingsPassword replaces the caller's text only when it succeeds, and
 * CheckSettingsPassword compares the user's entry with the deciphered password. A stored value
 * that cannot be deciphered keeps the settings locked and survives a save.
 */
#include "platform/text.h"
#include "settings/aes_gcm.h"
#include "settings/installation_key.h"
#include "settings/key_material.h"
#include "settings/memory_registry_key.h"
#include "settings/registry_settings.h"
#include "settings/settings_password.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

namespace cassivo {
namespace {

// Takes two digits at a time, so "0f10" gives 15 and 16; a single digit at the end is ignored.
Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Writes the high half of each byte first, in lower case: 0xA7 becomes "a7".
std::wstring HexText(const Bytes& bytes) {
    std::wstring text;
    for (std::uint8_t b : bytes) {
        text += L"0123456789abcdef"[b >> 4];
        text += L"0123456789abcdef"[b & 0x0F];
    }
    return text;
}

// The text must hold at least 2 * N digits, because copy_n reads N bytes without looking at how
// many there are.
template <std::size_t N> std::array<std::uint8_t, N> Array(const std::string& hex) {
    Bytes bytes = FromHex(hex);
    std::array<std::uint8_t, N> out{};
    std::copy_n(bytes.begin(), N, out.begin());
    return out;
}

// The AES-256 cases without additional data of the published GCM test vectors
// (McGrew and Viega, test cases 13, 14 and 15): cipher text followed by the tag.
TEST(Aes256Gcm, PublishedTestVectors) {
    struct Case {
        // Hexadecimal digits: 64 for the 32-byte key and 24 for the 12-byte nonce. The sealed text
        // is 32 digits longer than the plain one, for the 16-byte tag.
        std::string key, iv, plain, sealed;
    } cases[] = {
        {std::string(64, '0'), std::string(24, '0'), "", "530f8afbc74536b9a963b4f1c4cb738b"},
        {std::string(64, '0'), std::string(24, '0'), std::string(32, '0'),
         "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"},
        {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
         "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
         "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad"
         "b094dac5d93471bdec1a502270e3cc6c"},
    };
    for (const Case& c : cases) {
        const AesKey key = Array<32>(c.key);
        const GcmNonce nonce = Array<12>(c.iv);
        Bytes sealed;
        ASSERT_TRUE(SealAes256Gcm(key, nonce, FromHex(c.plain), sealed)) << c.sealed;
        EXPECT_EQ(sealed, FromHex(c.sealed));
        Bytes plain;
        // Opening starts from the published bytes, not from the result above, so each direction is
        // proved by itself.
        ASSERT_TRUE(OpenAes256Gcm(key, nonce, FromHex(c.sealed), plain)) << c.sealed;
        EXPECT_EQ(plain, FromHex(c.plain));

        // The first byte belongs to the cipher text and the last to the tag. In the case without
        // plain text both lie in the tag, which is then all there is.
        for (std::size_t flipped : {std::size_t{0}, sealed.size() - 1}) {
            Bytes tampered = sealed;
            tampered[flipped] ^= 0x01;
            // Starts with one byte in it, so that finding it empty shows that a failed opening
            // clears the output.
            Bytes none = {1};
            EXPECT_FALSE(OpenAes256Gcm(key, nonce, tampered, none)) << c.sealed << " byte " << flipped;
            EXPECT_TRUE(none.empty());
        }
    }
    Bytes plain;
    // One byte shorter than a tag, so there is nothing that could be checked.
    EXPECT_FALSE(OpenAes256Gcm(AesKey{}, GcmNonce{}, Bytes(15), plain));
}

// The place in the digit string is the value, so 'c' gives 12. Only lower-case digits may be
// passed; any other character is not found.
int HexValue(wchar_t digit) {
    return static_cast<int>(std::wstring_view(L"0123456789abcdef").find(digit));
}

// True for an empty text as well.
bool IsLowerHex(const std::wstring& text) {
    return text.find_first_not_of(L"0123456789abcdef") == std::wstring::npos;
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

TEST(SettingsPassword, RoundTripsWithTheInstallationsKey) {
    // Starts without a key; the first encipherment creates it, and the later passwords share it.
    MemoryRegistryKey installation;
    for (const std::wstring& password :
         {std::wstring(L"secret"), std::wstring(L"P\u00e4ssw\u00f6rd \u20ac \U0001F4F7"),
          std::wstring(300, L'x')}) {
        std::wstring stored = EncipherPassword(password, installation);
        std::wstring again = EncipherPassword(password, installation);
        EXPECT_TRUE(IsLowerHex(stored)) << stored;
        EXPECT_NE(again, stored) << "every encipherment has a nonce of its own";
        // The first 24 digits are the 12-byte nonce. GCM must not use a nonce twice under one key,
        // so even the same password gets a new one.
        EXPECT_NE(again.substr(0, 2 * kGcmNonceSize), stored.substr(0, 2 * kGcmNonceSize));
        EXPECT_EQ(DecipherPassword(stored, installation), password);
        EXPECT_EQ(DecipherPassword(again, installation), password);
        // The digits are read in either case, although they are written in lower case.
        EXPECT_EQ(DecipherPassword(Upper(stored), installation), password);
        EXPECT_FALSE(installation.IsOpen());
    }
    // "abc" takes 12 + 3 + 16 = 31 bytes, hence 62 digits.
    EXPECT_EQ(EncipherPassword(L"abc", installation).size(), 2 * (kGcmNonceSize + 3 + kGcmTagSize));
}

// An installation as an earlier version left it: the key followed by the one nonce under which
// every password was enciphered.
struct EarlierInstallation {
    AesKey key = Array<32>("000819304d06603ce44daf5fc05ed62e689b1ee62bc7f7831c7e8cec6557a7c0");
    GcmNonce nonce = Array<12>("a0a1a2a3a4a5a6a7a8a9aaab");
    MemoryRegistryKey registry;

    EarlierInstallation() {
        // Key and nonce together make 44 bytes, 12 more than a key alone. That extra length marks
        // the earlier form.
        Bytes material(key.begin(), key.end());
        material.insert(material.end(), nonce.begin(), nonce.end());
        Bytes protectedForm;
        // Protected in the same way as a current key, so that only the length of the material
        // inside differs.
        EXPECT_TRUE(ProtectKeyMaterial(material, protectedForm));
        registry.values[kInstallationKeyValue] = RegistryValue{kRegBinary, protectedForm};
    }
    // A password in the earlier form: cipher text and tag only, under the one nonce.
    std::wstring EarlierForm(const std::wstring& password) const {
        // No nonce is stored with the text, so "Booth1" gives 6 + 16 = 22 bytes or 44 digits, and
        // reading it depends on the nonce kept beside the key.
        const std::string utf8 = WideToUtf8(password);
        Bytes sealed;
        EXPECT_TRUE(SealAes256Gcm(key, nonce, Bytes(utf8.begin(), utf8.end()), sealed));
        return HexText(sealed);
    }
};

TEST(SettingsPassword, APasswordOfAnEarlierVersionIsStoredAnewUnderANewKey) {
    // In the earlier form the first password takes 22 bytes, less than the 28 that nonce and tag
    // alone need now. The second takes 28 + 16 = 44 bytes, long enough to pass for the current
    // form, so length alone cannot tell the two apart.
    for (const std::wstring& password :
         {std::wstring(L"Booth1"), std::wstring(L"a password of 28 bytes......")}) {
        EarlierInstallation installation;
        const RegistryValue earlierKey = installation.registry.values.at(kInstallationKeyValue);
        const std::wstring earlier = installation.EarlierForm(password);
        // While the key still carries its nonce, the earlier form can be read.
        EXPECT_EQ(DecipherPassword(earlier, installation.registry), password);

        std::wstring settingsPassword = earlier;
        ASSERT_TRUE(StoreSettingsPassword(password, installation.registry, settingsPassword));
        const RegistryValue newKey = installation.registry.values.at(kInstallationKeyValue);
        EXPECT_NE(newKey, earlierKey) << "a key that may have been copied along is not kept";
        // For "Booth1" this is 2 * (12 + 6 + 16) = 68 digits instead of 44.
        EXPECT_EQ(settingsPassword.size(), 2 * (kGcmNonceSize + WideToUtf8(password).size() + kGcmTagSize));
        EXPECT_EQ(DecipherPassword(settingsPassword, installation.registry), password);

        // The earlier form is no longer read: neither the old value nor one sealed the earlier way
        // under the new key.
        EXPECT_EQ(DecipherPassword(earlier, installation.registry), std::nullopt);
        Bytes material;
        ASSERT_TRUE(UnprotectKeyMaterial(newKey.data, material));
        ASSERT_EQ(material.size(), sizeof(AesKey)) << "the new key carries no nonce of the earlier form";
        // Puts the new key beside the old nonce, so that EarlierForm below seals under a key that
        // the registry really holds. Its refusal is then due to the form and not to a different
        // key.
        std::copy(material.begin(), material.end(), installation.key.begin());
        EXPECT_EQ(DecipherPassword(installation.EarlierForm(password), installation.registry), std::nullopt);
        std::wstring entry;
        Settings settings;
        settings.settingsPassword = earlier;
        // Even the right password is refused here, with the message for an unreadable value and
        // not the one for an incorrect entry.
        EXPECT_EQ(CheckSettingsPassword(
                      settings, installation.registry,
                      [&](std::wstring& entered) {
                          entered = password;
                          return true;
                      },
                      entry)
                      .message,
                  kUnreadablePasswordMessage);
    }

    // A key of the earlier kind is replaced whenever a password is stored, even when the stored
    // password already has a nonce of its own, and goes when the password is removed.
    EarlierInstallation installation;
    const RegistryValue earlierKey = installation.registry.values.at(kInstallationKeyValue);
    std::wstring settingsPassword;
    // The text passed in is empty, so the replacement depends on the kind of key and not on what
    // was stored before.
    ASSERT_TRUE(StoreSettingsPassword(L"second", installation.registry, settingsPassword));
    EXPECT_NE(installation.registry.values.at(kInstallationKeyValue), earlierKey);
    EXPECT_EQ(DecipherPassword(settingsPassword, installation.registry), L"second");
    EarlierInstallation removed;
    ASSERT_TRUE(StoreSettingsPassword(L"", removed.registry, settingsPassword));
    EXPECT_EQ(settingsPassword, L"");
    // Removing the password deletes the key value as well, so a copy of the old password text can
    // no longer be deciphered.
    EXPECT_TRUE(removed.registry.values.empty());
    EXPECT_EQ(DecipherPassword(removed.EarlierForm(L"Booth1"), removed.registry), std::nullopt);
}

TEST(SettingsPassword, FreshInstallationCreatesItsKeyOnce) {
    MemoryRegistryKey installation;
    // 34 digits are 17 bytes, and there is no key either; the call must fail without writing
    // anything.
    EXPECT_EQ(DecipherPassword(L"00112233445566778899aabbccddeeff00", installation), std::nullopt);
    EXPECT_TRUE(installation.values.empty()) << "deciphering never creates a key";

    std::wstring stored = EncipherPassword(L"secret", installation);
    // The key is the only value written. The enciphered text is just returned, and storing it is
    // up to the caller.
    ASSERT_EQ(installation.values.size(), 1u);
    RegistryValue keyValue = installation.values.at(kInstallationKeyValue);
    EXPECT_EQ(keyValue.type, kRegBinary);
    EncipherPassword(L"other", installation);
    // The second password uses the existing key. A new one here would make texts enciphered
    // earlier unreadable.
    EXPECT_EQ(installation.values.at(kInstallationKeyValue), keyValue);

    // Another installation has a key of its own and cannot read this one's passwords.
    MemoryRegistryKey other;
    EXPECT_NE(EncipherPassword(L"secret", other), stored);
    EXPECT_EQ(DecipherPassword(stored, other), std::nullopt);
}

TEST(SettingsPassword, UnreadableTextsDecipherToNothing) {
    MemoryRegistryKey installation;
    std::wstring stored = EncipherPassword(L"secret", installation);
    // Every bit of the nonce, the cipher text and the tag counts.
    for (std::size_t digit = 0; digit < stored.size(); ++digit)
        for (int bit : {1, 2, 4, 8}) {
            std::wstring flipped = stored;
            // Changes one bit of one digit: 'a' is 10, and with bit 8 flipped it becomes '2'. For
            // "secret" that makes 68 digits times 4 bits, 272 texts.
            flipped[digit] = L"0123456789abcdef"[HexValue(stored[digit]) ^ bit];
            EXPECT_EQ(DecipherPassword(flipped, installation), std::nullopt) << flipped;
        }
    // Nonce and tag without any cipher text take 28 bytes or 56 digits, the length of an
    // enciphered empty password.
    const std::size_t shortest = 2 * (kGcmNonceSize + kGcmTagSize);
    // In turn: a byte missing, a byte too many, an odd digit, letters that are no digits, and one
    // byte under the shortest length. The text cut to the shortest length could pass for an empty
    // password, but its last 16 bytes are not a valid tag for one.
    for (const std::wstring& text :
         {stored.substr(0, stored.size() - 2), stored + L"00", stored + L"0", L"zz" + stored.substr(2),
          stored.substr(0, shortest - 2), stored.substr(0, shortest), std::wstring(L"xyz"), std::wstring()})
        EXPECT_EQ(DecipherPassword(text, installation), std::nullopt) << text;

    // The empty password is a password, not a failure.
    EXPECT_EQ(DecipherPassword(EncipherPassword(L"", installation), installation), L"");

    // Key material that cannot be read counts as no key; storing a password then makes a new one.
    installation.values[kInstallationKeyValue].data.resize(10);
    EXPECT_EQ(DecipherPassword(stored, installation), std::nullopt);
    // The new key makes a password readable again, but only one enciphered from now on; the old
    // text stays lost.
    std::wstring renewed = EncipherPassword(L"secret", installation);
    EXPECT_EQ(DecipherPassword(renewed, installation), L"secret");
}

TEST(SettingsPassword, CheckBeforeTheSettingsOpen) {
    MemoryRegistryKey installation;
    const std::wstring stored = EncipherPassword(L"Booth1", installation);
    // The entry must match exactly, including letter case and length. With no stored password the
    // settings open without a prompt.
    struct Case {
        const char* label;
        std::wstring settingsPassword;
        bool answers; // false: the prompt is cancelled
        std::wstring entry;
        bool prompted, opens;
        std::wstring message;
    } cases[] = {
        {"no password", L"", true, L"", false, true, L""},
        {"correct", stored, true, L"Booth1", true, true, L""},
        {"letter case differs", stored, true, L"booth1", true, false, L"Incorrect password"},
        {"prefix only", stored, true, L"Booth", true, false, L"Incorrect password"},
        {"empty entry", stored, true, L"", true, false, L"Incorrect password"},
        {"cancelled", stored, false, L"Booth1", true, false, L""},
    };
    for (const Case& c : cases) {
        bool prompted = false;
        Settings settings;
        settings.settingsPassword = c.settingsPassword;
        // Text left from before shows that the check always sets this variable, also when it
        // fails.
        std::wstring current = L"left over";
        Outcome outcome = CheckSettingsPassword(
            settings, installation,
            [&](std::wstring& entered) {
                prompted = true;
                // The prompt must start empty and not show what the caller's variable held.
                EXPECT_TRUE(entered.empty());
                // The cancelled case fills in the correct password and still returns false, so it
                // is the return value that counts and not the text.
                entered = c.entry;
                return c.answers;
            },
            current);
        EXPECT_EQ(prompted, c.prompted) << c.label;
        EXPECT_EQ(outcome.succeeded, c.opens) << c.label;
        // Cancelling fails without a message, since the user needs no explanation for it.
        EXPECT_EQ(outcome.message, c.message) << c.label;
        EXPECT_EQ(current, c.opens ? c.entry : L"") << c.label << ": the settings dialog's copy";
    }
}

// The settings of a booth PC whose stored password cannot be deciphered here: loaded, refused to
// every entry, and saved again on closing.
TEST(SettingsPassword, AStoredPasswordThatCannotBeDecipheredLocksTheSettings) {
    // Two installations with keys of their own: one supplies a foreign password, the other this
    // PC's password and key.
    MemoryRegistryKey otherPc;
    const std::wstring fromOtherPc = EncipherPassword(L"Booth1", otherPc);
    MemoryRegistryKey thisPcsKey;
    const std::wstring ownStored = EncipherPassword(L"Mine", thisPcsKey);
    const RegistryValue ownKey = thisPcsKey.values.at(kInstallationKeyValue);
    RegistryValue damagedKey = ownKey;
    // Ten bytes of the protected form remain, too few to recover the key from.
    damagedKey.data.resize(10);
    auto text = [](const std::wstring& stored) { return RegistryValue{kRegSz, RegistryStringBytes(stored)}; };
    Bytes unterminated = RegistryStringBytes(ownStored);
    // Drops the closing zero, which makes the registry string malformed although all its digits
    // are there.
    unterminated.resize(unterminated.size() - 2);
    // Either the text, the key or the registry type is at fault, and the result must be the same
    // each time. In the changed digit case the first digit becomes f, or e if it was f already, so
    // it differs in every run.
    struct Case {
        const char* label;
        RegistryValue stored;
        const RegistryValue* key; // nullptr: this PC has none
    } cases[] = {
        {"garbage", text(L"0badc0de"), &ownKey},
        {"not hexadecimal", text(L"Booth1"), &ownKey},
        {"enciphered on another PC", text(fromOtherPc), &ownKey},
        {"copied without its key", text(fromOtherPc), nullptr},
        {"own value, key missing", text(ownStored), nullptr},
        {"own value, key damaged", text(ownStored), &damagedKey},
        {"cut short", text(ownStored.substr(0, ownStored.size() - 2)), &ownKey},
        {"cut to nonce and tag", text(ownStored.substr(0, 2 * (kGcmNonceSize + kGcmTagSize))), &ownKey},
        {"a digit changed", text((ownStored[0] == L'f' ? L"e" : L"f") + ownStored.substr(1)), &ownKey},
        {"own value as binary", RegistryValue{kRegBinary, RegistryStringBytes(ownStored)}, &ownKey},
        {"own value unterminated", RegistryValue{kRegSz, unterminated}, &ownKey},
    };
    for (const Case& c : cases) {
        // The entries include both real passwords and the stored garbage itself, so typing in what
        // the registry shows does not open the settings either.
        for (const std::wstring& entry :
             {std::wstring(), std::wstring(L"Booth1"), std::wstring(L"Mine"), std::wstring(L"0badc0de")}) {
            SCOPED_TRACE(std::string(c.label) + ", entry " + WideToUtf8(entry));
            MemoryRegistryKey registry;
            if (c.key)
                registry.values[kInstallationKeyValue] = *c.key;
            registry.values[L"settingsPassword"] = c.stored;
            // A copy from before loading, to compare with after the save.
            const auto before = registry.values;

            Settings settings;
            // The last two cases leave settingsPassword empty, which would otherwise mean that no
            // password is set. LoadSettings marks them as unreadable, and the check has to heed
            // that mark.
            LoadSettings(registry, settings);
            std::wstring current = L"left over";
            Outcome outcome = CheckSettingsPassword(
                settings, registry,
                [&](std::wstring& entered) {
                    entered = entry;
                    return true;
                },
                current);
            EXPECT_FALSE(outcome.succeeded);
            EXPECT_EQ(outcome.message, kUnreadablePasswordMessage);
            EXPECT_EQ(current, L"");
            // Saving must not replace the locked value with an empty text, or closing the program
            // once would remove the protection.
            SaveSettings(registry, settings);
            EXPECT_EQ(registry.values.at(L"settingsPassword"), before.at(L"settingsPassword"));
            // A PC without a key still has none afterwards: neither the check nor the save creates
            // one.
            EXPECT_EQ(registry.values.count(kInstallationKeyValue), before.count(kInstallationKeyValue));
            if (c.key) {
                EXPECT_EQ(registry.values.at(kInstallationKeyValue), *c.key);
            }
        }
    }
    // The own value with its key still decides by the entry.
    Settings own;
    // The counterpart to the cases above: with text and key both intact, the same check lets the
    // right entry through.
    own.settingsPassword = ownStored;
    std::wstring current;
    EXPECT_TRUE(CheckSettingsPassword(
                    own, thisPcsKey,
                    [](std::wstring& entered) {
                        entered = L"Mine";
                        return true;
                    },
                    current)
                    .succeeded);
}

TEST(SettingsPassword, StoringSetsRemovesOrKeepsThePassword) {
    MemoryRegistryKey installation;
    std::wstring settingsPassword;
    ASSERT_TRUE(StoreSettingsPassword(L"first", installation, settingsPassword));
    EXPECT_EQ(DecipherPassword(settingsPassword, installation), L"first");
    const std::wstring earlier = settingsPassword;
    // Storing the same password again is not skipped; the text is enciphered afresh.
    ASSERT_TRUE(StoreSettingsPassword(L"first", installation, settingsPassword));
    EXPECT_NE(settingsPassword, earlier) << "stored anew, under a nonce of its own";
    EXPECT_EQ(DecipherPassword(settingsPassword, installation), L"first");
    const std::wstring first = settingsPassword;

    // A key that cannot be stored must not leave the settings unprotected.
    MemoryRegistryKey readOnly;
    readOnly.writesFail = true;
    // An empty result means failure. It cannot be mistaken for an enciphered empty password, which
    // has 56 digits.
    EXPECT_EQ(EncipherPassword(L"second", readOnly), L"");
    EXPECT_FALSE(StoreSettingsPassword(L"second", readOnly, settingsPassword));
    // On failure the caller's text still holds the previous password, so saving the settings
    // afterwards keeps them locked.
    EXPECT_EQ(settingsPassword, first);
    MemoryRegistryKey unopenable;
    unopenable.openFails = true;
    EXPECT_FALSE(StoreSettingsPassword(L"second", unopenable, settingsPassword));
    EXPECT_EQ(settingsPassword, first);

    // Removing a password needs no new key, so it succeeds even where writing fails.
    ASSERT_TRUE(StoreSettingsPassword(L"", readOnly, settingsPassword));
    EXPECT_EQ(settingsPassword, L"");
}

} // namespace
} // namespace cassivo
