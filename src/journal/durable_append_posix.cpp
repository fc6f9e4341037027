#include "journal/durable_append.h"

#include <fcntl.h>
#include <unistd.h>

namespace cassivo {

bool AppendDurably(const std::filesystem::path& file, std::string_view bytes) {
    int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = true;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            written = false;
        else
            done += static_cast<std::size_t>(n);
    }
    written = written && fsync(fd) == 0;
    return close(fd) == 0 && written;
}

} // namespace cassivo
