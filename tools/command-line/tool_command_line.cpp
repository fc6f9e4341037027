#include "tool_command_line.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace cassivo::tool {

namespace {

// Names the first word that was not expected (CLI11 lists them all, last first).
std::string ExtraWordProblem(const std::vector<std::string>& extras, const CLI::ExtrasError& error) {
    if (extras.empty())
        return error.what();
    const std::string& word = extras.front();
    return (word.starts_with('-') ? "unknown option '" : "unexpected argument '") + word + "'";
}

} // namespace

CommandLine ParseCommandLine(CLI::App& app, const std::vector<std::string>& words, std::string& problem) {
    try {
        // CLI11 takes the words last first.
        app.parse(std::vector<std::string>(words.rbegin(), words.rend()));
    } catch (const CLI::Success&) { // --help
        return CommandLine::Help;
    } catch (const CLI::ExtrasError& error) {
        problem = ExtraWordProblem(app.remaining(true), error);
        return CommandLine::Bad;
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
