#include "ui/open_folder.h"

#include <shellapi.h>

#include <utility>

namespace cassivo {

namespace {

FolderOpener& CurrentOpener() {
    static FolderOpener opener;
    return opener;
}

} // namespace

bool OpenFolder(HWND owner, const std::wstring& folder) {
    if (CurrentOpener())
        return CurrentOpener()(owner, folder);
    HINSTANCE result = ShellExecuteW(owner, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

FolderOpener SetFolderOpener(FolderOpener opener) {
    return std::exchange(CurrentOpener(), std::move(opener));
}

} // namespace cassivo
