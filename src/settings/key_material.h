// The operating system's part in keeping the settings password's key: its random source, and
// the protection of the stored key material for the current user.
#pragma once

#include "settings/aes_gcm.h"

#include <cstddef>
#include <cstdint>

namespace cassivo {

// Fills data with size bytes from the system's cryptographic random source.
bool SystemRandomBytes(std::uint8_t* data, std::size_t size);

// The form in which key material is stored, and back. On Windows it is protected with DPAPI
// for the current user, so another user or another PC cannot read it. Elsewhere (the native
// build, which runs the tests and tools) there is no such facility and the bytes are kept as
// they are.
bool ProtectKeyMaterial(const Bytes& plain, Bytes& protectedForm);
bool UnprotectKeyMaterial(const Bytes& protectedForm, Bytes& plain);

} // namespace cassivo
