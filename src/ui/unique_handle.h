// Move-only owners of Win32 handles: the handle is released exactly once, by the owner that
// holds it last.
#pragma once

#include <windows.h>

#include <utility>

namespace cassivo {

// Owns one handle and passes it to Release when the owner is destroyed, reset or assigned over;
// null means nothing is owned. Moving from an owner leaves null in it, so its destructor then
// releases nothing.
template <typename Handle, auto Release> class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle(handle) {}
    ~UniqueHandle() { Reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // Without this test, moving an owner onto itself would release the handle and leave the
        // owner empty.
        if (this != &other) {
            Reset();
            handle = std::exchange(other.handle, nullptr);
        }
        return *this;
    }

    Handle Get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }

    void Reset(Handle replacement = nullptr) {
        if (handle != nullptr)
            Release(handle);
        handle = replacement;
    }

private:
    Handle handle = nullptr;
};

using UniqueMenu = UniqueHandle<HMENU, &DestroyMenu>;

} // namespace cassivo
