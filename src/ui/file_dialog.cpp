/*
 * A request goes to the installed handler when there is one, and otherwise to the shell's folder
 * browser or the common open and save dialogs. Both system routes start from the request's
 * fileName and return a path, or nothing after a cancel or a failure. The handler sits in one
 * process-wide slot that is read and swapped without a lock.
 */
#include "ui/file_dialog.h"

#include <shlobj.h>

#include <utility>
#include <vector>

namespace cassivo {

namespace {

// Built on first use, so it exists even for a caller that runs during static initialisation.
FileDialogHandler& CurrentHandler() {
    static FileDialogHandler handler;
    return handler;
}

// Room for the longest path the system takes.
constexpr DWORD kPathBufferChars = 32768;

constexpr DWORD kSaveOptions = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
constexpr DWORD kOpenOptions = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ENABLESIZING;

// Starts the folder dialog at the folder it was given, when there is one.
int CALLBACK StartAtFolder(HWND dialog, UINT message, LPARAM, LPARAM start) {
    // A selection can be set only once the dialog's window exists; TRUE says that start is a path
    // string, not an item list.
    if (message == BFFM_INITIALIZED && start != 0)
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

std::optional<std::wstring> SystemFolderDialog(const FileDialogRequest& request) {
    // The dialog of the new style is made of COM objects of the apartment of the calling thread.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    BROWSEINFOW browse{};
    browse.hwndOwner = request.owner;
    browse.lpszTitle = request.title.empty() ? nullptr : request.title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    browse.lpfn = StartAtFolder;
    browse.lParam = request.fileName.empty() ? 0 : reinterpret_cast<LPARAM>(request.fileName.c_str());
    std::optional<std::wstring> chosen;
    if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse)) {
        std::vector<wchar_t> path(kPathBufferChars, L'\0');
        if (SHGetPathFromIDListEx(item, path.data(), kPathBufferChars, GPFIDL_DEFAULT))
            chosen = std::wstring(path.data());
        // The item list belongs to the caller, whether or not it yielded a path.
        CoTaskMemFree(item);
    }
    // S_FALSE (COM already initialised on this thread) counts as success and needs its own
    // release; a failed call must not be balanced.
    if (SUCCEEDED(com))
        CoUninitialize();
    return chosen;
}

std::optional<std::wstring> SystemFileDialog(const FileDialogRequest& request) {
    if (request.folder)
        return SystemFolderDialog(request);
    // The common dialog's filter separates its parts with zeros and ends with two.
    std::wstring filter = request.filter;
    // "Log file (*.log)|*.log||" becomes the description, a zero, the pattern and two zeros.
    for (wchar_t& c : filter)
        if (c == L'|')
            c = L'\0';
    filter.push_back(L'\0');

    std::vector<wchar_t> path(kPathBufferChars, L'\0');
    // copy writes no terminator: stopping one short keeps the buffer's last zero, and a longer
    // name is cut.
    request.fileName.copy(path.data(), path.size() - 1);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = request.owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = kPathBufferChars;
    dialog.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
    dialog.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
    dialog.Flags = (request.save ? kSaveOptions : kOpenOptions) | OFN_EXPLORER;

    BOOL chosen = request.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen)
        return std::nullopt;
    return std::wstring(path.data());
}

} // namespace

std::optional<std::wstring> ShowFileDialog(const FileDialogRequest& request) {
    if (CurrentHandler())
        return CurrentHandler()(request);
    return SystemFileDialog(request);
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}

} // namespace cassivo
