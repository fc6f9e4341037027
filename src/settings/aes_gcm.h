// AES-256-GCM without additional data, one call per text. The sealed form is the cipher text
// followed by the 16-byte authentication tag. One implementation per platform: Windows CNG,
// elsewhere OpenSSL's libcrypto.
//
// A nonce must never be used twice with the same key: two texts sealed under the same key and
// nonce give away the XOR of the two plain texts and the key that authenticates them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cassivo {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kGcmNonceSize = 12;
constexpr std::size_t kGcmTagSize = 16;

using AesKey = std::array<std::uint8_t, 32>;
using GcmNonce = std::array<std::uint8_t, kGcmNonceSize>;

// False only when the cipher cannot be used.
bool SealAes256Gcm(const AesKey& key, const GcmNonce& nonce, const Bytes& plain, Bytes& sealed);
// False when sealed is shorter than a tag, the tag does not match, or the cipher cannot be used;
// plain is then left empty.
bool OpenAes256Gcm(const AesKey& key, const GcmNonce& nonce, const Bytes& sealed, Bytes& plain);

} // namespace cassivo
