// The real windows that booth-sim opens: captions and static texts as the imitated photo booth
// application shows them, and the WM_COPYDATA messages they receive.
#pragma once

#include "sim_options.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace boothsim {

// A WM_COPYDATA message as a window received it; text holds the cbData bytes as UTF-16.
struct ReceivedCommand {
    WindowKind kind;
    std::uintptr_t dwData;
    std::uint32_t cbData;
    std::wstring text;
};

class BoothWindows {
public:
    using CommandHandler = std::function<void(const ReceivedCommand&)>;

    BoothWindows(const SimOptions& options, CommandHandler onCommand);
    ~BoothWindows();
    BoothWindows(const BoothWindows&) = delete;
    BoothWindows& operator=(const BoothWindows&) = delete;

    // Opens the windows and stacks them front to back in the order of options.windows.
    bool Open(std::wstring& error);
    // Shows status in the caption or static text that carries it.
    void ShowStatus(const std::wstring& status);

    struct Window {
        WindowKind kind;
        HWND handle = nullptr;
        HWND statusText = nullptr; // the Viscora window's third static text
        std::wstring lastCommand;
        BoothWindows* owner = nullptr;
    };
    // Front to back.
    const std::vector<std::unique_ptr<Window>>& Windows() const { return windows; }

    static std::wstring Caption(WindowKind kind, const SimOptions& options, const std::wstring& status);

private:
    static LRESULT CALLBACK WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(Window& window, HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    void AddViscoraTexts(Window& window);
    void Paint(const Window& window, HWND handle);

    const SimOptions& options;
    CommandHandler onCommand;
    std::wstring status;
    std::vector<std::unique_ptr<Window>> windows;
};

} // namespace boothsim
