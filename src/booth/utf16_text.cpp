/*
 * Goes through the text once, copying units where wchar_t has two bytes and otherwise encoding
 * each code point as one unit or a surrogate pair.
 */
#include "booth/utf16_text.h"

namespace cassivo {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::u16string ToUtf16(std::wstring_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (wchar_t c : text) {
        if constexpr (sizeof(wchar_t) == 2) {
            units.push_back(static_cast<char16_t>(c));
        } else {
            char32_t code = static_cast<char32_t>(c);
            // A surrogate value alone is no character, and anything above 0x10FFFF would overflow
            // the pair.
            if (IsHighSurrogate(code) || IsLowSurrogate(code) || code > 0x10FFFF) {
                units.push_back(static_cast<char16_t>(kReplacement));
            } else if (code >= 0x10000) {
                // Leaves 20 bits, ten for each half: 0x1F600 becomes 0xF600, giving 0xD83D and
                // 0xDE00.
                code -= 0x10000;
                units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
                units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
            } else {
                units.push_back(static_cast<char16_t>(code));
            }
        }
    }
    return units;
}

} // namespace cassivo
