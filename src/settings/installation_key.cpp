#include "settings/installation_key.h"

#include "settings/key_material.h"

#include <algorithm>

namespace cassivo {

namespace {

constexpr std::size_t kMaterialSize = sizeof(AesKey);
constexpr std::size_t kEarlierMaterialSize = sizeof(AesKey) + kGcmNonceSize;
// Room for the protected form of the key, with ample margin.
constexpr std::size_t kStoredCapacity = 4096;

} // namespace

bool ReadInstallationKey(RegistryKey& key, InstallationKey& installationKey) {
    RegistryValue stored;
    if (!key.Query(kInstallationKeyValue, kStoredCapacity, stored) || stored.type != kRegBinary)
        return false;
    Bytes material;
    if (!UnprotectKeyMaterial(stored.data, material) ||
        (material.size() != kMaterialSize && material.size() != kEarlierMaterialSize))
        return false;
    auto keyEnd = material.begin() + kMaterialSize;
    std::copy(material.begin(), keyEnd, installationKey.key.begin());
    installationKey.earlierNonce.reset();
    if (material.size() == kEarlierMaterialSize)
        std::copy(keyEnd, material.end(), installationKey.earlierNonce.emplace().begin());
    return true;
}

bool ReadOrCreateInstallationKey(RegistryKey& key, InstallationKey& installationKey) {
    if (ReadInstallationKey(key, installationKey) && !installationKey.earlierNonce)
        return true;
    Bytes material(kMaterialSize);
    Bytes protectedForm;
    bool created = SystemRandomBytes(material.data(), material.size()) &&
                   ProtectKeyMaterial(material, protectedForm) &&
                   key.SetBinary(kInstallationKeyValue, protectedForm);
    // Only a key that reads back from the registry is used: a password enciphered with any
    // other could never be deciphered again.
    return created && ReadInstallationKey(key, installationKey) && !installationKey.earlierNonce;
}

} // namespace cassivo
