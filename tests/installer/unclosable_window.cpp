// A window that the setup program takes for a running Cassivo and that does not close when asked:
// a top-level dialog captioned "Cassivo" without a dialog procedure, so WM_CLOSE does nothing.
// Ends by itself after SECONDS seconds.
//
//   unclosable-window SECONDS
#include <windows.h>

#include <chrono>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    const std::chrono::seconds lifetime{argc == 2 ? std::wcstoul(argv[1], nullptr, 10) : 60};
    HWND window =
        CreateWindowExW(0, WC_DIALOG, L"Cassivo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                        CW_USEDEFAULT, 300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return 1;
    SetTimer(nullptr, 0, static_cast<UINT>(std::chrono::milliseconds{lifetime}.count()), nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && !message.hwnd)
            break;
        DispatchMessageW(&message);
    }
    DestroyWindow(window);
    return 0;
}
