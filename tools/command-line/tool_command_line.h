// The conventions every tool's command line follows: --help (or -h) prints the tool's usage and
// exits with 0; bad usage (an unknown option, a missing or bad value) names the problem, points to
// --help on standard error and exits with 64.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace cassivo::tool {

constexpr int kExitUsage = 64;

enum class CommandLine { Run, Help, Bad };

// Parses words, the arguments after the program's name, into what app's options are bound to.
// Help when --help or -h was given; Bad with problem saying what is wrong.
CommandLine ParseCommandLine(CLI::App& app, const std::vector<std::string>& words, std::string& problem);

// Prints "TOOL: PROBLEM" and the hint to --help on standard error; returns kExitUsage.
int ReportBadUsage(const std::string& tool, const std::string& problem);

} // namespace cassivo::tool
