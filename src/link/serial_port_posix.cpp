// The serial port on termios. Port n is the device (or pty) that the link "comN" points to inside
// the folder $CASSIVO_COM_DIR, the way a Wine prefix maps its COM ports. A port is held
// exclusively through an advisory lock, so a second open of the same port fails as on Windows.
#include "link/serial_port.h"

#include "platform/text.h"

#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace cassivo::serial_device {

namespace {

std::string DevicePath(const std::wstring& name) {
    const char* folder = std::getenv("CASSIVO_COM_DIR");
    std::wstring number;
    for (wchar_t c : name)
        if (std::iswdigit(c))
            number += c;
    return std::string(folder && *folder ? folder : "/dev/cassivo") + "/com" + WideToUtf8(number);
}

speed_t SpeedFor(unsigned long baudRate) {
    switch (baudRate) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 230400:
        return B230400;
    default:
        return B115200;
    }
}

} // namespace

ComPort::Handle OpenExclusive(const std::wstring& name) {
    int fd = ::open(DevicePath(name).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return ComPort::kNoHandle;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return ComPort::kNoHandle;
    }
    return fd;
}

int Configure(ComPort::Handle handle, unsigned long baudRate) {
    int fd = static_cast<int>(handle);
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return 2;
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, SpeedFor(baudRate));
    ::cfsetospeed(&settings, SpeedFor(baudRate));
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    // Reads wait through poll() with the read time-out; the terminal itself never blocks.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        return 3;
    return 0;
}

void CloseDevice(ComPort::Handle handle) {
    ::close(static_cast<int>(handle));
}

bool WriteAll(ComPort::Handle handle, const std::string& bytes, bool& badCommand) {
    ssize_t written = ::write(static_cast<int>(handle), bytes.data(), bytes.size());
    bool complete = written == static_cast<ssize_t>(bytes.size());
    // The other end has gone (an unplugged adapter, a closed pty).
    badCommand = !complete && written < 0 && (errno == EIO || errno == ENXIO || errno == EBADF);
    return complete;
}

bool ReadOne(ComPort::Handle handle, std::uint8_t& byte) {
    pollfd wait{static_cast<int>(handle), POLLIN, 0};
    int ready = ::poll(&wait, 1, static_cast<int>(kReadTimeout.count()));
    if (ready <= 0)
        return false;
    if (!(wait.revents & POLLIN)) {
        // Hang-up with nothing to read: behave like a read that timed out.
        ::usleep(static_cast<useconds_t>(std::chrono::microseconds{kReadTimeout}.count()));
        return false;
    }
    return ::read(static_cast<int>(handle), &byte, 1) == 1;
}

} // namespace cassivo::serial_device
