#include "platform/text.h"

#include <utf8.h>

#include <cwctype>
#include <iterator>

namespace cassivo {

namespace {

constexpr bool kWideIsUtf16 = sizeof(wchar_t) == 2;
constexpr char32_t kReplacement = 0xFFFD;

bool IsScalarValue(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// The characters of a wide string, UTF-16 where wchar_t has 16 bits and UTF-32 elsewhere; what is
// no character (a lone surrogate, a number beyond U+10FFFF) is U+FFFD. The result is valid UTF-32,
// so utfcpp's unchecked functions may take it.
std::u32string ToUtf32(std::wstring_view text) {
    std::u32string characters;
    characters.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (kWideIsUtf16) {
            c &= 0xFFFF;
            char32_t next = i + 1 < text.size() ? static_cast<char32_t>(text[i + 1]) & 0xFFFF : 0;
            if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) { // a surrogate pair
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            }
        }
        characters.push_back(IsScalarValue(c) ? c : kReplacement);
    }
    return characters;
}

// UTF-8 with every invalid sequence replaced by U+FFFD.
std::string ValidUtf8(const std::string& text) {
    std::string valid;
    valid.reserve(text.size());
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), kReplacement);
    return valid;
}

} // namespace

std::string WideToUtf8(const std::wstring& text) {
    const std::u32string characters = ToUtf32(text);
    std::string out;
    out.reserve(text.size());
    utf8::unchecked::utf32to8(characters.begin(), characters.end(), std::back_inserter(out));
    return out;
}

std::wstring Trimmed(std::wstring_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::iswspace(text[first]))
        ++first;
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    return std::wstring(text.substr(first, last - first));
}

std::wstring Utf8ToWide(const std::string& text) {
    const std::string valid = ValidUtf8(text);
    std::wstring out;
    out.reserve(valid.size());
    if constexpr (kWideIsUtf16)
        utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    else
        utf8::unchecked::utf8to32(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

std::u16string ToUtf16(std::wstring_view text) {
    if constexpr (kWideIsUtf16) {
        return std::u16string(text.begin(), text.end());
    } else {
        const std::string utf8 = WideToUtf8(std::wstring(text));
        std::u16string units;
        units.reserve(text.size());
        utf8::unchecked::utf8to16(utf8.begin(), utf8.end(), std::back_inserter(units));
        return units;
    }
}

} // namespace cassivo
