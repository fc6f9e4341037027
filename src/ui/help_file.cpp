/*
 * Works out the help file's path from the executable's and opens it through a replaceable opener,
 * or through HTML Help when none is set.
 */
#include "ui/help_file.h"

#include <windows.h>

#include <utility>

namespace cassivo {

namespace {

// From htmlhelp.h.
constexpr UINT kHelpDisplayTopic = 0x0000;
using HtmlHelpFunction = HWND(WINAPI*)(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

HelpOpener& CurrentOpener() {
    static HelpOpener opener;
    return opener;
}

void ShowWithHtmlHelp(const std::wstring& path) {
    // Loaded once and kept for the rest of the run: the help window lives in it.
    static HMODULE library = LoadLibraryW(L"hhctrl.ocx");
    // A failed load is remembered too, so later calls return here without trying again.
    if (!library)
        return;
    auto htmlHelp =
        reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(GetProcAddress(library, "HtmlHelpW")));
    if (htmlHelp)
        htmlHelp(nullptr, path.c_str(), kHelpDisplayTopic, 0);
}

} // namespace

std::wstring HelpFilePath(const std::wstring& executablePath) {
    std::size_t nameStart = executablePath.find_last_of(L"\\/:");
    nameStart = nameStart == std::wstring::npos ? 0 : nameStart + 1;
    std::size_t dot = executablePath.rfind(L'.');
    // A dot before the name belongs to a folder: in C:\my.app\booth the dot is at 5 and the name
    // starts at 10, so ".chm" is added to the whole path.
    std::size_t end = dot == std::wstring::npos || dot < nameStart ? executablePath.size() : dot;
    return executablePath.substr(0, end) + L".chm";
}

void OpenHelpFile(const std::wstring& path) {
    if (CurrentOpener())
        CurrentOpener()(path);
    else
        ShowWithHtmlHelp(path);
}

HelpOpener SetHelpOpener(HelpOpener opener) {
    return std::exchange(CurrentOpener(), std::move(opener));
}

} // namespace cassivo
