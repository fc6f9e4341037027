/*
 * Narrows wide strings to Latin-1 bytes, and turns log text and paths into UTF-8.
 */
#include "platform/text.h"

namespace cassivo {

std::string WideToAnsi(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    // One byte per wchar_t: U+00E9 becomes the byte 0xE9, U+20AC becomes '?'.
    for (wchar_t c : text)
        out += (static_cast<unsigned long>(c) < 256) ? static_cast<char>(c) : '?';
    return out;
}

std::string WideToLogFileText(const std::wstring& text) {
    return WideToUtf8(text);
}

NativePath ToNativePath(const std::wstring& path) {
    return WideToUtf8(path);
}

} // namespace cassivo
