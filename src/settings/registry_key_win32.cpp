// The registry key seam on the real registry of the current user.
#include "settings/registry_key.h"

#include <windows.h>

#include <utility>

namespace cassivo {

namespace {

class CurrentUserKey : public RegistryKey {
public:
    explicit CurrentUserKey(std::wstring path) : path(std::move(path)) {}
    ~CurrentUserKey() override { Close(); }

    bool Open() override {
        Close();
        HKEY opened = nullptr;
        LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_READ | KEY_WRITE, nullptr, &opened, nullptr);
        if (result != ERROR_SUCCESS)
            return false;
        key = opened;
        return true;
    }

    void Close() override {
        if (key) {
            RegCloseKey(key);
            key = nullptr;
        }
    }

    bool Query(const std::wstring& name, std::size_t capacity, RegistryValue& value) override {
        if (!key || capacity > MAXDWORD)
            return false;
        std::vector<std::uint8_t> buffer(capacity);
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(capacity);
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type, buffer.data(), &size) != ERROR_SUCCESS)
            return false;
        buffer.resize(size);
        value.type = type;
        value.data = std::move(buffer);
        return true;
    }

    bool Set(const std::wstring& name, std::uint32_t type, const std::vector<std::uint8_t>& data) override {
        if (!key || data.size() > MAXDWORD - 2)
            return false;
        // For string types the registry looks at the unit after the data and, when it is zero,
        // stores it too, taking it for a terminator the caller forgot. Two bytes that are not
        // zero after a copy of the data keep that look inside our buffer and the value exact.
        std::vector<std::uint8_t> buffer(data);
        buffer.push_back(0xFF);
        buffer.push_back(0xFF);
        return RegSetValueExW(key, name.c_str(), 0, type, buffer.data(), static_cast<DWORD>(data.size())) ==
               ERROR_SUCCESS;
    }

    bool Delete(const std::wstring& name) override {
        return key && RegDeleteValueW(key, name.c_str()) == ERROR_SUCCESS;
    }

private:
    std::wstring path;
    HKEY key = nullptr;
};

} // namespace

std::unique_ptr<RegistryKey> CurrentUserRegistryKey(const std::wstring& path) {
    return std::make_unique<CurrentUserKey>(path);
}

} // namespace cassivo
