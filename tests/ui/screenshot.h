// Screenshots of the program's windows for people to look at, written as PNG files into the
// build tree. What the window shows is read back from its own drawing once it has painted
// everything; without a window manager on the test display there is no frame around it.
#pragma once

#include "ui_test_support.h"

#include <windows.h>

// GDI+ needs the COM declarations that a lean windows.h leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <string>

namespace cassivo::testing {

namespace screenshot_detail {

// Whether the window or any of its children still has something to paint.
inline bool HasUpdateRegion(HWND window) {
    if (GetUpdateRect(window, nullptr, FALSE))
        return true;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child) && HasUpdateRegion(child))
            return true;
    return false;
}

} // namespace screenshot_detail

// Writes the client area of window to path as PNG; false, with the reason in error, when it
// cannot.
inline bool SaveScreenshot(HWND window, const std::wstring& path, std::string& error) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (!WaitUntil([&] { return !screenshot_detail::HasUpdateRegion(window); })) {
        error = "the window did not finish painting";
        return false;
    }
    // One more round trip through the window's thread, so that its last drawing is done.
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(kDeadline.count()), nullptr);

    RECT client;
    GetClientRect(window, &client);
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, client.right, client.bottom);
    HGDIOBJ before = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
    SelectObject(memory, before);
    DeleteDC(memory);
    ReleaseDC(window, source);

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    bool saved = false;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        // The PNG encoder of GDI+.
        const CLSID png = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        Gdiplus::GpBitmap* image = nullptr;
        if (Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == Gdiplus::Ok) {
            saved =
                Gdiplus::DllExports::GdipSaveImageToFile(image, path.c_str(), &png, nullptr) == Gdiplus::Ok;
            Gdiplus::DllExports::GdipDisposeImage(image);
        }
        Gdiplus::GdiplusShutdown(token);
    }
    DeleteObject(bitmap);
    if (!saved)
        error = "the PNG file could not be written";
    return saved;
}

} // namespace cassivo::testing
