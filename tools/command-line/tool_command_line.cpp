#include "tool_command_line.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace cassivo::tool {

CommandLine ParseCommandLine(CLI::App& app, const std::vector<std::string>& words, std::string& problem) {
    try {
        app.parse(std::vector<std::string>(words.rbegin(), words.rend())); // CLI11 takes them last first
    } catch (const CLI::Success&) { // --help
        return CommandLine::Help;
    } catch (const CLI::Error& error) {
        problem = error.what();
        return CommandLine::Bad;
    }
    return CommandLine::Run;
}

int ReportBadUsage(const std::string& tool, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\nTry %s --help.\n", tool.c_str(), problem.c_str(), tool.c_str());
    return kExitUsage;
}

} // namespace cassivo::tool
