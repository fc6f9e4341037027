// A walk over every sequence of inputs to a depth, breadth-first over distinct states: from each
// state of a level every input is tried; a step that leads to a state seen before (by its key)
// goes no further. The first breach a step reports ends the walk.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace cassivo::testing {

struct WalkFigures {
    long long sequences = 0; // inputs tried from every distinct state
    long long states = 0;    // distinct states reached
    int depth = 0;
    bool closed = false; // every reachable state was reached before the depth
};

// step(node, input, key, breach) returns the node that input leads to from node, with its key; it
// sets breach (and the walk ends) when the step broke a rule.
template <typename Node, typename Stepper>
WalkFigures WalkBreadthFirst(Node start, const std::string& startKey, int depth, std::size_t inputs,
                             Stepper step, std::string& breach) {
    WalkFigures figures;
    std::unordered_set<std::string> seen{startKey};
    std::vector<Node> frontier;
    frontier.push_back(std::move(start));
    for (int level = 0; level < depth && !frontier.empty(); ++level) {
        std::vector<Node> next;
        for (const Node& node : frontier) {
            for (std::size_t input = 0; input < inputs; ++input) {
                std::string key;
                Node reached = step(node, input, key, breach);
                ++figures.sequences;
                if (!breach.empty())
                    return figures;
                if (seen.insert(key).second)
                    next.push_back(std::move(reached));
            }
        }
        frontier = std::move(next);
        figures.depth = level + 1;
    }
    figures.closed = frontier.empty();
    figures.states = static_cast<long long>(seen.size());
    return figures;
}

} // namespace cassivo::testing
