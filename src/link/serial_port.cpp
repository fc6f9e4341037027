/*
 * Runs a COM port on top of the platform's serial_device calls. Opening takes the device,
 * configures it and only then stores handle and name, so a failed attempt leaves the port closed.
 * Closing clears both, after which reads and writes return false without reaching a device.
 */
#include "link/serial_port.h"

#include "link/diagnostic_log.h"
#include "platform/text.h"

#include <cstdlib>
#include <cwchar>

namespace cassivo {

ComPort::~ComPort() {
    Close();
}

std::wstring ComPort::PortNameFor(int number) {
    wchar_t name[32];
    // Windows accepts the bare name only up to COM9; 12 needs the device prefix.
    std::swprintf(name, 32, number < 10 ? L"COM%d" : L"\\\\.\\COM%d", number);
    return name;
}

bool ComPort::Open(int number, const std::wstring& baudRate) {
    Close();
    if (number < 1)
        return false;
    std::wstring name = PortNameFor(number);
    LogTraffic(L"Attempting to open: " + name);
    Handle handle = serial_device::OpenExclusive(name);
    if (handle == kNoHandle)
        return false;
    int failedStep = 0;
    // The handle is still a local here, which neither Close nor the destructor would release, so
    // each failure path closes it itself.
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
    portName = name;
    portHandle = handle;
    LogTraffic(L"Opened: " + name);
    return true;
}

bool ComPort::Close() {
    if (!portName.empty())
        LogTraffic(L"Closing: " + portName);
    portName.clear();
    Handle handle = portHandle;
    portHandle = kNoHandle;
    if (handle == kNoHandle)
        return false;
    serial_device::CloseDevice(handle);
    return true;
}

bool ComPort::Write(const std::wstring& text) {
    if (text.empty())
        return false;
    std::string bytes = WideToAnsi(text);
    bool badCommand = false;
    bool written = portHandle != kNoHandle && serial_device::WriteAll(portHandle, bytes, badCommand);
    // Other failures keep the port open; the caller gets false either way and can tell them apart
    // through IsOpen.
    if (!written && badCommand)
        Close();
    return written;
}

bool ComPort::ReadByte(std::uint8_t& byte) {
    return portHandle != kNoHandle && serial_device::ReadOne(portHandle, byte);
}

std::unique_ptr<SerialPort> OpenComPort(int number) {
    auto port = std::make_unique<ComPort>();
    if (!port->Open(number, L"115200"))
        return nullptr;
    return port;
}

} // namespace cassivo
