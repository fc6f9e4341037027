// Which journal folders the settings take.
#include "settings/journal_folder_text.h"

#include <gtest/gtest.h>

namespace cassivo {
namespace {

// JournalFolderProblem returns the message to show the user, so an empty result means that the
// folder is taken.
TEST(JournalFolderText, AFullPathOnADriveOrAShareOrNothing) {
    // Leaving the folder empty is allowed. Forward slashes, a bare drive root, a share with no
    // folder below it and letters beyond ASCII pass too.
    for (const wchar_t* taken : {L"", L"D:\\Cassivo", L"c:/Booths/Cassivo", L"E:\\", L"\\\\nas\\booths",
                                 L"\\\\nas.local\\booths\\Hall 2\\Cassivo", L"D:\\Fotobox M\u00fcller"})
        EXPECT_EQ(JournalFolderProblem(taken), L"") << taken;
    // The first five texts lack a drive, a root, a drive letter, a share name and a server name in
    // turn, and all get the same message.
    struct Case {
        const wchar_t* text;
        const wchar_t* problem;
    } refused[] = {
        {L"Cassivo",
         L"The journal folder must be a full path, such as D:\\Cassivo or \\\\server\\share\\Cassivo"},
        {L"D:Cassivo",
         L"The journal folder must be a full path, such as D:\\Cassivo or \\\\server\\share\\Cassivo"},
        {L"\\Cassivo",
         L"The journal folder must be a full path, such as D:\\Cassivo or \\\\server\\share\\Cassivo"},
        {L"\\\\nas",
         L"The journal folder must be a full path, such as D:\\Cassivo or \\\\server\\share\\Cassivo"},
        {L"\\\\\\share",
         L"The journal folder must be a full path, such as D:\\Cassivo or \\\\server\\share\\Cassivo"},
        {L"D:\\Cassivo\\a?b", L"The journal folder cannot hold the character \"?\""},
        {L"D:\\a:b", L"The journal folder cannot hold the character \":\""},
        {L"D:\\a\tb", L"The journal folder cannot hold the character of code 9"},
        {L"D:\\Cassivo ", L"The journal folder cannot begin or end with a space"},
    };
    // Comparing the whole message shows which rule refused the text: the colon in D:\a:b fails as
    // a character, while the one after the drive letter passes.
    for (const Case& c : refused)
        EXPECT_EQ(JournalFolderProblem(c.text), c.problem) << c.text;
}

} // namespace
} // namespace cassivo
