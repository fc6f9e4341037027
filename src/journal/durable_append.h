// Appending to a file so that the bytes are on the device when the call returns.
#pragma once

#include <filesystem>
#include <string_view>

namespace cassivo {

// Opens the file (creating it when missing, sharing it for reading with other programs), appends
// bytes, flushes them to the device and closes it. False when any step fails: the file may then
// hold part of the bytes.
bool AppendDurably(const std::filesystem::path& file, std::string_view bytes);

} // namespace cassivo
