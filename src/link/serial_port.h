// The serial line to the adapter, as the reader session uses it: SerialPort is the seam (a COM
// port in the program, the adapter model in process in tests), ComPort the COM port itself,
// opened by number with the adapter's fixed line settings.
//
// Contract of the calls:
// - ReadByte: waits at most the read time-out (kReadTimeout) for one byte; false on a time-out,
//   a failed read or a closed port. A failed read leaves the port open.
// - Write: all bytes in one write; a write refused because the device is gone (a bad command, or
//   not ready, failed or not connected) closes the port.
// - One thread at a time uses a port: the reader session's reader thread owns it from the moment
//   it opens it until it closes it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cassivo {

// The read time-out of one byte, in both backends: 2 ms per byte and 50 ms more (the Win32 comm
// time-outs, with 50 ms also between bytes). scripts/bench reads the figure from this line.
inline constexpr std::chrono::milliseconds kReadPerByte{2};
inline constexpr std::chrono::milliseconds kReadTimeout{52};

class SerialPort {
public:
    virtual ~SerialPort() = default;
    // The text as the line's 8-bit characters, in one write.
    virtual bool Write(const std::wstring& text) = 0;
    virtual bool ReadByte(std::uint8_t& byte) = 0;
    virtual bool IsOpen() const = 0;
    // True when the port was open.
    virtual bool Close() = 0;
    // "COM3", "\\.\COM12"; empty when closed.
    virtual std::wstring GetName() const = 0;
};

class ComPort : public SerialPort {
public:
    ComPort() = default;
    ~ComPort() override;
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // Closes any open port first; ports below 1 are never opened. Names are "COM%d" below 10 and
    // "\\.\COM%d" from 10 on. True when the port is open and configured.
    bool Open(int number, const std::wstring& baudRate);
    bool Close() override;
    bool Write(const std::wstring& text) override;
    bool ReadByte(std::uint8_t& byte) override;
    bool IsOpen() const override { return portHandle != kNoHandle; }
    std::wstring GetName() const override { return portName; }

    // The device name for a port number: COM9, \\.\COM10.
    static std::wstring PortNameFor(int number);

    using Handle = std::intptr_t;
    static constexpr Handle kNoHandle = -1;

private:
    Handle portHandle = kNoHandle;
    std::wstring portName;
};

// Opens port n for the reader session; null when it cannot be opened. The session calls it on its
// reader thread, so that a port that is slow to open never holds the window.
using PortOpener = std::function<std::unique_ptr<SerialPort>(int number)>;

// The COM port n at the adapter's 115200 baud.
std::unique_ptr<SerialPort> OpenComPort(int number);

// The operating-system half of ComPort, one implementation per platform.
namespace serial_device {
// kNoHandle when the device does not exist or is held by someone else.
ComPort::Handle OpenExclusive(const std::wstring& name);
// Applies the line settings and time-outs; 0 on success, else the number (1 to 5) of the step
// that failed: queue sizes, read settings, write settings, read time-outs, write time-outs.
int Configure(ComPort::Handle handle, unsigned long baudRate);
void CloseDevice(ComPort::Handle handle);
// True when every byte was written; badCommand tells that the device is gone for good.
bool WriteAll(ComPort::Handle handle, const std::string& bytes, bool& badCommand);
bool ReadOne(ComPort::Handle handle, std::uint8_t& byte);
} // namespace serial_device

} // namespace cassivo
