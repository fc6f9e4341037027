// One registry key of the current user, opened for reading and writing while the settings are
// loaded or saved. Values are handled as their type and raw bytes, exactly as the registry keeps
// them, so that whoever reads them decides what a malformed value means.
//
// Contract of the calls:
// - Open: opens the key, creating it when it does not exist, with read and write access
//   (non-volatile, no class). False when that fails; every other call then fails too.
// - Query: the value's type and bytes when the value exists and its data fits into capacity
//   bytes; false otherwise (missing, too large, key not open).
// - Set: writes the value with the given type and bytes, replacing any earlier value.
// - Delete: removes the value; false when there was none or it could not be removed.
// - Close: closes the key; harmless when it is not open. The destructor closes it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cassivo {

// Value types with the numbers the registry gives them.
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;

struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;

    bool operator==(const RegistryValue&) const = default;
};

class RegistryKey {
public:
    virtual ~RegistryKey() = default;

    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool Query(const std::wstring& name, std::size_t capacity, RegistryValue& value) = 0;
    virtual bool Set(const std::wstring& name, std::uint32_t type, const std::vector<std::uint8_t>& data) = 0;
    virtual bool Delete(const std::wstring& name) = 0;

    // The three kinds of value the program writes.
    bool SetDword(const std::wstring& name, std::uint32_t value);
    bool SetString(const std::wstring& name, const std::wstring& text); // REG_SZ with its terminating zero
    bool SetBinary(const std::wstring& name, const std::vector<std::uint8_t>& data);
    // A DWORD value; false when it is missing or of another type or size.
    bool ReadDword(const std::wstring& name, std::uint32_t& value);
    // A string value, taken when it is REG_SZ or REG_EXPAND_SZ (not expanded) and its data is
    // either empty or whole UTF-16 units ending in a zero unit; false otherwise.
    bool ReadString(const std::wstring& name, std::wstring& text);

    // The largest string value read, in bytes: 102,400 UTF-16 units.
    static constexpr std::size_t kStringCapacity = 204800;
};

// Keeps a key open for one scope.
class RegistryKeyScope {
public:
    explicit RegistryKeyScope(RegistryKey& key) : key(key), open(key.Open()) {}
    ~RegistryKeyScope() {
        if (open)
            key.Close();
    }
    RegistryKeyScope(const RegistryKeyScope&) = delete;
    RegistryKeyScope& operator=(const RegistryKeyScope&) = delete;

    explicit operator bool() const { return open; }

private:
    RegistryKey& key;
    bool open;
};

// The registry's string form: UTF-16 little-endian units. The text is written with its
// terminating zero; units that do not pair up are kept as they are in both directions.
std::vector<std::uint8_t> RegistryStringBytes(const std::wstring& text);
// The text of whole UTF-16 units, up to the first zero unit.
std::wstring RegistryStringText(const std::vector<std::uint8_t>& data);
std::vector<std::uint8_t> RegistryDwordBytes(std::uint32_t value);

#ifdef _WIN32
// The key at path under HKEY_CURRENT_USER, not yet open.
std::unique_ptr<RegistryKey> CurrentUserRegistryKey(const std::wstring& path);
#endif

} // namespace cassivo
