// Screenshots of the setup program's pages for people to look at: starts the setup program, saves
// each page as PNG until the components page, and cancels there, so nothing is installed.
//
//   installer-pages SETUP.exe FOLDER
#include "screenshot.h"
#include "ui_test_support.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using cassivo::testing::SaveScreenshot;
using cassivo::testing::WaitUntil;

constexpr int kNextButton = 1;
constexpr int kCancelButton = 2;

// The setup program's window: captioned "Cassivo x.y.z Setup".
HWND FindSetupWindow(DWORD processId) {
    struct Search {
        DWORD processId;
        HWND found;
    } search{processId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == search->processId && IsWindowVisible(window) && GetDlgItem(window, kNextButton)) {
                search->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The page shown inside the setup window.
HWND CurrentPage(HWND setup) {
    return FindWindowExW(setup, nullptr, L"#32770", nullptr);
}

void Press(HWND setup, int button) {
    SendMessageW(setup, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(setup, button)));
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: installer-pages SETUP.exe FOLDER\n");
        return 64;
    }
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "the setup program did not start (%lu)\n", GetLastError());
        return 1;
    }
    int failures = 0;
    HWND setup = nullptr;
    HWND shown = nullptr;
    const wchar_t* pages[] = {L"installer_welcome.png", L"installer_folder.png", L"installer_components.png"};
    for (const wchar_t* name : pages) {
        HWND page = nullptr;
        bool appeared = WaitUntil([&] {
            setup = setup ? setup : FindSetupWindow(process.dwProcessId);
            page = setup ? CurrentPage(setup) : nullptr;
            return page && page != shown && IsWindowVisible(page);
        });
        if (!appeared) {
            std::fprintf(stderr, "the page for %ls did not appear\n", name);
            ++failures;
            break;
        }
        shown = page;
        std::string error;
        if (SaveScreenshot(setup, std::wstring(argv[2]) + L"\\" + name, error))
            std::printf("screenshot: %ls\n", name);
        else {
            std::fprintf(stderr, "%ls: %s\n", name, error.c_str());
            ++failures;
        }
        Press(setup, name == pages[std::size(pages) - 1] ? kCancelButton : kNextButton);
    }
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(cassivo::testing::kDeadline.count())) !=
        WAIT_OBJECT_0) {
        std::fprintf(stderr, "the setup program did not end when cancelled\n");
        TerminateProcess(process.hProcess, 1);
        ++failures;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return failures == 0 ? 0 : 1;
}
