// The command line of cassivo-reader, the reader test tool.
#pragma once

#include "tool_command_line.h"

#include <string>
#include <vector>

namespace cassivo::reader_tool {

enum class Action { Detect, Vend, Monitor, Help };

struct Arguments {
    Action action = Action::Help;
    int firstPort = 1; // inclusive
    int lastPort = 19; // inclusive
    int amount = 0;    // smallest currency unit
    int product = 1;
    bool selectionFirst = true;
    int timeoutSeconds = 60;
};

// Exit codes.
constexpr int kExitApproved = 0;
constexpr int kExitNoAdapter = 2;
constexpr int kExitDeclined = 3;
constexpr int kExitCancelled = 4;
constexpr int kExitUsage = tool::kExitUsage;

extern const char* const kUsage;

// False with a message for arguments that make no sense; --help, -h and help are Action::Help.
bool ParseArguments(const std::vector<std::string>& words, Arguments& arguments, std::string& problem);

} // namespace cassivo::reader_tool
