// A registry key held in memory, for tests and fuzzing: it keeps each value's type and raw bytes
// exactly as they were set, so malformed values (unterminated strings, odd byte counts, wrong
// types, oversized data) can be set up, and it refuses every call while it is not open, as the
// real key does.
#pragma once

#include "settings/registry_key.h"

#include <map>

namespace cassivo {

class MemoryRegistryKey : public RegistryKey {
public:
    bool Open() override;
    void Close() override { open = false; }
    bool Query(const std::wstring& name, std::size_t capacity, RegistryValue& value) override;
    bool Set(const std::wstring& name, std::uint32_t type, const std::vector<std::uint8_t>& data) override;
    bool Delete(const std::wstring& name) override;

    bool IsOpen() const { return open; }

    // The stored values by name. Names compare exactly, which the program's fixed names allow.
    std::map<std::wstring, RegistryValue> values;
    // Makes Open fail, as for a key that cannot be created.
    bool openFails = false;
    // Makes Set fail, as for a key that cannot be written.
    bool writesFail = false;

private:
    bool open = false;
};

} // namespace cassivo
