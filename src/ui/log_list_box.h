// CMyListBox: the event log list of the main window (control 1026), with its context menu. A right
// click opens a menu with "Clear log" (command 32774) and "Save log to file..." (32775); the
// list owns the menu, so the commands come to the list itself. Everything else goes to the list
// box as usual.
#pragma once

#include "controller/event_log.h"

#include <windows.h>

namespace cassivo {

class CMyListBox {
public:
    CMyListBox() = default;
    ~CMyListBox() { Detach(); }
    CMyListBox(const CMyListBox&) = delete;
    CMyListBox& operator=(const CMyListBox&) = delete;

    // Takes over the messages of list, whose lines log clears and saves.
    void Attach(HWND list, EventLog& log);
    void Detach();

    HWND Handle() const { return list; }

    void OnRButtonDown(POINT clientPoint);
    void OnClearLog();
    // Asks for a file name and saves the lines; an empty list is refused with "Log is empty", and
    // a file that cannot be written is reported.
    void OnSaveLog();

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self) noexcept;
    // The window the list's dialogs and message boxes belong to: the main window.
    HWND Owner() const;

    HWND list = nullptr;
    EventLog* log = nullptr;
};

} // namespace cassivo
