/*
 * Creates the simulator's top-level windows, takes the WM_COPYDATA messages sent to them and
 * redraws them when the status changes. Open registers the classes and creates one window per
 * requested kind. WindowProc finds a window's record through GWLP_USERDATA and passes the message
 * to Handle, which gives received commands to the callback. ShowStatus replaces the one shared
 * status, which the captions, the status text and Paint read. Nothing here locks, so status
 * changes belong on the thread that created the windows.
 */
#include "booth_windows.h"

namespace boothsim {
namespace {

const wchar_t* const kWindowClass = L"BoothSimWindow";
const wchar_t* const kPanelClass = L"BoothSimPanel";

// index counts from zero, so index 4 gives "Text 5". Only index 2 contains the status, which is
// why ShowStatus rebuilds just that text.
std::wstring ViscoraText(int index, const std::wstring& status) {
    switch (index) {
    case 0:
        return L"Orvane Booth for iPad";
    case 1:
        return L"Connected to Booth iPad\nIP 192.168.1.20";
    case 2:
        return L"Photo booth\nPrints left: 250\nStatus: " + status;
    case 3:
        return L"Sync: on";
    default:
        return L"Text " + std::to_wstring(index + 1);
    }
}

bool RegisterClasses(HINSTANCE instance, WNDPROC windowProc) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Win32 expects a system colour index plus one here, so that colour index 0 is not taken for
    // "no brush".
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass) == 0)
        return false;
    // The panel only holds child texts and has no Window record, so its messages go straight to
    // the default procedure.
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = kPanelClass;
    return RegisterClassExW(&windowClass) != 0;
}

HWND CreateChild(const wchar_t* className, const std::wstring& text, HWND parent, int x, int y, int width,
                 int height) {
    return CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

} // namespace

// options is kept by reference and must outlive this object. status starts as a copy, so later
// changes leave options.status at its starting value.
BoothWindows::BoothWindows(const SimOptions& options, CommandHandler onCommand)
    : options(options), onCommand(std::move(onCommand)), status(options.status) {}

// The windows are left to the end of the process: destroying them one by one makes Wine wait for
// a window manager to withdraw each of them, which there is none of under Xvfb. They only stop
// reaching this object.
BoothWindows::~BoothWindows() {
    for (const auto& window : windows)
        if (window->handle != nullptr)
            SetWindowLongPtrW(window->handle, GWLP_USERDATA, 0);
}

std::wstring BoothWindows::Caption(WindowKind kind, const SimOptions& options, const std::wstring& status) {
    switch (kind) {
    case WindowKind::Main:
        return L"Fotivo for Windows - Canon EOS 2000D";
    case WindowKind::Booth:
        return L"Orvane Systems Photobooth - " + status;
    case WindowKind::Viscora:
        return L"Viscora v" + options.viscoraVersion;
    case WindowKind::Kiosk:
        return L"Orvane Kiosk - " + status;
    case WindowKind::Windowed:
        return L"Orvane Kiosk v2.3.1";
    case WindowKind::Decoy:
        return L"Orvane Kiosk - kiosk.cpp - Microsoft Visual Studio";
    }
    return L"";
}

bool BoothWindows::Open(std::wstring& error) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterClasses(instance, WindowProc)) {
        error = L"cannot register the window classes";
        return false;
    }
    for (WindowKind kind : options.windows) {
        // Each record has its own allocation because its window keeps a raw pointer to it, which
        // must stay valid while the vector grows. owner is filled in before creation, since
        // messages already arrive during CreateWindowExW.
        auto window = std::make_unique<Window>();
        window->kind = kind;
        window->owner = this;
        windows.push_back(std::move(window));
    }
    // Created and raised from the back to the front, so that the first window listed ends on top.
    int offset = 40 * static_cast<int>(windows.size());
    // Each window nearer the front sits 40 pixels further up and left: of two windows, the back
    // one opens at 80,80 and the first listed at 40,40.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it, offset -= 40) {
        Window& window = **it;
        window.handle = CreateWindowExW(0, kWindowClass, Caption(window.kind, options, status).c_str(),
                                        WS_OVERLAPPEDWINDOW, offset, offset, 480, 360, nullptr, nullptr,
                                        instance, &window);
        if (window.handle == nullptr) {
            error = L"cannot create the window " + std::wstring(KindName(window.kind));
            return false;
        }
        if (window.kind == WindowKind::Viscora)
            AddViscoraTexts(window);
        // The window was created hidden and appears only here, once its children exist.
        // SWP_NOACTIVATE raises it without taking the focus.
        SetWindowPos(window.handle, HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    return true;
}

