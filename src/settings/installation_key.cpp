#include "settings/installation_key.h"

#include "settings/key_material.h"

#include <algorithm>

namespace cassivo {

namespace {

constexpr std::size_t kMaterialSize = sizeof(AesKey) + kGcmNonceSize;
// Room for the protected form of the 44 bytes, with ample margin.
constexpr std::size_t kStoredCapacity = 4096;

} // namespace

bool ReadInstallationKey(RegistryKey& key, InstallationKey& installationKey) {
    RegistryValue stored;
    if (!key.Query(kInstallationKeyValue, kStoredCapacity, stored) || stored.type != kRegBinary)
        return false;
    Bytes material;
    bool valid = UnprotectKeyMaterial(stored.data, material) && material.size() == kMaterialSize;
    if (valid) {
        auto nonceStart = material.begin() + installationKey.key.size();
        std::copy(material.begin(), nonceStart, installationKey.key.begin());
        std::copy(nonceStart, material.end(), installationKey.earlierNonce.begin());
    }
    return valid;
}

bool ReadOrCreateInstallationKey(RegistryKey& key, InstallationKey& installationKey) {
    if (ReadInstallationKey(key, installationKey))
        return true;
    Bytes material(kMaterialSize);
    Bytes protectedForm;
    bool created = SystemRandomBytes(material.data(), material.size()) &&
                   ProtectKeyMaterial(material, protectedForm) &&
                   key.SetBinary(kInstallationKeyValue, protectedForm);
    // Only a key that reads back from the registry is used: a password enciphered with any
    // other could never be deciphered again.
    return created && ReadInstallationKey(key, installationKey);
}

} // namespace cassivo
