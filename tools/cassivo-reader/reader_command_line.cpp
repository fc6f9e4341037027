#include "reader_command_line.h"

#include <cctype>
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

} // namespace

bool ParseArguments(const std::vector<std::string>& words, Arguments& arguments, std::string& problem) {
    arguments = {};
    if (words.empty()) {
        problem = "no command given";
        return false;
    }
    const std::string& command = words[0];
    if (command == "--help" || command == "-h" || command == "help") {
        arguments.action = Action::Help;
        return true;
    }
    if (command == "detect")
        arguments.action = Action::Detect;
    else if (command == "vend")
        arguments.action = Action::Vend;
    else if (command == "monitor")
        arguments.action = Action::Monitor;
    else {
        problem = "unknown command '" + command + "'";
        return false;
    }

    std::vector<std::string> positional;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        bool hasValue = i + 1 < words.size();
        if (word == "--ports") {
            if (!hasValue || !ParsePorts(words[++i], arguments)) {
                problem =
                    "--ports takes FIRST-LAST, two port numbers from 1 to 255, the first not above the last";
                return false;
            }
        } else if (word == "--timeout" && arguments.action == Action::Vend) {
            long seconds;
            if (!hasValue || !ParseNumber(words[++i], 1, 86400, seconds)) {
                problem = "--timeout takes a number of seconds from 1 to 86400";
                return false;
            }
            arguments.timeoutSeconds = static_cast<int>(seconds);
        } else if (word == "--selection-first" && arguments.action == Action::Vend) {
            arguments.selectionFirst = true;
        } else if (word == "--authorization-first" && arguments.action == Action::Vend) {
            arguments.selectionFirst = false;
        } else if (!word.empty() && word[0] == '-' && word.size() > 1 &&
                   !std::isdigit(static_cast<unsigned char>(word[1]))) {
            problem = "unknown option '" + word + "' for " + command;
            return false;
        } else {
            positional.push_back(word);
        }
    }

    if (arguments.action != Action::Vend) {
        if (!positional.empty()) {
            problem = "unexpected argument '" + positional[0] + "'";
            return false;
        }
        return true;
    }
    long value;
    if (positional.empty() || !ParseNumber(positional[0], 1, INT_MAX, value)) {
        problem = "vend needs an AMOUNT above 0 in the smallest currency unit";
        return false;
    }
    arguments.amount = static_cast<int>(value);
    if (positional.size() > 1) {
        if (!ParseNumber(positional[1], 0, INT_MAX, value)) {
            problem = "PRODUCT must be a whole number from 0 up";
            return false;
        }
        arguments.product = static_cast<int>(value);
    }
    if (positional.size() > 2) {
        problem = "unexpected argument '" + positional[2] + "'";
        return false;
    }
    return true;
}

} // namespace cassivo::reader_tool
