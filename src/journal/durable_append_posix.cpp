/*
 * Appends through one descriptor, where the length taken at opening decides both whether the start
 * text is written and where a failed append is cut back to.
 */
#include "journal/durable_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cassivo {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take only part of the bytes; the next round sends the rest.
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

off_t SizeOf(int fd) {
    struct stat status;
    return fstat(fd, &status) == 0 ? status.st_size : -1;
}

} // namespace

bool AppendDurably(const std::filesystem::path& file, std::string_view start, std::string_view bytes) {
    int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    off_t before = SizeOf(fd);
    bool written =
        before >= 0 && (before > 0 || WriteAll(fd, start)) && WriteAll(fd, bytes) && fsync(fd) == 0;
    if (!written && before >= 0 && SizeOf(fd) > before && ftruncate(fd, before) == 0)
        fsync(fd);
    // close stands first so that it runs after a failed write too.
    return close(fd) == 0 && written;
}

} // namespace cassivo
