// window-message ACTION CAPTION [ID [TEXT]]: what the setup program or an operator's click does to
// a window of a running program, from another process, and what the operator reads there. The
// window is the first visible top-level dialog captioned CAPTION (whose caption begins with it when
// it ends with "*"), waited for up to 10 s.
//   window-message click CAPTION ID         clicks button ID (posted, so its handler may open a dialog)
//   window-message settext CAPTION ID TEXT  sets the text of control ID, as typing does
//   window-message read CAPTION             prints the texts of its static controls, one a line
//   window-message close CAPTION            posts WM_CLOSE, as the setup program does
// Exits with 0 once done, 1 when no such window or control is there, 2 on bad usage.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
    std::wstring caption;
    HWND found = nullptr;

    bool Matches(const std::wstring& text) const {
        if (!caption.empty() && caption.back() == L'*')
            return text.rfind(caption.substr(0, caption.size() - 1), 0) == 0;
        return text == caption;
    }
};

BOOL CALLBACK PrintStatic(HWND control, LPARAM) {
    wchar_t name[16] = {};
    wchar_t text[1024] = {};
    GetClassNameW(control, name, 16);
    if (_wcsicmp(name, L"Static") == 0 && GetWindowTextW(control, text, 1024) > 0)
        std::printf("%ls\n", text);
    return TRUE;
}

BOOL CALLBACK Look(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    wchar_t name[16] = {};
    wchar_t caption[256] = {};
    GetClassNameW(window, name, 16);
    GetWindowTextW(window, caption, 256);
    if (IsWindowVisible(window) && std::wstring(name) == L"#32770" && search.Matches(caption)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindDialog(const std::wstring& caption) {
    for (int waited = 0; waited < 10000; waited += 100) {
        Search search{caption};
        EnumWindows(Look, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        Sleep(100);
    }
    return nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring action = argc > 1 ? argv[1] : L"";
    const int needed = action == L"close" || action == L"read" ? 3
                       : action == L"click"                    ? 4
                       : action == L"settext"                  ? 5
                                                               : 0;
    if (needed == 0 || argc != needed) {
        std::fputs("usage: window-message click|settext|read|close CAPTION [ID [TEXT]]\n", stderr);
        return 2;
    }
    HWND window = FindDialog(argv[2]);
    if (!window) {
        std::fprintf(stderr, "window-message: no window captioned %ls\n", argv[2]);
        return 1;
    }
    if (action == L"close")
        return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    if (action == L"read") {
        EnumChildWindows(window, PrintStatic, 0);
        return 0;
    }
    const int id = static_cast<int>(std::wcstol(argv[3], nullptr, 10));
    HWND control = GetDlgItem(window, id);
    if (!control) {
        std::fprintf(stderr, "window-message: the window has no control %d\n", id);
        return 1;
    }
    if (action == L"click")
        return PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control))
                   ? 0
                   : 1;
    return SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4])) ? 0 : 1;
}
