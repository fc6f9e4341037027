// Every sequence of inputs to the reader protocol, to a depth, from a connected and idle reader:
// the adapter's status lines (a result said again, a result after another, a reset or master-off at
// any step, a line lost being simply a line that never comes), the controller's intents (pay, a
// changed price, cancel, withdraw, the photo booth told of the approved vend and the acknowledgement
// that follows it, an acknowledgement that arrives late, the vend given up as undeliverable, the
// failure handled, a reconnect) and the passing of time. The walk is breadth-first over distinct
// states (the protocol's, with its times counted back from now, and the ledger's), and the payment
// ledger checks every step from what passes on the wire, what the photo booth is told and the
// events the journal's rows are made of; every state reached is also ended by a lost connection
// and checked once more: every approved vend ends exactly once.
#include "reliability/breadth_first_walk.h"
#include "reliability/protocol_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

namespace cassivo {
namespace {

using testing::Input;
using testing::kInputs;
using testing::Mode;
using testing::WalkFigures;
using testing::World;

// From a connected, idle reader; a world is copied for each step.
WalkFigures Walk(const Mode& mode, int depth, std::string& breach) {
    auto connected = std::make_shared<World>(mode);
    connected->Connect();
    std::shared_ptr<const World> start = connected;
    auto step = [](const std::shared_ptr<const World>& from, std::size_t input, std::string& key,
                   std::string& breach) {
        auto world = std::make_shared<World>(*from);
        world->Step(kInputs[input]);
        key = world->Key();
        if (!world->ledger.breaches.empty()) {
            breach = world->ledger.breaches.front() + " after: " + world->Path();
            return std::shared_ptr<const World>(world);
        }
        World ended = *world; // the connection lost here: every vend has ended
        ended.Apply(ReaderIntent::Disconnected());
        ended.ledger.Finish(true);
        if (!ended.ledger.breaches.empty())
            breach = ended.ledger.breaches.front() + " once the connection ended after: " + world->Path();
        return std::shared_ptr<const World>(world);
    };
    return testing::WalkBreadthFirst(start, start->Key(), depth, std::size(kInputs), step, breach);
}

TEST(ProtocolWalk, EverySequenceOfInputsKeepsTheMoneyRule) {
    const Mode* modes[] = {&testing::kAuthorizationFirst, &testing::kSelectionFirst};
    const char* depthSetting = std::getenv("CASSIVO_WALK_DEPTH");
    const int depth = depthSetting ? std::atoi(depthSetting) : 10;
    for (const Mode* each : modes) {
        const Mode& mode = *each;
        std::string breach;
        WalkFigures figures = Walk(mode, depth, breach);
        std::printf("protocol walk, %s: %lld sequences tried, %lld distinct states, depth %d%s\n", mode.name,
                    figures.sequences, figures.states, figures.depth,
                    figures.closed ? " (every reachable state)" : "");
        EXPECT_EQ(breach, "") << mode.name;
        EXPECT_TRUE(figures.depth == depth || figures.closed) << mode.name;
    }
}

} // namespace
} // namespace cassivo
