// AES-256-GCM with Windows CNG.
#include "settings/aes_gcm.h"

#include <windows.h>

#include <bcrypt.h>

#include <utility>

namespace cassivo {

namespace {

// Error and warning codes have the top bit set and are negative; success and informational codes
// are not.
bool Succeeded(NTSTATUS status) {
    return status >= 0;
}

// An AES key in GCM chaining mode; the handles are released when it goes.
class GcmKey {
public:
    // Each step needs the one before it. An early return leaves key null, which the callers detect
    // through Handle().
    explicit GcmKey(const AesKey& material) {
        if (!Succeeded(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0)))
            return;
        // The mode is set before the key is generated, because the key takes it over from the
        // provider. sizeof gives the wide literal's size in bytes, terminator included.
        if (!Succeeded(
                BCryptSetProperty(algorithm, BCRYPT_CHAINING_MODE,
                                  reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM)),
                                  sizeof(BCRYPT_CHAIN_MODE_GCM), 0)))
            return;
        // With a null key object of size 0, CNG allocates the memory itself and frees it with the
        // key.
        BCryptGenerateSymmetricKey(algorithm, &key, nullptr, 0, const_cast<PUCHAR>(material.data()),
                                   static_cast<ULONG>(material.size()), 0);
    }
    // The key is destroyed before the provider it came from. Either handle may be null after a
    // constructor that stopped early.
    ~GcmKey() {
        if (key)
            BCryptDestroyKey(key);
        if (algorithm)
            BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    // A copy would release the same handles a second time.
    GcmKey(const GcmKey&) = delete;
    GcmKey& operator=(const GcmKey&) = delete;

    BCRYPT_KEY_HANDLE Handle() const { return key; }

private:
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_KEY_HANDLE key = nullptr;
};

// The nonce and the tag buffer of one call.
BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO ModeInfo(GcmNonce& nonce, std::uint8_t* tag) {
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
    // The macro clears the structure and sets its size and version; the fields not filled below
    // then stand for no additional data and no chained calls.
    BCRYPT_INIT_AUTH_MODE_INFO(info);
    // Only addresses are stored, so the nonce and the tag buffer must outlive the cipher call that
    // uses info.
    info.pbNonce = nonce.data();
    info.cbNonce = static_cast<ULONG>(nonce.size());
    info.pbTag = tag;
    info.cbTag = static_cast<ULONG>(kGcmTagSize);
    return info;
}

} // namespace

bool SealAes256Gcm(const AesKey& key, const GcmNonce& nonce, const Bytes& plain, Bytes& sealed) {
    sealed.clear();
    // CNG takes lengths as 32-bit values; the bound also keeps text plus tag within what
    // OpenAes256Gcm accepts.
    if (plain.size() > MAXDWORD - kGcmTagSize)
        return false;
    GcmKey gcm(key);
    if (!gcm.Handle())
        return false;
    // The structure wants a writable nonce, so a copy is lent to it and the caller's stays const.
    GcmNonce callNonce = nonce;
    Bytes out(plain.size() + kGcmTagSize);
    // The tag is written straight behind the cipher text: for 5 bytes of text it fills bytes 5 to
    // 20 of out.
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = ModeInfo(callNonce, out.data() + plain.size());
    ULONG written = 0;
    // No padding is asked for, so the cipher text must be as long as the plain text; any other
    // count is treated as a failure.
    if (!Succeeded(BCryptEncrypt(gcm.Handle(), const_cast<PUCHAR>(plain.data()),
                                 static_cast<ULONG>(plain.size()), &info, nullptr, 0, out.data(),
                                 static_cast<ULONG>(plain.size()), &written, 0)) ||
        written != plain.size())
        return false;
    sealed = std::move(out);
    return true;
}

bool OpenAes256Gcm(const AesKey& key, const GcmNonce& nonce, const Bytes& sealed, Bytes& plain) {
    plain.clear();
    // Exactly 16 bytes is allowed: that is an empty text with its tag.
    if (sealed.size() < kGcmTagSize || sealed.size() > MAXDWORD)
        return false;
    const std::size_t textSize = sealed.size() - kGcmTagSize;
    GcmKey gcm(key);
    if (!gcm.Handle())
        return false;
    GcmNonce callNonce = nonce;
    Bytes tag(sealed.end() - kGcmTagSize, sealed.end());
    // One spare byte keeps the output pointer valid for an empty text.
    Bytes out(textSize + 1);
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = ModeInfo(callNonce, tag.data());
    ULONG written = 0;
    // BCryptDecrypt checks the tag itself and returns an error status when it does not match; out
    // is then dropped and plain stays empty.
    if (!Succeeded(BCryptDecrypt(gcm.Handle(), const_cast<PUCHAR>(sealed.data()),
                                 static_cast<ULONG>(textSize), &info, nullptr, 0, out.data(),
                                 static_cast<ULONG>(textSize), &written, 0)) ||
        written != textSize)
        return false;
    out.resize(textSize);
    plain = std::move(out);
    return true;
}

} // namespace cassivo
