// Random typed values in the settings key: loading never crashes, keeps every list within 50
// actions, and what it loads saves and loads back unchanged.
//
// Input: a sequence of records, each a name byte (one of the program's value names, or another
// name), a type byte, and the data: a length byte and that many bytes, or, with the length byte
// 255, a three-byte size and one fill byte, so that values larger than any buffer occur too.
#include "settings/registry_settings.h"
#include "settings/memory_registry_key.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace cassivo;

namespace {

std::vector<std::wstring> ValueNames() {
    std::vector<std::wstring> names = {L"debugLevel",
                                       L"autoConnect",
                                       L"startupMinimized",
                                       L"minComPort",
                                       L"maxComPort",
                                       L"alwaysIdle",
                                       L"disableWhenNotInPhotoBoothMode",
                                       L"connectionMode",
                                       L"settingsPassword",
                                       L"settingsPasswordKey",
                                       L"Fotivo_action51",
                                       L"other"};
    for (const wchar_t* prefix : {L"Fotivo_action", L"iPad_action", L"Kiosk_action"}) {
        for (int i = 1; i <= 50; ++i) {
            wchar_t digits[3] = {static_cast<wchar_t>(L'0' + i / 10), static_cast<wchar_t>(L'0' + i % 10), 0};
            names.push_back(prefix + std::wstring(digits));
        }
    }
    return names;
}

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "registry settings fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::wstring> names = ValueNames();
    MemoryRegistryKey key;
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::wstring& name = names[data[at] % names.size()];
        std::uint32_t type = data[at + 1] % 12;
        std::size_t length = data[at + 2];
        at += 3;
        std::vector<std::uint8_t> bytes;
        if (length == 255) {
            if (at + 4 > size)
                break;
            std::size_t fill = data[at] | data[at + 1] << 8 | (data[at + 2] & 0x03) << 16;
            bytes.assign(fill, data[at + 3]);
            at += 4;
        } else {
            length = std::min(length, size - at);
            bytes.assign(data + at, data + at + length);
            at += length;
        }
        key.values[name] = RegistryValue{type, bytes};
    }

    Settings loaded;
    LoadSettings(key, loaded);
    Check(!key.IsOpen(), "the key stayed open");
    Check(loaded.fotivoActions.size() <= kMaxActions && loaded.iPadActions.size() <= kMaxActions &&
              loaded.kioskActions.size() <= kMaxActions,
          "a list beyond 50 actions");

    SaveSettings(key, loaded);
    Settings reloaded;
    LoadSettings(key, reloaded);
    Check(reloaded == loaded, "settings changed on the way through the registry");
    return 0;
}
