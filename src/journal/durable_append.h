// Appending to a file so that the bytes are on the device when the call returns.
#pragma once

#include <filesystem>
#include <string_view>

namespace cassivo {

// Opens the file (creating it when missing, sharing it for reading with other programs), appends
// bytes, after start when the file is empty (a new file's header), flushes them to the device and
// closes it. False when any step fails: the file is then cut back, through the same handle, to the
// length it had when it was opened (never shorter), so that it holds none of the bytes; only when
// even that fails may part of them stay.
bool AppendDurably(const std::filesystem::path& file, std::string_view start, std::string_view bytes);

// How the journal appends: AppendDurably, or in a benchmark one that takes as long as a slow disk.
using DurableAppend = bool (*)(const std::filesystem::path& file, std::string_view start,
                               std::string_view bytes);

} // namespace cassivo
