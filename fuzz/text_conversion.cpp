// Any bytes through the text conversions, read as UTF-8 and as the units of a wide string. What
// comes out is always valid: UTF-8 that reads back to the same characters, UTF-16 that stands for
// them, and valid UTF-8 read in comes out unchanged.
#include "platform/text.h"

#include <utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckCharacters(const std::wstring& wide) {
    const std::string utf8 = cassivo::WideToUtf8(wide);
    Check(utf8::is_valid(utf8.begin(), utf8.end()));
    const std::wstring characters = cassivo::Utf8ToWide(utf8);
    Check(cassivo::WideToUtf8(characters) == utf8);
    const std::u16string units = cassivo::ToUtf16(characters);
    std::string fromUnits;
    utf8::utf16to8(units.begin(), units.end(), std::back_inserter(fromUnits)); // throws on a lone surrogate
    Check(fromUnits == utf8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring read = cassivo::Utf8ToWide(bytes);
    if (utf8::is_valid(bytes.begin(), bytes.end()))
        Check(cassivo::WideToUtf8(read) == bytes);
    CheckCharacters(read);

    std::wstring units(size / sizeof(wchar_t), L'\0');
    std::memcpy(units.data(), data, units.size() * sizeof(wchar_t));
    CheckCharacters(units);
    return 0;
}
