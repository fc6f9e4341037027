// The program's version text and build date, shown in the about box and written into the action
// settings file.
#pragma once

#include <cstdint>
#include <string>

namespace cassivo {

// The version text of the running executable (FormatAppVersion of its file version), read once.
const std::wstring& AppVersion();

// The day the program was built, as "Mmm dd yyyy" with the day padded by a blank ("Jul  9 2022").
std::wstring BuildDate();

// The version text of a file version given as its two 32-bit words: "major.minor", or
// "major.minor.build" when build is not 0; the fourth number is never shown.
std::wstring FormatAppVersion(std::uint32_t versionMS, std::uint32_t versionLS);

// The file version of the file at path from its version resource; false, with both words 0, when
// the file has none or it cannot be read.
bool ReadFileVersion(const std::wstring& path, std::uint32_t& versionMS, std::uint32_t& versionLS);

// The full path of the running executable.
std::wstring ExecutablePath();

} // namespace cassivo
