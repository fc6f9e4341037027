#include "settings/key_material.h"

#include <windows.h>

#include <bcrypt.h>
#include <wincrypt.h>

namespace cassivo {

namespace {

// Copies a buffer that DPAPI allocated and releases it.
void TakeBlob(DATA_BLOB& blob, Bytes& out) {
    out.assign(blob.pbData, blob.pbData + blob.cbData);
    LocalFree(blob.pbData);
}

} // namespace

bool SystemRandomBytes(std::uint8_t* data, std::size_t size) {
    return size <= MAXDWORD &&
           BCryptGenRandom(nullptr, data, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}

bool ProtectKeyMaterial(const Bytes& plain, Bytes& protectedForm) {
    DATA_BLOB in{static_cast<DWORD>(plain.size()), const_cast<BYTE*>(plain.data())};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"Cassivo settings password key", nullptr, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    TakeBlob(out, protectedForm);
    return true;
}

bool UnprotectKeyMaterial(const Bytes& protectedForm, Bytes& plain) {
    DATA_BLOB in{static_cast<DWORD>(protectedForm.size()), const_cast<BYTE*>(protectedForm.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    TakeBlob(out, plain);
    return true;
}

} // namespace cassivo
