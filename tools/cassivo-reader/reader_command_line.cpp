#include "reader_command_line.h"

#include "tool_command_line.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace cassivo::reader_tool {

const char* const kUsage = R"(usage:
  cassivo-reader detect [--ports FIRST-LAST]
  cassivo-reader vend AMOUNT [PRODUCT] [--ports FIRST-LAST] [--selection-first|--authorization-first]
                      [--timeout SECONDS]
  cassivo-reader monitor [--ports FIRST-LAST]

Finds the MDB-USB interface adapter on the COM ports FIRST to LAST (default 1-19) and
  detect   prints its port, firmware and hardware versions and the reader's configuration;
  vend     enables the reader, requests a payment of AMOUNT in the smallest currency unit
           (150 is 1.50 with two decimal places) for PRODUCT (default 1), prints every change and
           the outcome; selection first is the default; the time-out defaults to 60 seconds;
  monitor  prints the reader's state and transaction status as they change, until Ctrl-C.

exit codes: 0 approved or found, 2 no adapter, 3 declined, 4 cancelled or timed out, 64 bad usage
)";

namespace {

bool ParseNumber(const std::string& text, long minimum, long maximum, long& value) {
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= minimum && value <= maximum;
}

bool ParsePorts(const std::string& text, Arguments& arguments) {
    size_t dash = text.find('-');
    long first, last;
    if (dash == std::string::npos || !ParseNumber(text.substr(0, dash), 1, 255, first) ||
        !ParseNumber(text.substr(dash + 1), 1, 255, last) || last < first)
        return false;
    arguments.firstPort = static_cast<int>(first);
    arguments.lastPort = static_cast<int>(last);
    return true;
}

constexpr const char* kPortsProblem =
    "takes FIRST-LAST, two port numbers from 1 to 255, the first not above the last";

void AddPorts(CLI::App& command, Arguments& arguments) {
    auto read = [&arguments](const std::string& text) {
        if (!ParsePorts(text, arguments))
            throw CLI::ValidationError("--ports", kPortsProblem);
    };
    command.add_option_function<std::string>("--ports", read)->type_name("FIRST-LAST");
}

} // namespace

bool ParseArguments(const std::vector<std::string>& words, Arguments& arguments, std::string& problem) {
    arguments = {};
    CLI::App app("cassivo-reader");
    app.require_subcommand(0, 1);
    CLI::App* detect = app.add_subcommand("detect");
    CLI::App* vend = app.add_subcommand("vend");
    CLI::App* monitor = app.add_subcommand("monitor");
    app.add_subcommand("help");
    for (CLI::App* command : {detect, vend, monitor})
        AddPorts(*command, arguments);
    vend->add_option("AMOUNT", arguments.amount)->required()->check(CLI::Range(1, INT_MAX));
    vend->add_option("PRODUCT", arguments.product)->check(CLI::Range(0, INT_MAX));
    vend->add_flag("--selection-first{true},--authorization-first{false}", arguments.selectionFirst);
    vend->add_option("--timeout", arguments.timeoutSeconds)
        ->type_name("SECONDS")
        ->check(CLI::Range(1, 86400));

    switch (tool::ParseCommandLine(app, words, problem)) {
    case tool::CommandLine::Bad:
        return false;
    case tool::CommandLine::Help:
        arguments.action = Action::Help;
        return true;
    case tool::CommandLine::Run:
        break;
    }
    if (app.get_subcommands().empty()) {
        problem = "no command given (detect, vend or monitor)";
        return false;
    }
    arguments.action = detect->parsed()    ? Action::Detect
                       : vend->parsed()    ? Action::Vend
                       : monitor->parsed() ? Action::Monitor
                                           : Action::Help;
    return true;
}

} // namespace cassivo::reader_tool
