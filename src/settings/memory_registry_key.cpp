#include "settings/memory_registry_key.h"

namespace cassivo {

bool MemoryRegistryKey::Open() {
    open = !openFails;
    return open;
}

bool MemoryRegistryKey::Query(const std::wstring& name, std::size_t capacity, RegistryValue& value) {
    if (!open)
        return false;
    auto it = values.find(name);
    if (it == values.end() || it->second.data.size() > capacity)
        return false;
    value = it->second;
    return true;
}

bool MemoryRegistryKey::Set(const std::wstring& name, std::uint32_t type,
                            const std::vector<std::uint8_t>& data) {
    if (!open || writesFail)
        return false;
    values[name] = RegistryValue{type, data};
    return true;
}

bool MemoryRegistryKey::Delete(const std::wstring& name) {
    return open && values.erase(name) > 0;
}

} // namespace cassivo
