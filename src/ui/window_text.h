// Small text helpers of the windows layer.
#pragma once

#include <windows.h>

#include <string>

namespace cassivo {

// The whole text of a window or control; empty for a null window.
std::wstring WindowText(HWND window);

// text with every placeholder replaced by value; replaced text is not searched again.
std::wstring ReplaceAll(std::wstring text, const std::wstring& placeholder, const std::wstring& value);

} // namespace cassivo
