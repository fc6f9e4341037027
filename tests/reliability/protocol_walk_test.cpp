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
#include "reliability/protocol_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace cassivo {
namespace {

using testing::Input;
using testing::kInputs;
using testing::Mode;
using testing::World;

struct WalkFigures {
    long long sequences = 0; // inputs tried from every distinct state
    long long states = 0;
    int depth = 0;
    bool closed = false; // every state reachable was reached before the depth
};

// Breadth-first to depth; the first breach found stops the walk with its path.
WalkFigures Walk(const Mode& mode, int depth, std::string& breach) {
    WalkFigures figures;
    auto start = std::make_unique<World>(mode);
    start->Connect();
    std::unordered_set<std::string> seen{start->Key()};
    std::vector<std::unique_ptr<World>> frontier;
    frontier.push_back(std::move(start));
    auto check = [&](const World& world) {
        if (!world.ledger.breaches.empty()) {
            breach = world.ledger.breaches.front() + " after: " + world.Path();
            return false;
        }
        World ended = world; // the connection lost here: every vend has ended
        ended.Apply(ReaderIntent::Disconnected());
        ended.ledger.Finish(true);
        if (!ended.ledger.breaches.empty()) {
            breach = ended.ledger.breaches.front() + " once the connection ended after: " + world.Path();
            return false;
        }
        return true;
    };
    for (int level = 0; level < depth && !frontier.empty(); ++level) {
        std::vector<std::unique_ptr<World>> next;
        for (const std::unique_ptr<World>& world : frontier) {
            for (Input input : kInputs) {
                auto stepped = std::make_unique<World>(*world);
                stepped->Step(input);
                ++figures.sequences;
                if (!check(*stepped))
                    return figures;
                if (seen.insert(stepped->Key()).second)
                    next.push_back(std::move(stepped));
            }
        }
        frontier = std::move(next);
        figures.depth = level + 1;
    }
    figures.closed = frontier.empty();
    figures.states = static_cast<long long>(seen.size());
    return figures;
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
