// AES-256-GCM without additional data, one call per text. The sealed form is the cipher text
// followed by the 16-byte authentication tag. One implementation per platform: Windows CNG,
// elsewhere OpenSSL's libcrypto.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cassivo {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kGcmTagSize = 16;

struct CipherKey {
    std::array<std::uint8_t, 32> key{};
    std::array<std::uint8_t, 12> iv{};
};

// False only when the cipher cannot be used.
bool SealAes256Gcm(const CipherKey& key, const Bytes& plain, Bytes& sealed);
// False when sealed is shorter than a tag, the tag does not match, or the cipher cannot be used;
// plain is then left empty.
bool OpenAes256Gcm(const CipherKey& key, const Bytes& sealed, Bytes& plain);

} // namespace cassivo
