// An in-memory desktop of fake windows for tests of the photo booth link: top-level windows front
// to back with their captions, child windows with class names and texts, and a record of every
// WM_COPYDATA message sent. Texts are cut to the sizes the real desktop reads.
#pragma once

#include "booth/desktop.h"
#include "booth/utf16_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace cassivo::testing {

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
    // From now on the system refuses messages to window with this error.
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
            return {0, kErrorInvalidWindowHandle};
        if (window->refusal != 0)
            return {0, window->refusal};
        SentMessage message{target, dwData, byteCount, std::u16string(byteCount / 2, u'\0')};
        std::memcpy(message.units.data(), data, message.units.size() * sizeof(char16_t));
        // The sender keeps a terminating zero after the data; a receiver would not see it.
        std::memcpy(&message.unitAfterData, static_cast<const char*>(data) + byteCount, sizeof(char16_t));
        sent.push_back(message);
        return {1, 0};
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
