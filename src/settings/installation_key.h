// The installation's key for the settings password: generated from the system's random source the
// first time a password is stored, and kept, protected for the current user, as the binary value
// "settingsPasswordKey" of the settings key. Never written to any log.
#pragma once

#include "settings/aes_gcm.h"
#include "settings/registry_key.h"

#include <optional>

namespace cassivo {

inline constexpr wchar_t kInstallationKeyValue[] = L"settingsPasswordKey";

// The stored material is the key alone. Earlier versions stored the key followed by one nonce,
// under which they enciphered every password; such a key reads with that nonce, which serves
// only to read a password of the earlier form. Storing a password replaces a key of that kind
// with a new one, so the earlier form is no longer read once nothing stored uses it.
struct InstallationKey {
    AesKey key{};
    // Only for a key stored by an earlier version.
    std::optional<GcmNonce> earlierNonce;
};

// The stored key of the open settings key; false when none is stored or it cannot be read.
bool ReadInstallationKey(RegistryKey& key, InstallationKey& installationKey);

// The stored key when it can be read and is not of the earlier kind; otherwise a new one, which
// is generated and stored in its place. False when the new key cannot be generated or stored.
bool ReadOrCreateInstallationKey(RegistryKey& key, InstallationKey& installationKey);

} // namespace cassivo
