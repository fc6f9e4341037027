// The command line of booth-sim: which photo booth application it imitates, its windows, and how
// it reacts to the commands it receives.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace boothsim {

// The windows booth-sim can open; what each shows is in HelpText().
enum class WindowKind { Main, Booth, Viscora, Kiosk, Windowed, Decoy };

const wchar_t* KindName(WindowKind kind);

// One step of a reaction: after delay (counted from the step before) show status.
struct ReactionStep {
    std::chrono::milliseconds delay{0};
    std::wstring status;
};

// What to do when the command with exactly this text arrives.
struct Reaction {
    std::wstring command;
    std::vector<ReactionStep> steps;
};

struct SimOptions {
    int mode = 0;
    std::vector<WindowKind> windows; // front to back
    std::wstring status = L"Ready";
    std::wstring viscoraVersion = L"1.2";
    int staticTexts = 4;
    std::wstring logFile;
    std::vector<Reaction> reactions;
    bool help = false;
};

// False with a message in error when the command line is not understood.
bool ParseOptions(const std::vector<std::wstring>& args, SimOptions& options, std::wstring& error);

std::wstring HelpText();

} // namespace boothsim
