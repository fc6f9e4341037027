// Every message box of the program goes through ShowMessageBox, captioned with the program's
// name. A test replaces the handler to see the box and answer it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace cassivo {

struct MessageBoxRequest {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = MB_OK; // buttons and icon, as MessageBoxW takes them
};

// Returns the id of the button that closed the box (IDOK, IDYES, IDNO ...).
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows text with the caption "Cassivo" and the given buttons and icon, owned by owner.
int ShowMessageBox(HWND owner, const std::wstring& text, UINT type);

// Replaces the handler for the whole process and returns the one before; an empty handler puts
// the system's message box back. Call it only while no message box is being shown.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace cassivo
