// The windows of other applications on this desktop, as the photo booth link sees them: their
// captions, their child windows' class names and texts, and WM_COPYDATA messages sent to them.
// Windows: desktop_win32.cpp; tests: an in-memory desktop (tests/support/fake_desktop.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cassivo {

// A window of any application; 0 is no window.
using WindowHandle = std::uintptr_t;

// Texts are read into fixed buffers that hold one character less than their size and a zero:
// captions of top-level windows at most 255 characters, class names and child texts at most 1023.
constexpr std::size_t kCaptionBufferChars = 256;
constexpr std::size_t kTextBufferChars = 1024;

// The system errors that the callers act on: the receiver runs with higher privileges; the
// receiver did not answer in time (or has stopped answering messages altogether).
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorTimeout = 1460;

// How long a WM_COPYDATA message waits for the receiver to handle it. A photo booth application
// that takes longer, or has stopped answering, is not waited for: the window's thread goes on.
constexpr std::chrono::milliseconds kCopyDataTimeout = std::chrono::seconds{2};

// What came of a WM_COPYDATA message.
struct CopyDataOutcome {
    std::intptr_t result = 0;    // what the receiver's window procedure returned
    std::uint32_t lastError = 0; // the system's error for the call; 0 when it reported none
    bool handled = false;        // the receiver's window procedure handled the message and returned
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Called for each top-level window of the caller's desktop, front to back, with its caption
    // (empty when it has none or it cannot be read). Returning false stops the enumeration.
    using TopLevelVisitor = std::function<bool(WindowHandle window, std::wstring_view caption)>;
    virtual void EnumerateTopLevelWindows(const TopLevelVisitor& visit) = 0;

    // The caption of one top-level window, as the enumeration gives it; empty when the window has
    // none, cannot be read or no longer exists.
    virtual std::wstring ReadCaption(WindowHandle window) = 0;

    // Called for every window inside parent, grandchildren included, in the system's order.
    using ChildVisitor =
        std::function<void(WindowHandle window, std::wstring_view className, std::wstring_view text)>;
    virtual void EnumerateChildWindows(WindowHandle parent, const ChildVisitor& visit) = 0;

    // Sends WM_COPYDATA (wParam 0) carrying dwData and the byteCount bytes at data, and returns
    // once the receiver has handled it, or after kCopyDataTimeout at the latest (at once when the
    // receiver has stopped answering messages): then handled is false and lastError is
    // kErrorTimeout. The bytes only need to live for the call.
    virtual CopyDataOutcome SendCopyData(WindowHandle target, std::uintptr_t dwData, const void* data,
                                         std::uint32_t byteCount) = 0;
};

#ifdef _WIN32
// The desktop of the calling thread, through the Win32 window functions.
Desktop& SystemDesktop();
#endif

} // namespace cassivo
