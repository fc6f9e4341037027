// An in-memory desktop of fake windows for tests of the photo booth link: top-level windows front
// to back with their captions, child windows with class names and texts, and a record of every
// WM_COPYDATA message sent. Texts are cut to the sizes the real desktop reads.
#pragma once

#include "booth/desktop.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace cassivo::testing {

// The system error for a window that does not exist (any more).
constexpr std::uint32_t kErrorInvalidWindowHandle = 1400;

// UTF-16 units as a wide string; an unpaired surrogate becomes U+FFFD.
inline std::wstring FromUtf16(std::u16string_view units) {
    if constexpr (sizeof(wchar_t) == 2)
        return std::wstring(units.begin(), units.end());
    auto isHigh = [](char32_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    auto isLow = [](char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    std::wstring text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t unit = units[i];
        if (isHigh(unit) && i + 1 < units.size() && isLow(units[i + 1]))
            text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00)));
        else
            text.push_back(static_cast<wchar_t>(isHigh(unit) || isLow(unit) ? 0xFFFD : unit));
    }
    return text;
}

class FakeDesktop : public Desktop {
public:
    struct SentMessage {
        WindowHandle target = 0;
        std::uintptr_t dwData = 0;
        std::uint32_t cbData = 0;
        std::u16string units;            // the cbData bytes as UTF-16 units
        char16_t unitAfterData = 0xFFFF; // the unit in memory right after them
        std::wstring Text() const { return FromUtf16(units); }
    };

    // A top-level window behind all windows added before; its handle.
    WindowHandle AddWindow(std::wstring caption) { return Add(0, L"", std::move(caption)); }
    // A window inside parent, behind its other children.
    WindowHandle AddChild(WindowHandle parent, std::wstring className, std::wstring text) {
        return Add(parent, std::move(className), std::move(text));
    }
    void SetText(WindowHandle window, std::wstring text) { Find(window)->text = std::move(text); }
    // The window and everything inside it close.
    void Close(WindowHandle window) {
        std::vector<WindowHandle> closing{window};
        for (std::size_t i = 0; i < closing.size(); ++i)
            for (const FakeWindow& w : windows)
                if (w.parent == closing[i])
                    closing.push_back(w.handle);
        std::erase_if(windows, [&](const FakeWindow& w) {
            return std::find(closing.begin(), closing.end(), w.handle) != closing.end();
        });
    }
    // From now on the system refuses messages to window with this error (kErrorTimeout: the
    // application does not answer).
    void RefuseMessages(WindowHandle window, std::uint32_t error) { Find(window)->refusal = error; }

    void EnumerateTopLevelWindows(const TopLevelVisitor& visit) override {
        ++topLevelEnumerations;
        for (const FakeWindow& w : std::vector<FakeWindow>(windows)) {
            if (w.parent != 0)
                continue;
            ++topLevelWindowsVisited;
            if (!visit(w.handle, Cut(w.text, kCaptionBufferChars)))
                return;
        }
    }

    std::wstring ReadCaption(WindowHandle window) override {
        ++captionReads;
        const FakeWindow* w = Find(window);
        return w != nullptr ? std::wstring(Cut(w->text, kCaptionBufferChars)) : std::wstring();
    }

    void EnumerateChildWindows(WindowHandle parent, const ChildVisitor& visit) override {
        childEnumerations.push_back(parent);
        VisitChildren(parent, visit);
    }

    CopyDataOutcome SendCopyData(WindowHandle target, std::uintptr_t dwData, const void* data,
                                 std::uint32_t byteCount) override {
        FakeWindow* window = Find(target);
        if (window == nullptr)
            return {0, kErrorInvalidWindowHandle, false};
        if (window->refusal != 0)
            return {0, window->refusal, false};
        SentMessage message{target, dwData, byteCount, std::u16string(byteCount / 2, u'\0')};
        std::memcpy(message.units.data(), data, message.units.size() * sizeof(char16_t));
        // The sender keeps a terminating zero after the data; a receiver would not see it.
        std::memcpy(&message.unitAfterData, static_cast<const char*>(data) + byteCount, sizeof(char16_t));
        sent.push_back(message);
        return {1, 0, true};
    }

    std::vector<SentMessage> sent;
    int topLevelEnumerations = 0;
    int topLevelWindowsVisited = 0;
    int captionReads = 0;
    std::vector<WindowHandle> childEnumerations; // the parents whose children were enumerated

private:
    struct FakeWindow {
        WindowHandle handle;
        WindowHandle parent;
        std::wstring className;
        std::wstring text;
        std::uint32_t refusal = 0;
    };

    WindowHandle Add(WindowHandle parent, std::wstring className, std::wstring text) {
        WindowHandle handle = nextHandle;
        nextHandle += 4;
        windows.push_back(FakeWindow{handle, parent, std::move(className), std::move(text)});
        return handle;
    }

    void VisitChildren(WindowHandle parent, const ChildVisitor& visit) {
        for (const FakeWindow& w : std::vector<FakeWindow>(windows))
            if (w.parent == parent) {
                visit(w.handle, Cut(w.className, kTextBufferChars), Cut(w.text, kTextBufferChars));
                VisitChildren(w.handle, visit);
            }
    }

    FakeWindow* Find(WindowHandle window) {
        for (FakeWindow& w : windows)
            if (w.handle == window)
                return &w;
        return nullptr;
    }

    static std::wstring_view Cut(const std::wstring& text, std::size_t bufferChars) {
        return std::wstring_view(text).substr(0, bufferChars - 1);
    }

    std::vector<FakeWindow> windows; // in the order added: siblings front to back
    WindowHandle nextHandle = 0x100;
};

} // namespace cassivo::testing
