#include "link/serial_port.h"

#include "link/diagnostic_log.h"
#include "platform/text.h"

#include <cstdlib>
#include <cwchar>

namespace cassivo {

SerialPort::~SerialPort() {
    Close();
}

std::wstring SerialPort::PortNameFor(int number) {
    wchar_t name[32];
    std::swprintf(name, 32, number < 10 ? L"COM%d" : L"\\\\.\\COM%d", number);
    return name;
}

bool SerialPort::Open(int number, const std::wstring& baudRate) {
    Close();
    if (number < 1)
        return false;
    std::wstring name = PortNameFor(number);
    LogTraffic(L"Attempting to open: " + name);
    Handle handle = serial_device::OpenExclusive(name);
    if (handle == kNoHandle)
        return false;
    int failedStep = 0;
    try {
        unsigned long baud = std::strtoul(WideToAnsi(baudRate).c_str(), nullptr, 10);
        failedStep = serial_device::Configure(handle, baud);
    } catch (...) {
        LogTraffic(L"Exception opening: " + name);
        serial_device::CloseDevice(handle);
        return false;
    }
    if (failedStep != 0) {
        wchar_t text[64];
        std::swprintf(text, 64, L"Exception %d opening ", failedStep);
        LogTraffic(text + name);
        serial_device::CloseDevice(handle);
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(nameLock);
        portName = name;
    }
    portHandle.store(handle);
    LogTraffic(L"Opened: " + name);
    return true;
}

bool SerialPort::Close() {
    std::wstring name;
    {
        std::lock_guard<std::mutex> guard(nameLock);
        name.swap(portName);
    }
    if (!name.empty())
        LogTraffic(L"Closing: " + name);
    Handle handle = portHandle.exchange(kNoHandle);
    if (handle == kNoHandle)
        return false;
    serial_device::CloseDevice(handle);
    return true;
}

bool SerialPort::Write(const std::wstring& text) {
    if (text.empty())
        return false;
    std::string bytes = WideToAnsi(text);
    Handle handle = portHandle.load();
    bool badCommand = false;
    bool written = handle != kNoHandle && serial_device::WriteAll(handle, bytes, badCommand);
    if (!written && badCommand)
        Close();
    return written;
}

bool SerialPort::ReadByte(std::uint8_t& byte) {
    Handle handle = portHandle.load();
    if (handle == kNoHandle)
        return false;
    bool read = serial_device::ReadOne(handle, byte);
    return read && IsOpen();
}

std::wstring SerialPort::GetName() const {
    std::lock_guard<std::mutex> guard(nameLock);
    return portName;
}

} // namespace cassivo
