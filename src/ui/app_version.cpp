#include "ui/app_version.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace cassivo {

std::wstring BuildDate() {
    const char* date = __DATE__;
    return std::wstring(date, date + std::char_traits<char>::length(date));
}

std::wstring FormatAppVersion(std::uint32_t versionMS, std::uint32_t versionLS) {
    wchar_t text[48];
    if (HIWORD(versionLS) == 0)
        std::swprintf(text, 48, L"%d.%d", HIWORD(versionMS), LOWORD(versionMS));
    else
        std::swprintf(text, 48, L"%d.%d.%d", HIWORD(versionMS), LOWORD(versionMS), HIWORD(versionLS));
    return text;
}

bool ReadFileVersion(const std::wstring& path, std::uint32_t& versionMS, std::uint32_t& versionLS) {
    versionMS = 0;
    versionLS = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    if (size == 0)
        return false;
    std::vector<std::uint8_t> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data()))
        return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    versionMS = info->dwFileVersionMS;
    versionLS = info->dwFileVersionLS;
    return true;
}

std::wstring ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

const std::wstring& AppVersion() {
    static const std::wstring version = [] {
        std::uint32_t versionMS = 0;
        std::uint32_t versionLS = 0;
        ReadFileVersion(ExecutablePath(), versionMS, versionLS);
        return FormatAppVersion(versionMS, versionLS);
    }();
    return version;
}

} // namespace cassivo
