// Conversions between the program's wide strings and the byte strings of the outside world.
#pragma once

#include <string>
#include <string_view>

namespace cassivo {

// UTF-8 for JSON, XML and the saved event log. Invalid input is replaced, never rejected.
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);

// UTF-16 code units, the form the photo booth application receives. On Windows a wide string
// already is UTF-16 and is copied as it is; elsewhere characters UTF-16 cannot carry become U+FFFD.
std::u16string ToUtf16(std::wstring_view text);

// The 8-bit code page of the process (Windows: the ANSI code page; elsewhere Latin-1), used for
// the serial line. Characters the code page lacks become its default character.
std::string WideToAnsi(const std::wstring& text);

// The encoding of the diagnostic log file: the ANSI code page on Windows, UTF-8 elsewhere.
std::string WideToLogFileText(const std::wstring& text);

// The text without the white space at its ends.
std::wstring Trimmed(std::wstring_view text);

// A path in the form the C run-time's file functions take on this platform.
#ifdef _WIN32
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif
NativePath ToNativePath(const std::wstring& path);

} // namespace cassivo
