// The ports Windows lists as present: the data of the values of its serial ports' device map.
#include "link/present_ports.h"

#include <windows.h>

namespace cassivo {

std::vector<std::wstring> PresentPortNames() {
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        DWORD nameLength = 256;
        wchar_t data[64] = L"";
        DWORD dataSize = sizeof(data) - sizeof(wchar_t); // room for an ending the data may lack
        DWORD type = 0;
        LONG status = RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type,
                                    reinterpret_cast<BYTE*>(data), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue; // a value too long for a port's name, or not a name
        names.emplace_back(data, wcsnlen(data, dataSize / sizeof(wchar_t)));
    }
    RegCloseKey(key);
    return names;
}

} // namespace cassivo
