// The handshake with an adapter on a port just opened, as the reader thread's scan runs it: a
// line left over from before (or a read time-out) is let go; then the firmware version is asked
// for ("V") and the next line must carry it; then the hardware version ("H"), likewise. Each step
// takes what one read gave (a line, or none within the read's budget) and says what to send next
// and whether the handshake has ended; the session only reads, sends and follows it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cassivo {

class AdapterHandshake {
public:
    struct Step {
        std::vector<std::wstring> commands; // to send before the next read
        bool done = false;                  // the adapter has given both versions
        bool failed = false;                // no adapter answered as one: the port is let go
    };

    // What one read gave: a line, or nothing within its budget.
    Step Read(const std::optional<std::wstring>& line);
    const std::wstring& Firmware() const { return firmware; }
    const std::wstring& Hardware() const { return hardware; }

private:
    enum class Awaiting { Stale, Firmware, Hardware, Ended };

    Awaiting awaiting = Awaiting::Stale;
    std::wstring firmware;
    std::wstring hardware;
};

} // namespace cassivo
