#include "sim_options.h"

#include "platform/text.h"
#include "tool_command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace boothsim {
namespace {

struct KindInfo {
    WindowKind kind;
    const wchar_t* name;
    int mode;
};

// A kind needs a row here to be accepted by --windows and to have a name in the output. Its mode
// is the only one in which --windows may list it.
constexpr KindInfo kKinds[] = {
    {WindowKind::Main, L"main", 0},         {WindowKind::Booth, L"booth", 0},
    {WindowKind::Viscora, L"viscora", 1},   {WindowKind::Kiosk, L"kiosk", 2},
    {WindowKind::Windowed, L"windowed", 2}, {WindowKind::Decoy, L"decoy", 2},
};

const KindInfo* FindKind(const std::wstring& name) {
    for (const KindInfo& info : kKinds)
        if (name == info.name)
            return &info;
    return nullptr;
}

// The order is front to back, as BoothWindows::Open stacks them. Mode 0 falls under default.
std::vector<WindowKind> DefaultWindows(int mode) {
    switch (mode) {
    case 1:
        return {WindowKind::Viscora};
    case 2:
        return {WindowKind::Kiosk, WindowKind::Windowed};
    default:
        return {WindowKind::Booth, WindowKind::Main};
    }
}

// Fills windows in list order and stops at the first bad name, leaving those before it in place. A
// kind listed twice is kept twice.
bool ParseWindows(const std::wstring& list, int mode, std::vector<WindowKind>& windows, std::wstring& error) {
    windows.clear();
    std::size_t start = 0;
    // For "booth,main" the comma at 5 ends the first name and start becomes 6; no further comma is
    // found, so the second name ends the loop. The <= lets a trailing comma yield an empty name,
    // which is refused as unknown instead of being ignored.
    while (start <= list.size()) {
        std::size_t comma = list.find(L',', start);
        std::wstring name =
            list.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        const KindInfo* info = FindKind(name);
        if (info == nullptr) {
            error = L"unknown window \"" + name + L"\"";
            return false;
        }
        if (info->mode != mode) {
            error = L"window \"" + name + L"\" does not belong to mode " + std::to_wstring(mode);
            return false;
        }
        windows.push_back(info->kind);
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    return true;
}

} // namespace

const wchar_t* KindName(WindowKind kind) {
    for (const KindInfo& info : kKinds)
        if (info.kind == kind)
            return info.name;
    return L"?";
}

bool ParseOptions(const std::vector<std::wstring>& args, SimOptions& options, std::wstring& error) {
    if (std::ranges::find(args, L"/?") != args.end()) {
        options.help = true;
        return true;
    }
    using cassivo::Utf8ToWide;
    std::string windowList;
    std::string status = cassivo::WideToUtf8(options.status);
    std::string viscoraVersion = cassivo::WideToUtf8(options.viscoraVersion);
    std::string logFile = cassivo::WideToUtf8(options.logFile);
    CLI::App app("booth-sim");
    app.add_option("--mode", options.mode)->check(CLI::Range(0, 2));
    app.add_option("--windows", windowList);
    app.add_option("--status", status);
    app.add_option("--viscora-version", viscoraVersion);
    app.add_option("--static-texts", options.staticTexts)->check(CLI::Range(0, 9));
    app.add_option("--log", logFile);

    // A reaction follows the order of its options, so each is taken as it is parsed.
    std::chrono::milliseconds pendingDelay{0};
    bool delayPending = false;
    auto startReaction = [&](const std::string& command) {
        if (delayPending)
            throw CLI::ValidationError("--after", "must be followed by --show");
        options.reactions.push_back(Reaction{Utf8ToWide(command), {}});
    };
    auto delayNextStep = [&](double seconds) {
        if (options.reactions.empty())
            throw CLI::ValidationError("--after", "must follow --on");
        if (!(seconds >= 0 && seconds <= 3600))
            throw CLI::ValidationError("--after", "takes seconds from 0 to 3600");
        pendingDelay =
            std::chrono::milliseconds{static_cast<std::chrono::milliseconds::rep>(seconds * 1000 + 0.5)};
        delayPending = true;
    };
    auto addStep = [&](const std::string& shown) {
        if (options.reactions.empty())
            throw CLI::ValidationError("--show", "must follow --on");
        options.reactions.back().steps.push_back(ReactionStep{pendingDelay, Utf8ToWide(shown)});
        pendingDelay = std::chrono::milliseconds{0};
        delayPending = false;
    };
    app.add_option_function<std::string>("--on", startReaction)->trigger_on_parse();
    app.add_option_function<double>("--after", delayNextStep)->type_name("SECONDS")->trigger_on_parse();
    app.add_option_function<std::string>("--show", addStep)->trigger_on_parse();

    std::vector<std::string> words;
    for (const std::wstring& arg : args)
        words.push_back(cassivo::WideToUtf8(arg));
    std::string problem;
    switch (cassivo::tool::ParseCommandLine(app, words, problem)) {
    case cassivo::tool::CommandLine::Bad:
        error = Utf8ToWide(problem);
        return false;
    case cassivo::tool::CommandLine::Help:
        options.help = true;
        return true;
    case cassivo::tool::CommandLine::Run:
        break;
    }
    options.status = Utf8ToWide(status);
    options.viscoraVersion = Utf8ToWide(viscoraVersion);
    options.logFile = Utf8ToWide(logFile);

    if (delayPending) {
        error = L"--after must be followed by --show";
        return false;
    }
    for (const Reaction& reaction : options.reactions)
        if (reaction.steps.empty()) {
            error = L"--on \"" + reaction.command + L"\" has no --show";
            return false;
        }
    if (windowList.empty()) {
        options.windows = DefaultWindows(options.mode);
        return true;
    }
    return ParseWindows(Utf8ToWide(windowList), options.mode, options.windows, error);
}

// The raw string prints backslashes as written, so \n in it shows as two characters. The defaults,
// ranges and captions are repeated here by hand and must change together with DefaultWindows,
// ParseOptions and BoothWindows::Caption.
std::wstring HelpText() {
    return LR"(booth-sim: imitates the windows of a photo booth application, as Cassivo sees them.

Usage: booth-sim [options]

  --mode 0|1|2          the application imitated (default 0):
                          0  Fotivo
                          1  Orvane Booth for iPad, through its companion application Viscora
                          2  Orvane Kiosk
  --windows LIST        the windows to open, comma-separated, front to back; a window must
                        belong to the mode (default: 0 "booth,main", 1 "viscora",
                        2 "kiosk,windowed"):
                          main      (0) "Fotivo for Windows - Canon EOS 2000D"
                          booth     (0) "Orvane Systems Photobooth - <status>"
                          viscora   (1) "Viscora v<version>" with static texts
                          kiosk     (2) "Orvane Kiosk - <status>"
                          windowed  (2) "Orvane Kiosk v2.3.1"
                          decoy     (2) "Orvane Kiosk - kiosk.cpp - Microsoft Visual Studio"
  --status TEXT         the status shown at start (default "Ready")
  --viscora-version V   the version in the Viscora caption (default 1.2)
  --static-texts N      the number of static texts in the Viscora window, 0 to 9 (default 4):
                          1  "Orvane Booth for iPad"
                          2  "Connected to Booth iPad\nIP 192.168.1.20"
                          3  "Photo booth\nPrints left: 250\nStatus: <status>"
                          4  and later "Sync: on", "Text 5", ...
                        texts 3 and later lie inside a panel, a Button comes first
  --log FILE            writes every output line to FILE too (the file is created afresh)
  --on COMMAND          starts a reaction to the command with exactly this text
  --show STATUS         adds a step to the reaction: show STATUS
  --after SECONDS       delays the next --show by SECONDS after the step before (decimals
                        allowed; without it the step follows at once)
  --help                shows this text

  A reaction, for example:
    --on "Payment accepted" --show "Taking photos" --after 5 --show "Ready"
  A command that starts a reaction cancels the steps still pending from an earlier one.

Standard input, one command a line:
  status TEXT           shows TEXT as the status and cancels pending reaction steps
  hang SECONDS          stops answering messages for SECONDS, as a hung application does
  quit                  exits; so does the end of standard input

Output, on standard output and in the log file, UTF-8, one line per event, each beginning
with the local time HH:MM:SS.mmm:
  window KIND HANDLE "CAPTION"   each window, front to back, at start
  ready                          all windows are open
  WM_COPYDATA to KIND: dwData=N cbData=N text="TEXT"
  status "TEXT"
  hang SECONDS / answering       the windows stopped and started answering again
  quit
Texts are quoted with \\, \", \n, \r, \t and \xNN escapes.
)";
}

} // namespace boothsim
