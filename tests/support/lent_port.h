// The session owns the ports it opens and closes; this one lends it a port that the test keeps,
// so that the test can still look at it once the session has let it go.
#pragma once

#include "link/serial_port.h"

#include <cstdint>
#include <string>

namespace cassivo::testing {

class LentPort : public SerialPort {
public:
    explicit LentPort(SerialPort& port) : port(port) {}
    bool Write(const std::wstring& text) override { return port.Write(text); }
    bool ReadByte(std::uint8_t& byte) override { return port.ReadByte(byte); }
    bool IsOpen() const override { return port.IsOpen(); }
    bool Close() override { return port.Close(); }
    std::wstring GetName() const override { return port.GetName(); }

private:
    SerialPort& port;
};

} // namespace cassivo::testing
