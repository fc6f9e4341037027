// The settings password: its enciphered form, the check before the settings open, and storing a
// new one. The password is enciphered with AES-256-GCM under the installation's key (kept in the
// settings key, see installation_key.h) and a nonce of its own, drawn from the system's random
// source each time; its stored form is the lower-case hexadecimal text of the 12-byte nonce, the
// cipher text and the 16-byte tag. So the same password gives another text each time it is stored.
#pragma once

#include "settings/outcome.h"
#include "settings/registry_key.h"
#include "settings/settings.h"

#include <functional>
#include <optional>
#include <string>

namespace cassivo {

inline constexpr wchar_t kIncorrectPasswordMessage[] = L"Incorrect password";
inline constexpr wchar_t kUnreadablePasswordMessage[] =
    L"The settings password was set on another PC or is damaged, so it cannot be checked here. "
    L"The settings stay locked until an administrator resets the password (see Help, "
    L"\"The settings password\").";

// The stored form of password (UTF-8 inside), under the installation's key: one is created the
// first time, and one of the earlier kind is replaced by a new one (see installation_key.h).
// Empty when no key can be read or created.
std::wstring EncipherPassword(const std::wstring& password, RegistryKey& settingsKey);

// The password of a stored form (hexadecimal digits of either case); nothing when the text is
// not hexadecimal, is too short, does not authenticate, or there is no key that can be read: a
// value set on another PC, damaged, or edited by hand. A password stored by an earlier version
// (cipher text and tag only, under the one nonce of the earlier kind of key) is read as long as
// the installation has that key; it is stored in the form above, under a new key, the next time
// the settings are accepted.
std::optional<std::wstring> DecipherPassword(const std::wstring& stored, RegistryKey& settingsKey);

// Asks the operator for the password into entered; false when the prompt is cancelled.
using PasswordPrompt = std::function<bool(std::wstring& entered)>;

// Whether the settings may open: at once when no password is set (no prompt); otherwise only when
// the entry equals the deciphered password exactly, which is then handed back in current for the
// settings dialog's field. A stored password that cannot be deciphered or read at all
// (settingsPasswordUnreadable) keeps the settings locked
// without a prompt, since no entry could be checked, and fails with kUnreadablePasswordMessage. A
// wrong entry fails with kIncorrectPasswordMessage; both are shown with the error icon. A
// cancelled prompt fails silently.
Outcome CheckSettingsPassword(const Settings& settings, RegistryKey& settingsKey,
                              const PasswordPrompt& prompt, std::wstring& current);

// Stores the password field of the accepted settings dialog into settingsPassword: empty removes
// the password (and a key of the earlier kind with it), any other text is enciphered anew. False
// when it cannot be enciphered; the old settingsPassword then stays, so a failure never leaves the
// settings unprotected.
bool StoreSettingsPassword(const std::wstring& password, RegistryKey& settingsKey,
                           std::wstring& settingsPassword);

} // namespace cassivo
