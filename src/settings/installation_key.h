// The installation's key and vector for the settings password: generated from the system's
// random source the first time a password is stored, and kept, protected for the current user,
// as the binary value "settingsPasswordKey" of the settings key. Never written to any log.
#pragma once

#include "settings/aes_gcm.h"
#include "settings/registry_key.h"

namespace cassivo {

inline constexpr wchar_t kInstallationKeyValue[] = L"settingsPasswordKey";

// The stored key of the open settings key; false when none is stored or it cannot be read.
bool ReadInstallationKey(RegistryKey& key, CipherKey& cipherKey);

// The stored key, or a new one that is generated and stored when none can be read; false when
// the new key cannot be generated or stored.
bool ReadOrCreateInstallationKey(RegistryKey& key, CipherKey& cipherKey);

} // namespace cassivo
