#include "settings/settings_password.h"

#include "platform/text.h"
#include "settings/aes_gcm.h"
#include "settings/installation_key.h"
#include "settings/key_material.h"

#include <algorithm>

namespace cassivo {

namespace {

std::wstring ToHex(const Bytes& bytes) {
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

bool FromHex(const std::wstring& text, Bytes& bytes) {
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigit(text[i]);
        int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return true;
}

// Once no password is stored, nothing needs a key of the earlier kind: removing it stops the
// earlier form from being read. The next password gets a new key.
void DiscardEarlierInstallationKey(RegistryKey& settingsKey) {
    RegistryKeyScope open(settingsKey);
    InstallationKey key;
    if (open && ReadInstallationKey(settingsKey, key) && key.earlierNonce)
        settingsKey.Delete(kInstallationKeyValue);
}

} // namespace

std::wstring EncipherPassword(const std::wstring& password, RegistryKey& settingsKey) {
    InstallationKey key;
    {
        RegistryKeyScope open(settingsKey);
        if (!open || !ReadOrCreateInstallationKey(settingsKey, key))
            return {};
    }
    GcmNonce nonce;
    if (!SystemRandomBytes(nonce.data(), nonce.size()))
        return {};
    std::string utf8 = WideToUtf8(password);
    Bytes sealed;
    if (!SealAes256Gcm(key.key, nonce, Bytes(utf8.begin(), utf8.end()), sealed))
        return {};
    Bytes stored(nonce.begin(), nonce.end());
    stored.insert(stored.end(), sealed.begin(), sealed.end());
    return ToHex(stored);
}

std::optional<std::wstring> DecipherPassword(const std::wstring& stored, RegistryKey& settingsKey) {
    Bytes bytes;
    if (!FromHex(stored, bytes))
        return std::nullopt;
    InstallationKey key;
    {
        RegistryKeyScope open(settingsKey);
        if (!open || !ReadInstallationKey(settingsKey, key))
            return std::nullopt;
    }
    Bytes plain;
    bool opened = false;
    if (bytes.size() >= kGcmNonceSize + kGcmTagSize) {
        GcmNonce nonce;
        std::copy_n(bytes.begin(), nonce.size(), nonce.begin());
        opened = OpenAes256Gcm(key.key, nonce, Bytes(bytes.begin() + kGcmNonceSize, bytes.end()), plain);
    }
    // A password stored by an earlier version, under the one nonce of its key. Only a text
    // enciphered with the key authenticates, so neither form is taken for the other.
    if (!opened && key.earlierNonce)
        opened = OpenAes256Gcm(key.key, *key.earlierNonce, bytes, plain);
    if (!opened)
        return std::nullopt;
    return Utf8ToWide(std::string(plain.begin(), plain.end()));
}

Outcome CheckSettingsPassword(const Settings& settings, RegistryKey& settingsKey,
                              const PasswordPrompt& prompt, std::wstring& current) {
    current.clear();
    if (settings.settingsPasswordUnreadable)
        return {false, kUnreadablePasswordMessage};
    if (settings.settingsPassword.empty())
        return {true, {}};
    std::optional<std::wstring> password = DecipherPassword(settings.settingsPassword, settingsKey);
    if (!password)
        return {false, kUnreadablePasswordMessage};
    std::wstring entered;
    if (!prompt(entered))
        return {false, {}};
    if (entered != *password)
        return {false, kIncorrectPasswordMessage};
    current = *password;
    return {true, {}};
}

bool StoreSettingsPassword(const std::wstring& password, RegistryKey& settingsKey,
                           std::wstring& settingsPassword) {
    if (password.empty()) {
        DiscardEarlierInstallationKey(settingsKey);
        settingsPassword.clear();
        return true;
    }
    std::wstring stored = EncipherPassword(password, settingsKey);
    if (stored.empty())
        return false;
    settingsPassword = stored;
    return true;
}

} // namespace cassivo
