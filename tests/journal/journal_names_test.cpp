// The names a booth's journal files carry, and reading them back from a folder several booths
// (and a synchronisation service) write into.
#include "journal/journal_file.h"
#include "journal/journal_names.h"
#include "journal/payment_journal.h"
#include "journal/payment_number_file.h"
#include "platform/text.h"
#include "sample_row.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::TempFolder;
using Kind = PaymentEventKind;

std::string Utf8(const char8_t* text) {
    std::u8string bytes(text);
    return std::string(bytes.begin(), bytes.end());
}

TEST(JournalNames, ABoothsNameFitsEveryFileSystemTheFolderIsSharedWith) {
    struct Case {
        std::wstring name;
        std::string file;
    } cases[] = {
        {L"Booth 1", "Booth 1"},
        {L"Hall A/B: left*?", "Hall A_B_ left__"},
        {L"<\"x\">|\\", "__x____"},
        {L"  .Fotobox.  ", "Fotobox"},
        {L"tab\there", "tab_here"},
        {L"", "Cassivo"},
        {L" ... ", "Cassivo"},
        {L"Fotobox M\u00fcller", Utf8(u8"Fotobox M\u00fcller")},
        {std::wstring(70, L'x'), std::string(60, 'x')},
        {std::wstring(59, L'x') + L"\u00e4\u00e4", std::string(59, 'x') + Utf8(u8"\u00e4")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoothFileName(c.name), c.file) << WideToUtf8(c.name);
}

TEST(JournalNames, EachBoothIsFoundByItsFilesAndCopiesOfOthersAreNoneOfThem) {
    TempFolder temp;
    std::string mueller = Utf8(u8"M\u00fcller");
    for (const std::string& name :
         {std::string("payments-2026-11.csv"), std::string("payments-2026-12.pending.csv"),
          std::string("payments-A-2026-12.csv"), std::string("payments-A-2026-12.pending.csv"),
          std::string("payments-A-2026-10.csv"), std::string("payments-B-2026-11-2026-12.csv"),
          "payments-" + mueller + "-2026-12.csv",
          // a synchronisation service's copies, a file set aside, others' files
          std::string("payments-A-2026-12 (1).csv"), std::string("payments-A-2026-12-DESKTOP-7.csv"),
          std::string("payments-A-2026-12.unreadable-1.csv"), std::string("payments--2026-12.csv"),
          std::string("payments-A-2026-13x.csv"), std::string("payment-number-A.txt"),
          std::string("notes.csv")})
        std::ofstream(temp.path / std::filesystem::path(std::u8string(name.begin(), name.end()))) << "x";
    std::map<std::string, std::vector<std::string>> expected = {{"", {"2026-11", "2026-12"}},
                                                                {"A", {"2026-10", "2026-12"}},
                                                                {"B-2026-11", {"2026-12"}},
                                                                {mueller, {"2026-12"}}};
    EXPECT_EQ(JournalBooths(temp.path), expected);
    EXPECT_EQ(JournalMonths(JournalFiles(temp.path, "A")), (std::vector<std::string>{"2026-10", "2026-12"}));
    EXPECT_EQ(PendingMonths(JournalFiles(temp.path, "A")), (std::vector<std::string>{"2026-12"}));
    EXPECT_EQ(PendingMonths(JournalFiles(temp.path)), (std::vector<std::string>{"2026-12"}));
}

// Two booths in one folder each write only files of their own and number their own payments; a
// booth that kept its journal without a name before numbers on from it and leaves its files as
// they are.
TEST(JournalNames, TwoBoothsInOneFolderNumberTheirOwnPaymentsInFilesOfTheirOwn) {
    TempFolder temp;
    std::wstring oldNumber = PaymentNumberFilePath(JournalFiles(temp.path)).wstring();
    TempFolder::Write(oldNumber, "\r\n41");
    auto december = [] { return WallTime{2026, 12, 14, 7, 15, 1, 60}; };
    std::vector<std::wstring> notices;
    {
        PaymentJournal a(
            JournalFiles(temp.path, "A"), [&](const std::wstring& text) { notices.push_back(text); },
            december);
        PaymentJournal b(
            JournalFiles(temp.path, "B"), [&](const std::wstring& text) { notices.push_back(text); },
            december);
        std::uint64_t vend = 0;
        for (PaymentJournal* journal : {&a, &b, &a}) {
            ++vend;
            journal->Record({Kind::Requested, 200, 1, 2, vend}, {L"Fotivo", L"Pay", L"COM3"});
            journal->Record({Kind::Approved, 200, 1, 2, vend}, {L"Fotivo", L"Pay", L"COM3"});
            journal->Record({Kind::Completed, 200, 1, 2, vend}, {L"Fotivo", L"Pay", L"COM3"});
        }
        a.Finish();
        b.Finish();
    }
    EXPECT_EQ(notices, std::vector<std::wstring>{});
    auto numbers = [&](const std::string& booth) {
        std::vector<long long> found;
        ScanJournalMonth(JournalFiles(temp.path, booth), "2026-12",
                         [&](const JournalRow& row) { found.push_back(row.payment); });
        return found;
    };
    // The number file without a name is the past of whichever booth reads it (the one whose
    // Documents folder it is in); each booth numbers on from it on its own.
    EXPECT_EQ(numbers("A"), (std::vector<long long>{42, 42, 42, 43, 43, 43}));
    EXPECT_EQ(numbers("B"), (std::vector<long long>{42, 42, 42}));
    EXPECT_EQ(TempFolder::Read(oldNumber), "\r\n41");
    long long a = 0;
    long long b = 0;
    EXPECT_TRUE(ReadPaymentNumberFile(JournalFiles(temp.path, "A"), a));
    EXPECT_TRUE(ReadPaymentNumberFile(JournalFiles(temp.path, "B"), b));
    EXPECT_EQ(a, 43);
    EXPECT_EQ(b, 42);
    EXPECT_FALSE(std::filesystem::exists(JournalFilePath(JournalFiles(temp.path), "2026-12")));
}

// Rows an earlier version left in a pending file without a name (the month's file was locked as it
// ended) are moved into their month's file by the booth that now has a name, which writes nothing
// else there.
TEST(JournalNames, RowsLeftInAPendingFileWithoutANameStillReachTheirMonthsFile) {
    TempFolder temp;
    JournalFiles before(temp.path);
    TempFolder::Write(JournalFilePath(before, "2026-12").wstring(),
                      JournalFileStart() + FormatJournalRow(testing::SampleRow(1, Kind::Approved)));
    TempFolder::Write(PendingFilePath(before, "2026-12").wstring(),
                      JournalFileStart() + FormatJournalRow(testing::SampleRow(2, Kind::Completed)));
    std::vector<std::wstring> notices;
    {
        PaymentJournal journal(
            JournalFiles(temp.path, "A"), [&](const std::wstring& text) { notices.push_back(text); },
            [] { return WallTime{2026, 12, 14, 7, 15, 1, 60}; });
        journal.Record({Kind::Requested, 250, 3, 2, 1}, {L"Fotivo", L"Ready", L"COM3"});
        journal.Finish();
        EXPECT_TRUE(journal.Whole());
    }
    EXPECT_EQ(notices, std::vector<std::wstring>{});
    auto numbers = [&](const JournalFiles& files) {
        std::vector<long long> found;
        ScanJournalFile(JournalFilePath(files, "2026-12"),
                        [&](const JournalRow& row) { found.push_back(row.payment); });
        return found;
    };
    EXPECT_EQ(numbers(before), (std::vector<long long>{1, 2}));
    EXPECT_FALSE(std::filesystem::exists(PendingFilePath(before, "2026-12")));
    EXPECT_EQ(numbers(JournalFiles(temp.path, "A")), std::vector<long long>{3});
}

} // namespace
} // namespace cassivo
