#include "settings/registry_key.h"

namespace cassivo {

namespace {

void AppendUnit(std::vector<std::uint8_t>& bytes, std::uint32_t unit) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
}

} // namespace

bool RegistryKey::SetDword(const std::wstring& name, std::uint32_t value) {
    return Set(name, kRegDword, RegistryDwordBytes(value));
}

bool RegistryKey::SetString(const std::wstring& name, const std::wstring& text) {
    return Set(name, kRegSz, RegistryStringBytes(text));
}

bool RegistryKey::SetBinary(const std::wstring& name, const std::vector<std::uint8_t>& data) {
    return Set(name, kRegBinary, data);
}

bool RegistryKey::ReadDword(const std::wstring& name, std::uint32_t& value) {
    RegistryValue stored;
    if (!Query(name, 4, stored) || stored.type != kRegDword || stored.data.size() != 4)
        return false;
    value = static_cast<std::uint32_t>(stored.data[0]) | static_cast<std::uint32_t>(stored.data[1]) << 8 |
            static_cast<std::uint32_t>(stored.data[2]) << 16 |
            static_cast<std::uint32_t>(stored.data[3]) << 24;
    return true;
}

bool RegistryKey::ReadString(const std::wstring& name, std::wstring& text) {
    RegistryValue stored;
    if (!Query(name, kStringCapacity, stored))
        return false;
    if (stored.type != kRegSz && stored.type != kRegExpandSz)
        return false;
    const std::vector<std::uint8_t>& data = stored.data;
    if (!data.empty() && (data.size() % 2 != 0 || data[data.size() - 2] != 0 || data[data.size() - 1] != 0))
        return false;
    text = RegistryStringText(data);
    return true;
}

std::vector<std::uint8_t> RegistryStringBytes(const std::wstring& text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2 + 2);
    for (wchar_t c : text) {
        std::uint32_t cp = static_cast<std::uint32_t>(c);
        if constexpr (sizeof(wchar_t) == 2) {
            AppendUnit(bytes, cp & 0xFFFF);
        } else if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            AppendUnit(bytes, 0xD800 + (cp >> 10));
            AppendUnit(bytes, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendUnit(bytes, cp <= 0xFFFF ? cp : 0xFFFD);
        }
    }
    AppendUnit(bytes, 0);
    return bytes;
}

std::wstring RegistryStringText(const std::vector<std::uint8_t>& data) {
    std::wstring text;
    const std::size_t units = data.size() / 2;
    auto unitAt = [&](std::size_t i) {
        return static_cast<std::uint32_t>(data[2 * i] | (data[2 * i + 1] << 8));
    };
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t unit = unitAt(i);
        if (unit == 0)
            break;
        if constexpr (sizeof(wchar_t) == 4) {
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
                std::uint32_t low = unitAt(i + 1);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    ++i;
                    continue;
                }
            }
        }
        text += static_cast<wchar_t>(unit);
    }
    return text;
}

std::vector<std::uint8_t> RegistryDwordBytes(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

} // namespace cassivo
