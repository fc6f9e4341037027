// The writer against a real folder: the file's start, the pending file while the month's file
// cannot be written, files left torn, edited by hand or unreadable, an append that fails.
#include "journal/durable_append.h"
#include "journal/journal_file.h"
#include "journal/journal_row.h"
#include "journal/journal_writer.h"
#include "support/sample_row.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace cassivo {
namespace {

using testing::SampleRow;
using testing::TempFolder;

std::vector<long long> Payments(const std::filesystem::path& file) {
    JournalFileContents contents;
    EXPECT_TRUE(ReadJournalFile(file, contents));
    std::vector<long long> payments;
    for (const JournalRow& row : contents.rows)
        payments.push_back(row.payment);
    return payments;
}

class JournalWriterTest : public ::testing::Test {
protected:
    std::filesystem::path File(const std::string& month) { return JournalFilePath(folder, month); }

    TempFolder temp;
    std::filesystem::path folder = temp.path / "Cassivo";
    std::vector<std::wstring> notices;
    JournalWriter writer{folder, [this](const std::wstring& text) { notices.push_back(text); }};
};

TEST_F(JournalWriterTest, TheFolderAndEachMonthsFileBeginWithTheMarkAndHeaderOnce) {
    EXPECT_TRUE(writer.Write("2026-11", FormatJournalRow(SampleRow(1, PaymentEventKind::Requested))));
    EXPECT_TRUE(writer.Write("2026-11", FormatJournalRow(SampleRow(1, PaymentEventKind::Approved))));
    EXPECT_TRUE(writer.Write("2026-12", FormatJournalRow(SampleRow(2, PaymentEventKind::Requested))));
    std::string november = TempFolder::Read(File("2026-11").wstring());
    EXPECT_EQ(november, JournalFileStart() + FormatJournalRow(SampleRow(1, PaymentEventKind::Requested)) +
                            FormatJournalRow(SampleRow(1, PaymentEventKind::Approved)));
    EXPECT_EQ(november.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(Payments(File("2026-12")), std::vector<long long>{2});
    TempFolder::Write((folder / L"payments-2026-1.csv").wstring(), "");
    TempFolder::Write((folder / L"notes.csv").wstring(), "");
    EXPECT_EQ(JournalMonths(folder), (std::vector<std::string>{"2026-11", "2026-12"}));
    EXPECT_TRUE(notices.empty());
}

// A folder in a file's place stands for a file that cannot be opened for writing (a spreadsheet
// program holding it locked).
void Lock(const std::filesystem::path& file) {
    if (std::filesystem::exists(file))
        std::filesystem::rename(file, file.wstring() + L".aside");
    std::filesystem::create_directory(file);
}
void Unlock(const std::filesystem::path& file) {
    std::filesystem::remove(file);
    if (std::filesystem::exists(file.wstring() + L".aside"))
        std::filesystem::rename(file.wstring() + L".aside", file);
}

std::string Row(long long payment, PaymentEventKind event, std::string status = "Ready") {
    return FormatJournalRow(SampleRow(payment, event, std::move(status)));
}

TEST_F(JournalWriterTest, RowsGoToThePendingFileWhileTheMonthsFileIsLockedAndMoveIntoItInOrderOnce) {
    EXPECT_TRUE(writer.Write("2026-12", Row(1, PaymentEventKind::Requested)));
    std::filesystem::path file = File("2026-12");
    std::filesystem::path pendingFile = PendingFilePath(folder, "2026-12");
    Lock(file);
    EXPECT_TRUE(writer.Write("2026-12", Row(1, PaymentEventKind::Approved)));
    EXPECT_TRUE(writer.Write("2026-12", Row(1, PaymentEventKind::BoothTold)));
    // The approval is on the device before the photo booth hears of it, in the pending file.
    EXPECT_EQ(TempFolder::Read(pendingFile.wstring()),
              JournalFileStart() + Row(1, PaymentEventKind::Approved) + Row(1, PaymentEventKind::BoothTold));
    // Another month does not wait for this one.
    EXPECT_TRUE(writer.Write("2027-01", Row(2, PaymentEventKind::Requested)));
    EXPECT_EQ(Payments(File("2027-01")), std::vector<long long>{2});
    EXPECT_FALSE(writer.Retry());
    EXPECT_EQ(writer.HeldRows(), 0u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(L"cannot be written"), std::wstring::npos);
    EXPECT_NE(notices[0].find(L"payments-2026-12.pending.csv"), std::wstring::npos);
    EXPECT_EQ(JournalMonths(folder), (std::vector<std::string>{"2026-12", "2027-01"}));

    // Cassivo ends while the file is locked; the next run moves the pending rows first.
    JournalWriter next(folder, [this](const std::wstring& text) { notices.push_back(text); });
    EXPECT_FALSE(next.Retry());
    Unlock(file);
    EXPECT_TRUE(next.Write("2026-12", Row(1, PaymentEventKind::Completed)));
    EXPECT_FALSE(std::filesystem::exists(pendingFile));
    EXPECT_EQ(TempFolder::Read(file.wstring()),
              JournalFileStart() + Row(1, PaymentEventKind::Requested) + Row(1, PaymentEventKind::Approved) +
                  Row(1, PaymentEventKind::BoothTold) + Row(1, PaymentEventKind::Completed));
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_NE(notices[1].find(L"cannot be written"), std::wstring::npos);
    EXPECT_NE(notices[2].find(L"written again"), std::wstring::npos);
}

// The move appends the pending rows to the month's file, then removes the pending file; the
// program may end anywhere in between. Whatever the move left, each row ends up there once, and
// the readers of the journal see each row once in the meantime.
TEST_F(JournalWriterTest, AMoveCutShortWritesNoRowTwice) {
    std::vector<std::string> rows = {Row(4, PaymentEventKind::Approved), Row(4, PaymentEventKind::BoothTold),
                                     Row(4, PaymentEventKind::Completed)};
    std::string month = JournalFileStart() + Row(4, PaymentEventKind::Requested);
    std::string pendingRows = rows[0] + rows[1] + rows[2];
    std::string whole = month + pendingRows;
    struct Case {
        const char* what;
        std::string monthFile;
    } cases[] = {
        {"nothing moved", month},
        {"one row moved", month + rows[0]},
        {"two moved, the third torn", month + rows[0] + rows[1] + rows[2].substr(0, 20)},
        {"all moved, the pending file still there", whole},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        TempFolder::Write(File("2026-12").wstring(), c.monthFile);
        TempFolder::Write(PendingFilePath(folder, "2026-12").wstring(), JournalFileStart() + pendingRows);
        std::vector<long long> seen;
        EXPECT_TRUE(
            ScanJournalMonth(folder, "2026-12", [&](const JournalRow& row) { seen.push_back(row.payment); }));
        EXPECT_EQ(seen.size(), 4u) << c.what;

        JournalWriter restarted(folder, [](const std::wstring&) {});
        EXPECT_TRUE(restarted.Retry()) << c.what;
        EXPECT_EQ(TempFolder::Read(File("2026-12").wstring()), whole) << c.what;
        EXPECT_FALSE(std::filesystem::exists(PendingFilePath(folder, "2026-12"))) << c.what;
    }
}

TEST_F(JournalWriterTest, RowsAreHeldInMemoryOnlyWhenEvenThePendingFileCannotBeWrittenAndNoMoreThanTheBound) {
    std::filesystem::path file = File("2026-12");
    std::filesystem::path pendingFile = PendingFilePath(folder, "2026-12");
    std::filesystem::create_directories(folder);
    Lock(file);
    Lock(pendingFile);
    EXPECT_FALSE(writer.Write("2026-12", Row(1, PaymentEventKind::Approved)));
    EXPECT_FALSE(writer.Write("2026-12", Row(1, PaymentEventKind::BoothTold)));
    EXPECT_EQ(writer.HeldRows(), 2u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(L"in memory"), std::wstring::npos);

    // The pending file writable again: the held rows go there, oldest first.
    Unlock(pendingFile);
    EXPECT_FALSE(writer.Retry());
    EXPECT_EQ(writer.HeldRows(), 0u);
    EXPECT_EQ(TempFolder::Read(pendingFile.wstring()),
              JournalFileStart() + Row(1, PaymentEventKind::Approved) + Row(1, PaymentEventKind::BoothTold));

    Lock(pendingFile);
    for (std::size_t i = 0; i < JournalWriter::kMaxHeldRows + 5; ++i)
        writer.Write("2026-12", Row(2, PaymentEventKind::Requested));
    EXPECT_EQ(writer.HeldRows(), JournalWriter::kMaxHeldRows);
    EXPECT_EQ(std::count_if(
                  notices.begin(), notices.end(),
                  [](const std::wstring& text) { return text.find(L"not recorded") != std::wstring::npos; }),
              1);
    writer.Finish();
    EXPECT_NE(notices.back().find(L"10000 rows could not be written"), std::wstring::npos);
}

// Files an operator edited by hand or saved from another program: no line of theirs is lost.
TEST_F(JournalWriterTest, AHandEditedFileKeepsEveryLineAtTheNextRow) {
    std::string start = JournalFileStart() + Row(1, PaymentEventKind::Requested);
    std::string stray = "2026-12-14 07:15:01 +01:00,1,approved,250,2.50,3,Fotivo,Ready (5\" prints),COM3\r\n";
    std::string last = Row(1, PaymentEventKind::Completed);
    std::string unended = last.substr(0, last.size() - 2);
    struct Case {
        const char* what;
        std::string file;
        std::string after; // the file after the next row, which is Row(2, requested)
    } cases[] = {
        {"a quote typed into a field, then more rows", start + stray + last, start + stray + last},
        {"saved without the last line end", start + stray + unended, start + stray + unended + "\r\n"},
        {"a note of the operator's on the last line", start + "Counted: 2.50", start + "Counted: 2.50\r\n"},
        {"a row torn by a power cut", start + last.substr(0, 35), start},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(folder);
        TempFolder::Write(File("2026-12").wstring(), c.file);
        JournalWriter fresh(folder, [this](const std::wstring& text) { notices.push_back(text); });
        EXPECT_TRUE(fresh.Write("2026-12", Row(2, PaymentEventKind::Requested)));
        EXPECT_EQ(TempFolder::Read(File("2026-12").wstring()), c.after + Row(2, PaymentEventKind::Requested))
            << c.what;
    }
    EXPECT_TRUE(notices.empty());
}

// A file that cannot be read as rows is never shortened nor written to: it is set aside under a
// name that says so, and the month goes on in a new file.
TEST_F(JournalWriterTest, AFileThatCannotBeReadAsRowsIsSetAsideAsItWas) {
    std::filesystem::create_directories(folder);
    std::string open = JournalFileStart() + Row(1, PaymentEventKind::Requested) +
                       "2026-12-14 07:15:01 +01:00,1,approved,250,2.50,3,Fotivo,\"Ready,COM3\r\n" +
                       Row(1, PaymentEventKind::BoothTold);
    std::string semicolons = "\xEF\xBB\xBFTime;Payment;Event\r\n2026-12-14 07:15:01 +01:00;3;requested\r\n";
    TempFolder::Write(File("2026-12").wstring(), open);
    EXPECT_TRUE(writer.Write("2026-12", Row(2, PaymentEventKind::Requested)));
    TempFolder::Write(File("2026-12").wstring(), semicolons);
    EXPECT_TRUE(writer.Retry());
    EXPECT_TRUE(writer.Write("2026-12", Row(3, PaymentEventKind::Requested)));

    EXPECT_EQ(TempFolder::Read((folder / "payments-2026-12.unreadable-1.csv").wstring()), open);
    EXPECT_EQ(TempFolder::Read((folder / "payments-2026-12.unreadable-2.csv").wstring()), semicolons);
    EXPECT_EQ(TempFolder::Read(File("2026-12").wstring()),
              JournalFileStart() + Row(3, PaymentEventKind::Requested));
    EXPECT_EQ(JournalMonths(folder), std::vector<std::string>{"2026-12"});
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[0].find(L"cannot be read as rows"), std::wstring::npos);
    EXPECT_NE(notices[0].find(L"payments-2026-12.unreadable-1.csv"), std::wstring::npos);
}

#ifndef _WIN32
// The disk runs full in the middle of an append (a limit on the size of files stands for it): the
// file goes back to the length it had, through the handle of the append, never shorter.
TEST_F(JournalWriterTest, AFailedAppendLeavesTheFileAsItWas) {
    std::filesystem::create_directories(folder);
    std::string before = JournalFileStart() + Row(1, PaymentEventKind::Requested);
    TempFolder::Write(File("2026-12").wstring(), before);
    std::string longRow = Row(1, PaymentEventKind::Approved, std::string(400, 'x'));

    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = before.size() + 20;
    setrlimit(RLIMIT_FSIZE, &small);
    bool direct = AppendDurably(File("2026-12"), JournalFileStart(), longRow);
    bool throughWriter = writer.Write("2026-12", longRow);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(direct);
    EXPECT_FALSE(throughWriter); // nor could the pending file take it
    EXPECT_EQ(TempFolder::Read(File("2026-12").wstring()), before);
    EXPECT_FALSE(std::filesystem::exists(PendingFilePath(folder, "2026-12")) &&
                 std::filesystem::file_size(PendingFilePath(folder, "2026-12")) > 0);
    EXPECT_TRUE(writer.Retry());
    EXPECT_EQ(TempFolder::Read(File("2026-12").wstring()), before + longRow);
}
#endif

TEST_F(JournalWriterTest, AFileWithATornRowLosesItBeforeTheNextRowAndOnlyTheJournalsOwnFolderIsMade) {
    std::filesystem::create_directories(folder);
    std::string start = JournalFileStart() + FormatJournalRow(SampleRow(5, PaymentEventKind::Requested));
    std::string torn = FormatJournalRow(SampleRow(5, PaymentEventKind::Approved)).substr(0, 30);
    TempFolder::Write(File("2026-12").wstring(), start + torn);
    EXPECT_TRUE(writer.Write("2026-12", FormatJournalRow(SampleRow(5, PaymentEventKind::Approved))));
    EXPECT_EQ(TempFolder::Read(File("2026-12").wstring()),
              start + FormatJournalRow(SampleRow(5, PaymentEventKind::Approved)));

    // Torn after the mark: the file begins again with its header.
    TempFolder::Write(File("2026-11").wstring(), "\xEF\xBB\xBFTime,Pay");
    EXPECT_TRUE(writer.Write("2026-11", FormatJournalRow(SampleRow(4, PaymentEventKind::Completed))));
    EXPECT_EQ(TempFolder::Read(File("2026-11").wstring()),
              JournalFileStart() + FormatJournalRow(SampleRow(4, PaymentEventKind::Completed)));

    std::filesystem::remove_all(folder);
    EXPECT_TRUE(writer.Write("2026-12", FormatJournalRow(SampleRow(6, PaymentEventKind::Requested))));
    EXPECT_EQ(Payments(File("2026-12")), std::vector<long long>{6});

    // The folder that holds the journal's folder (Documents) is not made up.
    JournalWriter homeless(temp.path / "Documents" / "Cassivo", [](const std::wstring&) {});
    EXPECT_FALSE(homeless.Write("2026-12", FormatJournalRow(SampleRow(7, PaymentEventKind::Requested))));
    EXPECT_FALSE(std::filesystem::exists(temp.path / "Documents"));
}

} // namespace
} // namespace cassivo
