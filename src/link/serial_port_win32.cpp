// The serial port on the Win32 communications calls.
#include "link/serial_port.h"

#include <windows.h>

namespace cassivo::serial_device {

namespace {
// A write may take 10 ms per byte and 50 ms more.
constexpr std::chrono::milliseconds kWritePerByte{10};
constexpr std::chrono::milliseconds kWriteTimeout{50};

HANDLE ToHandle(ComPort::Handle handle) {
    return reinterpret_cast<HANDLE>(handle);
}
} // namespace

ComPort::Handle OpenExclusive(const std::wstring& name) {
    HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ComPort::kNoHandle;
    return reinterpret_cast<ComPort::Handle>(handle);
}

int Configure(ComPort::Handle port, unsigned long baudRate) {
    HANDLE handle = ToHandle(port);
    if (!SetupComm(handle, 128, 128))
        return 1;
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    if (!GetCommState(handle, &dcb))
        return 2;
    dcb.BaudRate = baudRate;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(handle, &dcb))
        return 3;
    COMMTIMEOUTS timeouts{};
    if (!GetCommTimeouts(handle, &timeouts))
        return 4;
    timeouts.ReadIntervalTimeout = static_cast<DWORD>((kReadTimeout - kReadPerByte).count());
    timeouts.ReadTotalTimeoutMultiplier = static_cast<DWORD>(kReadPerByte.count());
    timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>((kReadTimeout - kReadPerByte).count());
    timeouts.WriteTotalTimeoutMultiplier = static_cast<DWORD>(kWritePerByte.count());
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(kWriteTimeout.count());
    if (!SetCommTimeouts(handle, &timeouts))
        return 5;
    return 0;
}

void CloseDevice(ComPort::Handle handle) {
    CloseHandle(ToHandle(handle));
}

bool WriteAll(ComPort::Handle handle, const std::string& bytes, bool& badCommand) {
    DWORD written = 0;
    BOOL ok = WriteFile(ToHandle(handle), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    bool complete = ok && written == bytes.size();
    // An unplugged adapter shows as a bad command on most drivers; others (and Wine, on a pty
    // whose other end has gone) report the device as not ready, failed or not connected. Any of
    // these means the port will never work again, so the session must give it up and reconnect.
    DWORD error = complete ? 0 : GetLastError();
    badCommand = error == ERROR_BAD_COMMAND || error == ERROR_NOT_READY || error == ERROR_GEN_FAILURE ||
                 error == ERROR_DEVICE_NOT_CONNECTED;
    return complete;
}

bool ReadOne(ComPort::Handle handle, std::uint8_t& byte) {
    DWORD read = 0;
    return ReadFile(ToHandle(handle), &byte, 1, &read, nullptr) && read == 1;
}

} // namespace cassivo::serial_device