// A Button first, the first two texts directly inside the window, the others inside a panel.
void BoothWindows::AddViscoraTexts(Window& window) {
    CreateChild(L"Button", L"Disconnect", window.handle, 360, 8, 100, 26);
    HWND panel = nullptr;
    for (int i = 0; i < options.staticTexts; ++i) {
        std::wstring text = ViscoraText(i, status);
        if (i < 2) {
            CreateChild(L"Static", text, window.handle, 8, 8 + 44 * i, 340, 40);
            continue;
        }
        // The panel is made for the first text that needs it, so with two texts or fewer there is
        // no panel and statusText stays null, which ShowStatus checks for.
        if (panel == nullptr)
            panel = CreateChild(kPanelClass, L"", window.handle, 8, 96, 440, 160);
        // The status text is taller because it has three lines. Later texts start at 60 and step
        // by 20, so i = 4 lands at 80 within the panel.
        HWND control = i == 2 ? CreateChild(L"Static", text, panel, 0, 0, 340, 56)
                              : CreateChild(L"Static", text, panel, 0, 60 + 20 * (i - 3), 340, 18);
        if (i == 2)
            window.statusText = control;
    }
}

void BoothWindows::ShowStatus(const std::wstring& newStatus) {
    status = newStatus;
    for (const auto& window : windows) {
        switch (window->kind) {
        case WindowKind::Booth:
        case WindowKind::Kiosk:
            SetWindowTextW(window->handle, Caption(window->kind, options, status).c_str());
            break;
        case WindowKind::Viscora:
            if (window->statusText != nullptr)
                SetWindowTextW(window->statusText, ViscoraText(2, status).c_str());
            break;
        default:
            break;
        }
        // Windows whose caption lacks the status are redrawn too, because Paint writes it in the
        // client area of every kind.
        InvalidateRect(window->handle, nullptr, TRUE);
    }
}

LRESULT CALLBACK BoothWindows::WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    // There is no record before WM_NCCREATE, which some messages precede, nor after the destructor
    // or WM_NCDESTROY has cleared it.
    if (window == nullptr)
        return DefWindowProcW(handle, message, wParam, lParam);
    return window->owner->Handle(*window, handle, message, wParam, lParam);
}

// handle is passed separately because window.handle is not set until CreateWindowExW has returned.
LRESULT BoothWindows::Handle(Window& window, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // The text is copied because the sender's data is valid only while this message is
        // handled. cbData counts bytes, so 32 bytes give 16 characters and an odd last byte is
        // dropped; a terminating null that the sender counted stays in the text.
        ReceivedCommand command{window.kind, data->dwData, data->cbData, L""};
        if (data->lpData != nullptr)
            command.text.assign(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
        window.lastCommand = command.text;
        InvalidateRect(handle, nullptr, TRUE);
        // This runs while the sender still waits in SendMessage, so a status that the callback
        // shows is in place before the sender continues.
        onCommand(command);
        return TRUE;
    }
    case WM_PAINT:
        Paint(window, handle);
        return 0;
    case WM_CLOSE:
        // The simulator ends on "quit" or at the end of its input, not window by window.
        return 0;
    case WM_NCDESTROY:
        window.handle = nullptr;
        SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
        break;
    }
    return DefWindowProcW(handle, message, wParam, lParam);
}

void BoothWindows::Paint(const Window& window, HWND handle) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(handle, &paint);
    RECT area;
    GetClientRect(handle, &area);
    area.left += 8;
    // In the Viscora window the text starts below the panel, which ends at 96 + 160 = 256.
    area.top = window.kind == WindowKind::Viscora ? 264 : 8;
    std::wstring text = L"booth-sim: " + std::wstring(KindName(window.kind)) + L"\nStatus: " + status +
                        L"\nLast command: " + window.lastCommand;
    DrawTextW(dc, text.c_str(), -1, &area, DT_LEFT | DT_TOP | DT_NOPREFIX);
    EndPaint(handle, &paint);
}

} // namespace boothsim
