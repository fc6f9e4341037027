/*
 * Turns a settings key path into an object name with a fixed prefix.
 */
#include "settings/instance_name.h"

namespace cassivo {

// Software\Cassivo gives Local\Cassivo:software/cassivo.
std::wstring InstanceName(const std::wstring& settingsKeyPath) {
    std::wstring name = L"Local\\Cassivo:";
    for (wchar_t c : settingsKeyPath) {
        if (c == L'\\')
            c = L'/';
        else if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        name += c;
    }
    return name;
}

} // namespace cassivo
