// The program's wide strings as UTF-16 code units, the form the photo booth application receives.
// On Windows a wide string already is UTF-16; elsewhere its characters are encoded.
#pragma once

#include <string>
#include <string_view>

namespace cassivo {

// Characters that UTF-16 cannot carry become U+FFFD.
std::u16string ToUtf16(std::wstring_view text);

} // namespace cassivo
