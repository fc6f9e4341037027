/*
 * Reads window text into a sized buffer and replaces placeholders from left to right.
 */
#include "ui/window_text.h"

namespace cassivo {

std::wstring WindowText(HWND window) {
    if (!window)
        return {};
    // The extra character is room for the terminator; GetWindowTextW's count excludes it, so
    // resize cuts it off.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ReplaceAll(std::wstring text, const std::wstring& placeholder, const std::wstring& value) {
    for (std::size_t at = text.find(placeholder); at != std::wstring::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace cassivo
