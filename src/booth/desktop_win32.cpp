// The desktop through the Win32 window functions.
#include "booth/desktop.h"

#include <windows.h>

#include <exception>

namespace cassivo {
namespace {

HWND ToHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}
WindowHandle ToHandle(HWND window) {
    return reinterpret_cast<WindowHandle>(window);
}

std::wstring_view ReadText(HWND window, wchar_t* buffer, int size) {
    int length = GetWindowTextW(window, buffer, size);
    return std::wstring_view(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The visitor's exceptions must not unwind through the system's enumeration: they are kept,
// the enumeration is stopped, and they are thrown again once it has returned.
template <typename Visitor> struct Enumeration {
    const Visitor& visit;
    std::exception_ptr failure;

    void RethrowFailure() const {
        if (failure)
            std::rethrow_exception(failure);
    }
};

BOOL CALLBACK VisitTopLevelWindow(HWND window, LPARAM param) {
    auto& enumeration = *reinterpret_cast<Enumeration<Desktop::TopLevelVisitor>*>(param);
    wchar_t caption[kCaptionBufferChars];
    try {
        return enumeration.visit(ToHandle(window), ReadText(window, caption, kCaptionBufferChars)) ? TRUE
                                                                                                   : FALSE;
    } catch (...) {
        enumeration.failure = std::current_exception();
        return FALSE;
    }
}

BOOL CALLBACK VisitChildWindow(HWND window, LPARAM param) {
    auto& enumeration = *reinterpret_cast<Enumeration<Desktop::ChildVisitor>*>(param);
    wchar_t className[kTextBufferChars];
    wchar_t text[kTextBufferChars];
    int classLength = GetClassNameW(window, className, kTextBufferChars);
    std::wstring_view classView(className, classLength > 0 ? static_cast<std::size_t>(classLength) : 0);
    try {
        enumeration.visit(ToHandle(window), classView, ReadText(window, text, kTextBufferChars));
        return TRUE;
    } catch (...) {
        enumeration.failure = std::current_exception();
        return FALSE;
    }
}

class Win32Desktop : public Desktop {
public:
    void EnumerateTopLevelWindows(const TopLevelVisitor& visit) override {
        Enumeration<TopLevelVisitor> enumeration{visit, nullptr};
        // No desktop given: the desktop of the calling thread.
        EnumDesktopWindows(nullptr, VisitTopLevelWindow, reinterpret_cast<LPARAM>(&enumeration));
        enumeration.RethrowFailure();
    }

    std::wstring ReadCaption(WindowHandle window) override {
        wchar_t caption[kCaptionBufferChars];
        return std::wstring(ReadText(ToHwnd(window), caption, kCaptionBufferChars));
    }

    void EnumerateChildWindows(WindowHandle parent, const ChildVisitor& visit) override {
        Enumeration<ChildVisitor> enumeration{visit, nullptr};
        EnumChildWindows(ToHwnd(parent), VisitChildWindow, reinterpret_cast<LPARAM>(&enumeration));
        enumeration.RethrowFailure();
    }

    CopyDataOutcome SendCopyData(WindowHandle target, std::uintptr_t dwData, const void* data,
                                 std::uint32_t byteCount) override {
        COPYDATASTRUCT message{static_cast<ULONG_PTR>(dwData), static_cast<DWORD>(byteCount),
                               const_cast<void*>(data)};
        SetLastError(ERROR_SUCCESS);
        DWORD_PTR result = 0;
        // Bounded, and at once for an application that has stopped answering: a photo booth
        // application that hangs must not hang the window's thread with it.
        LRESULT handled = SendMessageTimeoutW(
            ToHwnd(target), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&message),
            SMTO_NORMAL | SMTO_ABORTIFHUNG, static_cast<UINT>(kCopyDataTimeout.count()), &result);
        DWORD error = GetLastError();
        // A time-out that the system reports without an error code is a time-out all the same.
        if (handled == 0 && error == ERROR_SUCCESS)
            error = ERROR_TIMEOUT;
        return CopyDataOutcome{static_cast<std::intptr_t>(result), static_cast<std::uint32_t>(error),
                               handled != 0};
    }
};

} // namespace

Desktop& SystemDesktop() {
    static Win32Desktop desktop;
    return desktop;
}

} // namespace cassivo
