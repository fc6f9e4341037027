// AES-256-GCM with OpenSSL's libcrypto.
#include "settings/aes_gcm.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>
#include <utility>

namespace cassivo {

namespace {

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Returns a context with key, nonce and direction set, or an empty pointer when it cannot be
// created or initialised. The deleter frees it on every return path of the callers.
Context NewContext(const AesKey& key, const GcmNonce& nonce, bool encrypt) {
    Context context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        return context;
    // The default nonce length of GCM is the 12 bytes used here.
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data(),
                          encrypt ? 1 : 0) != 1)
        context.reset();
    return context;
}

} // namespace

bool SealAes256Gcm(const AesKey& key, const GcmNonce& nonce, const Bytes& plain, Bytes& sealed) {
    // The result is built in out and moved over at the end, so each failure leaves sealed empty.
    // plain must be a different object, or it would be emptied here.
    sealed.clear();
    // OpenSSL takes lengths as int. The longest text accepted here seals to INT_MAX bytes, which
    // OpenAes256Gcm still accepts.
    if (plain.size() > INT_MAX - kGcmTagSize)
        return false;
    Context context = NewContext(key, nonce, true);
    if (!context)
        return false;
    // GCM does not pad: 5 bytes of text give 5 of cipher text and 16 of tag, 21 in all.
    Bytes out(plain.size() + kGcmTagSize);
    int written = 0;
    int finalWritten = 0;
    if (EVP_EncryptUpdate(context.get(), out.data(), &written, plain.data(),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out.data() + written, &finalWritten) != 1)
        return false;
    std::size_t textSize = static_cast<std::size_t>(written + finalWritten);
    // The tag is complete only after EVP_EncryptFinal_ex, so it cannot be fetched earlier.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagSize, out.data() + textSize) != 1)
        return false;
    out.resize(textSize + kGcmTagSize);
    sealed = std::move(out);
    return true;
}

bool OpenAes256Gcm(const AesKey& key, const GcmNonce& nonce, const Bytes& sealed, Bytes& plain) {
    plain.clear();
    if (sealed.size() < kGcmTagSize || sealed.size() > INT_MAX)
        return false;
    const std::size_t textSize = sealed.size() - kGcmTagSize;
    Context context = NewContext(key, nonce, false);
    if (!context)
        return false;
    Bytes tag(sealed.end() - kGcmTagSize, sealed.end());
    // The extra bytes keep the pointer from being null for an empty text; OpenSSL takes a null
    // output as a sign that additional data is passed.
    Bytes out(textSize + kGcmTagSize);
    int written = 0;
    int finalWritten = 0;
    // The update releases text before it is authenticated. The tag is compared in
    // EVP_DecryptFinal_ex and must be set before that call; until it succeeds the text stays in
    // out, and plain remains empty.
    if (EVP_DecryptUpdate(context.get(), out.data(), &written, sealed.data(), static_cast<int>(textSize)) !=
            1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out.data() + written, &finalWritten) != 1)
        return false;
    out.resize(static_cast<std::size_t>(written + finalWritten));
    plain = std::move(out);
    return true;
}

} // namespace cassivo
