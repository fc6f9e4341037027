// The installation's key for the settings password: generated from the system's random source the
// first time a password is stored, and kept, protected for the current user, as the binary value
// "settingsPasswordKey" of the settings key. Never written to any log.
#pragma once

#include "settings/aes_gcm.h"
#include "settings/registry_key.h"

namespace cassivo {

inline constexpr wchar_t kInstallationKeyValue[] = L"settingsPasswordKey";

// The stored material is the key followed by one nonce. Passwords stored by earlier versions of
// the program were all enciphered with that one nonce; it serves only to read such a password
// until the next one is stored, which gets a nonce of its own.
struct InstallationKey {
    AesKey key{};
    GcmNonce earlierNonce{};
};

// The stored key of the open settings key; false when none is stored or it cannot be read.
bool ReadInstallationKey(RegistryKey& key, InstallationKey& installationKey);

// The stored key, or a new one that is generated and stored when none can be read; false when
// the new key cannot be generated or stored.
bool ReadOrCreateInstallationKey(RegistryKey& key, InstallationKey& installationKey);

} // namespace cassivo
