/*
 * Judges a journal folder by its text alone, without asking the file system, and returns the
 * message for the first problem or an empty string. The full path form is tested first, since the
 * character check needs to know whether a drive letter leads.
 */
#include "settings/journal_folder_text.h"

#include <string_view>

namespace cassivo {

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// "\\server\share" with a server and a share name.
bool IsSharePath(std::wstring_view text) {
    // The shortest share path has five characters, such as //a/b.
    if (text.size() < 5 || !IsSeparator(text[0]) || !IsSeparator(text[1]))
        return false;
    std::wstring_view rest = text.substr(2);
    std::size_t server = rest.find_first_of(L"\\/");
    // Zero means a third separator follows at once, npos that nothing follows the server name.
    if (server == 0 || server == std::wstring_view::npos)
        return false;
    std::wstring_view share = rest.substr(server + 1);
    return !share.empty() && !IsSeparator(share[0]);
}

} // namespace

std::wstring JournalFolderProblem(const std::wstring& text) {
    if (text.empty())
        return {};
    // The separator is required: D:Cassivo would be relative to that drive's current folder.
    bool drive = text.size() >= 3 && IsDriveLetter(text[0]) && text[1] == L':' && IsSeparator(text[2]);
    if (!drive && !IsSharePath(text))
        return L"The journal folder must be a full path, such as D:\\Cassivo or \\\\server\\share\\Cassivo";
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        // Only the colon behind the drive letter may stand: D:\a:b is refused at index 4.
        bool driveColon = drive && i == 1;
        if (c < 0x20 || std::wstring_view(L"<>\"|?*").find(c) != std::wstring_view::npos ||
            (c == L':' && !driveColon))
            return L"The journal folder cannot hold the character " +
                   (c < 0x20 ? std::wstring(L"of code ") + std::to_wstring(static_cast<int>(c))
                             : L"\"" + std::wstring(1, c) + L"\"");
    }
    if (text.back() == L' ' || text.front() == L' ')
        return L"The journal folder cannot begin or end with a space";
    return {};
}

} // namespace cassivo
