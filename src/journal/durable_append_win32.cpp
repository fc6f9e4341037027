/*
 * Appends through one handle, where the length taken at opening decides both whether the start
 * text is written and where a failed append is cut back to.
 */
#include "journal/durable_append.h"

#include <windows.h>

namespace cassivo {

namespace {

bool WriteAll(HANDLE handle, std::string_view bytes) {
    DWORD written = 0;
    // Empty bytes succeed without a call, while a write that takes fewer bytes than asked counts
    // as failed.
    return bytes.empty() ||
           (WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size());
}

} // namespace

bool AppendDurably(const std::filesystem::path& file, std::string_view start, std::string_view bytes) {
    // Writing rather than appending access: a failed append is cut back through this handle.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER before{};
    LARGE_INTEGER end{};
    bool sized = GetFileSizeEx(handle, &before);
    bool written = sized && SetFilePointerEx(handle, end, nullptr, FILE_END) &&
                   (before.QuadPart > 0 || WriteAll(handle, start)) && WriteAll(handle, bytes) &&
                   FlushFileBuffers(handle);
    LARGE_INTEGER now{};
    // SetEndOfFile cuts at the file pointer, so the pointer has to go back to the old length
    // first.
    if (!written && sized && GetFileSizeEx(handle, &now) && now.QuadPart > before.QuadPart &&
        SetFilePointerEx(handle, before, nullptr, FILE_BEGIN) && SetEndOfFile(handle))
        FlushFileBuffers(handle);
    // CloseHandle stands first so that the handle is released after a failure too.
    return CloseHandle(handle) && written;
}

} // namespace cassivo
