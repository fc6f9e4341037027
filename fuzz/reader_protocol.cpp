// The reader protocol itself, with no session around it, in the world of the protocol walk
// (tests/reliability/protocol_world.h): any mix of the adapter's status lines, any other line, the
// controller's intents as the action engine states them, the photo booth told of an approved vend,
// reconnects and the passing of time, in either mode of operation, deeper than the walk goes. The
// payment ledger judges what passes on the wire, what the photo booth is told and the journal's
// events: no "D,END" but for the vend the photo booth was told of, once; no acknowledgement of a
// vend not approved or withdrawn; every approved vend ends once, with its row. Besides, the
// protocol keeps its state one of the reader's, reports exactly the changes of state and status
// it made, and answers no intent of the controller with a command.
//
// Input: the first byte chooses the mode; then one step a byte, chosen by its value, except that
// a byte of 0xF0 or above begins a line of any text, up to the next line feed (one that carries a
// reader's configuration is left out).
#include "reliability/protocol_world.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

using namespace cassivo;
using testing::World;

namespace {

void Check(bool condition, const std::string& what, const World& world) {
    if (!condition) {
        std::fprintf(stderr, "reader protocol fuzz: %s after: %s\n", what.c_str(), world.Path().c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    World world(data[0] % 2 == 0 ? testing::kAuthorizationFirst : testing::kSelectionFirst);
    world.Connect();
    for (std::size_t at = 1; at < size; ++at) {
        ReaderView before = world.protocol.View();
        if (data[at] >= 0xF0) {
            std::wstring line;
            for (++at; at < size && data[at] != '\n'; ++at)
                line += static_cast<wchar_t>(data[at] == '\r' ? ' ' : data[at]);
            // The reader's configuration stays the run's: the ledger reads the prices sent in its
            // decimal places (a configuration line of any text is the other targets' affair).
            if (line.find(L",#") == std::wstring::npos)
                world.Line(line);
        } else {
            testing::Input input = testing::kInputs[data[at] % std::size(testing::kInputs)];
            world.Step(input);
            const ReaderView& after = world.protocol.View();
            bool controllers = input >= testing::Input::Pay && input <= testing::Input::FailureHandled;
            if (controllers)
                Check(world.lastCommands.empty(), "a command answering an intent of the controller", world);
            Check(world.lastResult.stateChanged == (after.state != before.state) || !world.lastSingle,
                  "a change of state not reported as one", world);
            Check(world.lastResult.statusChanged == (after.status != before.status) || !world.lastSingle,
                  "a change of status not reported as one", world);
        }
        const ReaderView& after = world.protocol.View();
        Check(after.state >= ReaderState::OFF && after.state <= ReaderState::RESULT,
              "a state that is none of the reader's", world);
        Check(world.ledger.breaches.empty(),
              world.ledger.breaches.empty() ? "" : world.ledger.breaches.front(), world);
    }
    world.Apply(ReaderIntent::Disconnected());
    world.ledger.Finish(true);
    Check(world.ledger.breaches.empty(), world.ledger.breaches.empty() ? "" : world.ledger.breaches.front(),
          world);
    return 0;
}
