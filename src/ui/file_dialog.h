// Every file dialog of the program goes through ShowFileDialog. A test replaces the handler to
// see the request and answer it with a path, or cancel it.
//
// What a dialog allows follows from its kind, the same for every dialog of the program: a save
// dialog asks before a file is replaced, hides the read-only box and leaves the current folder
// as it is; an open dialog takes only a file that exists; both can be resized. A folder dialog
// takes a folder of the file system (a drive's or a network share's), starting at fileName.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <functional>
#include <optional>
#include <string>

namespace cassivo {

struct FileDialogRequest {
    HWND owner = nullptr;
    bool save = false;   // a save dialog; otherwise an open dialog
    bool folder = false; // a folder dialog: filter and defaultExtension do not apply
    std::wstring filter; // pairs of description and pattern, each followed by "|", then "|"
    std::wstring title;
    std::wstring defaultExtension; // without the dot; empty for none
    std::wstring fileName;         // the name the dialog starts with; empty for none
};

// The chosen path, or nothing when the dialog was cancelled or could not be shown.
using FileDialogHandler = std::function<std::optional<std::wstring>(const FileDialogRequest&)>;

std::optional<std::wstring> ShowFileDialog(const FileDialogRequest& request);

// Replaces the handler for the whole process and returns the one before; an empty handler puts
// the system's file dialogs back. Call it only while no file dialog is being shown.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

} // namespace cassivo
