/*
 * Runs the adapter handshake as a state machine: each Read takes one read's outcome, moves
 * awaiting forward and returns the next command or the end.
 */
#include "link/adapter_handshake.h"

#include "link/adapter_protocol.h"

namespace cassivo {

AdapterHandshake::Step AdapterHandshake::Read(const std::optional<std::wstring>& line) {
    Step step;
    // A case that succeeds returns; a break leads to the shared failure below, which also answers
    // a Read after the end.
    switch (awaiting) {
    case Awaiting::Stale:
        awaiting = Awaiting::Firmware;
        step.commands = {adapter::kVersion};
        return step;
    case Awaiting::Firmware:
        if (!line || !adapter::ParseFirmwareReply(*line, firmware))
            break;
        awaiting = Awaiting::Hardware;
        step.commands = {adapter::kHardware};
        return step;
    case Awaiting::Hardware:
        if (!line || !adapter::ParseHardwareReply(*line, hardware))
            break;
        awaiting = Awaiting::Ended;
        step.done = true;
        return step;
    case Awaiting::Ended:
        break;
    }
    awaiting = Awaiting::Ended;
    step.failed = true;
    return step;
}

} // namespace cassivo
