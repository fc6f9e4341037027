/*
 * Converts wide strings to the ANSI code page, for log text too, and hands paths on unchanged.
 */
#include "platform/text.h"

#include <windows.h>

namespace cassivo {

std::string WideToAnsi(const std::wstring& text) {
    // WideCharToMultiByte treats a length of zero as an error, so an empty text is answered here.
    if (text.empty())
        return {};
    // Without an output buffer the call only measures. The length is given explicitly, so no
    // terminating null is counted.
    int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                            nullptr);
    return out;
}

std::string WideToLogFileText(const std::wstring& text) {
    return WideToAnsi(text);
}

NativePath ToNativePath(const std::wstring& path) {
    return path;
}

} // namespace cassivo
