// Any bytes as an action settings file: loading never crashes, never changes the working copy
// when it refuses the file, keeps every list within 50 actions, and what it loads saves and
// loads back unchanged.
#include "settings/action_settings_file.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace cassivo;

namespace {

std::wstring TempFile(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + name)).wstring();
}

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "action file fuzz: %s\n", what);
        std::abort();
    }
}

Settings Working() {
    Settings working;
    working.connectionMode = ConnectionMode::IPad;
    working.fotivoActions.resize(2);
    working.iPadActions.resize(3);
    working.kioskActions.resize(4);
    return working;
}

// The two files of the run, removed when the fuzzer exits.
struct Files {
    std::wstring input = TempFile("-action-file-input.xml");
    std::wstring output = TempFile("-action-file-output.xml");
    ~Files() {
        std::error_code ignored;
        std::filesystem::remove(input, ignored);
        std::filesystem::remove(output, ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Files files;
    const std::wstring& input = files.input;
    const std::wstring& output = files.output;
    std::FILE* file = std::fopen(std::filesystem::path(input).c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    Settings working = Working();
    Outcome outcome = LoadActionSettings(input, working);
    if (!outcome.succeeded) {
        Check(working == Working(), "a refused file changed the working copy");
        Check(!outcome.message.empty(), "a refused file without a message");
        return 0;
    }
    Check(outcome.message.empty(), "a loaded file with a message");
    for (int mode = 0; mode < 3; ++mode)
        Check(ActionsOfMode(working, static_cast<ConnectionMode>(mode)).size() <= kMaxActions,
              "a list beyond 50 actions");

    Check(SaveActionSettings(output, working, L"1.0").succeeded, "saving failed");
    Settings reloaded = Working();
    Check(LoadActionSettings(output, reloaded).succeeded, "a saved file was refused");
    Check(reloaded.alwaysIdle == working.alwaysIdle, "alwaysIdle changed on the way");
    Check(reloaded.connectionMode == working.connectionMode, "connectionMode changed on the way");
    Check(ActionsOfMode(reloaded, working.connectionMode) == ActionsOfMode(working, working.connectionMode),
          "actions changed on the way");
    return 0;
}
