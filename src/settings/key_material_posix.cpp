#include "settings/key_material.h"

#include <openssl/rand.h>

#include <climits>

namespace cassivo {

bool SystemRandomBytes(std::uint8_t* data, std::size_t size) {
    return size <= INT_MAX && RAND_bytes(data, static_cast<int>(size)) == 1;
}

bool ProtectKeyMaterial(const Bytes& plain, Bytes& protectedForm) {
    protectedForm = plain;
    return true;
}

bool UnprotectKeyMaterial(const Bytes& protectedForm, Bytes& plain) {
    plain = protectedForm;
    return true;
}

} // namespace cassivo
