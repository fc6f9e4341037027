// One COM port for the reader session: opened by number with the adapter's fixed line settings,
// read one byte at a time with a short time-out, written one whole command line at a time.
//
// Contract of the calls:
// - Open(n, baud): closes any open port first; ports below 1 are never opened. Names are
//   "COM%d" below 10 and "\\.\COM%d" from 10 on. True when the port is open and configured.
// - ReadByte: waits at most the read time-out (about 52 ms) for one byte; false on a time-out, a
//   failed read or a port that is closed when the call returns. A failed read leaves it open.
// - Write: all bytes in one write; a write refused because the device is gone (a bad command, or
//   not ready, failed or not connected) closes the port on the calling thread.
// - Close and IsOpen may be called from another thread while a read or write is in progress;
//   that call ends within its time-out.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace cassivo {

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    bool Open(int number, const std::wstring& baudRate);
    bool Close();
    bool Write(const std::wstring& text);
    bool ReadByte(std::uint8_t& byte);
    bool IsOpen() const { return portHandle.load() != kNoHandle; }
    std::wstring GetName() const;

    // The device name for a port number: COM9, \\.\COM10.
    static std::wstring PortNameFor(int number);

    using Handle = std::intptr_t;
    static constexpr Handle kNoHandle = -1;

private:
    std::atomic<Handle> portHandle{kNoHandle};
    // The name is written by Close on whichever thread closes the port and read by the other;
    // this small lock keeps that safe. It is never held while the port is used.
    mutable std::mutex nameLock;
    std::wstring portName;
};

// The operating-system half of SerialPort, one implementation per platform.
namespace serial_device {
// kNoHandle when the device does not exist or is held by someone else.
SerialPort::Handle OpenExclusive(const std::wstring& name);
// Applies the line settings and time-outs; 0 on success, else the number (1 to 5) of the step
// that failed: queue sizes, read settings, write settings, read time-outs, write time-outs.
int Configure(SerialPort::Handle handle, unsigned long baudRate);
void CloseDevice(SerialPort::Handle handle);
// True when every byte was written; badCommand tells that the device is gone for good.
bool WriteAll(SerialPort::Handle handle, const std::string& bytes, bool& badCommand);
bool ReadOne(SerialPort::Handle handle, std::uint8_t& byte);
} // namespace serial_device

} // namespace cassivo
