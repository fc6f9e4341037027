// The settings password: its enciphered form, the check before the settings open, and storing a
// new one. The password is enciphered with AES-256-GCM under the installation's key (kept in the
// settings key, see installation_key.h) and a nonce of its own, drawn from the system's random
// source each time; its stored form is the lower-case hexadecimal text of the 12-byte nonce, the
// cipher text and the 16-byte tag. So the same password gives another text each time it is stored.
#pragma once

#include "settings/outcome.h"
#include "settings/registry_key.h"

#include <functional>
#include <string>

namespace cassivo {

inline constexpr wchar_t kIncorrectPasswordMessage[] = L"Incorrect password";

// The stored form of password (UTF-8 inside), creating the installation's key the first time;
// empty when the key cannot be read or created.
std::wstring EncipherPassword(const std::wstring& password, RegistryKey& settingsKey);

// The password of a stored form (hexadecimal digits of either case); empty when the text is not
// hexadecimal, is too short, does not authenticate, or there is no key. A password stored by an
// earlier version (cipher text and tag only, under the installation's one nonce) is read too; it
// is stored in the form above the next time the settings are accepted.
std::wstring DecipherPassword(const std::wstring& stored, RegistryKey& settingsKey);

// Asks the operator for the password into entered; false when the prompt is cancelled.
using PasswordPrompt = std::function<bool(std::wstring& entered)>;

// Whether the settings may open: at once when no password is set (no prompt); otherwise only when
// the entry equals the deciphered password exactly. A wrong entry fails with
// kIncorrectPasswordMessage, to be shown with the error icon; a cancelled prompt fails silently.
Outcome CheckSettingsPassword(const std::wstring& settingsPassword, RegistryKey& settingsKey,
                              const PasswordPrompt& prompt);

// Stores the password field of the accepted settings dialog into settingsPassword: empty removes
// the password, any other text is enciphered anew. False when it cannot be enciphered; the old
// settingsPassword then stays, so a failure never leaves the settings unprotected.
bool StoreSettingsPassword(const std::wstring& password, RegistryKey& settingsKey,
                           std::wstring& settingsPassword);

} // namespace cassivo
