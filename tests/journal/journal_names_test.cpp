// The names a booth's journal files carry, and reading them back from a folder several booths
// (and a synchronisation service) write into.
#include "journal/journal_file.h"
#include "journal/journal_names.h"
#include "journal/payment_journal.h"
#include "journal/payment_number_file.h"
#include "journal/sales_summary.h"
#include "platform/text.h"
#include "support/sample_row.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Windows takes file names that differ only in the case of their letters for one, and the names
// of booths become file names after the characters a file name cannot hold are replaced.
TEST(JournalNames, NamesThatMakeTheSameFileNamesOnWindowsAreOneBooth) {
    const struct {
        std::wstring a;
        std::wstring b;
        bool same;
    } cases[] = {
        {L"Hall", L"hall", true},
        {L"Hall", L"HALL", true},
        {L"A:1", L"A?1", true},
        {L"A:1", L"a_1", true},
        {L"Hall.", L"hall", true},
        {L" Hall ", L"HALL..", true},
        {L"", L"CASSIVO", true},
        {L"Fotobox M\u00fcller", L"FOTOBOX M\u00dcLLER", true},
        {L"\u0141\u00f3d\u017a", L"\u0142\u00d3D\u0179", true},
        {L"\u0417\u0430\u043b \u0451", L"\u0417\u0410\u041b \u0401", true},
        {L"\u03a3\u03ac\u03bb\u03b1", L"\u03c3\u03ac\u039b\u0391", true},
        {L"Hall", L"Hall 2", false},
        {L"Hall", L"H all", false},
        {L"A_1", L"A-1", false},
        {L"Muller", L"M\u00fcller", false},
        {L"Stra\u00dfe", L"STRASSE", false},
        {L"i", L"\u0131", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.a) + " and " + WideToUtf8(c.b));
        EXPECT_EQ(SameBoothFiles(BoothFileName(c.a), BoothFileName(c.b)), c.same);
        EXPECT_EQ(SameBoothFiles(BoothFileName(c.b), BoothFileName(c.a)), c.same);
    }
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

// Booths whose names differ only in case are one booth, however the folder's file system treats
// case (a Windows folder opens one file under each spelling, the native build's keeps three):
// each start numbers on from the others' payments, closes a payment left open once, and the
// summary has one line for them.
TEST(JournalNames, BoothNamesThatDifferOnlyInCaseShareOneJournal) {
    TempFolder temp;
    auto december = [] { return WallTime{2026, 12, 14, 7, 15, 1, 60}; };
    std::vector<std::wstring> notices;
    auto run = [&](const std::string& booth, std::vector<Kind> kinds) {
        PaymentJournal journal(
            JournalFiles(temp.path, booth), [&](const std::wstring& text) { notices.push_back(text); },
            december);
        for (Kind kind : kinds)
            journal.Record({kind, 200, 1, 2, 1}, {L"Fotivo", L"Pay", L"COM3"});
        journal.Finish();
    };
    const std::vector<Kind> sale = {Kind::Requested, Kind::Approved, Kind::Completed};
    run("Hall", sale);
    run("hall", sale);
    run("HALL", {Kind::Requested, Kind::Approved}); // the power fails with the payment open
    EXPECT_EQ(notices, std::vector<std::wstring>{});
    run("hall", sale);
    run("Hall", sale);
    EXPECT_EQ(notices.size(), 1u) << "the open payment is closed once";

    // Every row of the folder, whatever file it went to.
    std::vector<std::pair<long long, Kind>> rows;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path))
        if (entry.path().extension() == ".csv")
            ScanJournalFile(entry.path(),
                            [&](const JournalRow& row) { rows.emplace_back(row.payment, row.event); });
    std::sort(rows.begin(), rows.end());
    using Row = std::pair<long long, Kind>;
    EXPECT_EQ(rows, (std::vector<Row>{{1, Kind::Requested},
                                      {1, Kind::Approved},
                                      {1, Kind::Completed},
                                      {2, Kind::Requested},
                                      {2, Kind::Approved},
                                      {2, Kind::Completed},
                                      {3, Kind::Requested},
                                      {3, Kind::Approved},
                                      {3, Kind::LostWithAdapter},
                                      {4, Kind::Requested},
                                      {4, Kind::Approved},
                                      {4, Kind::Completed},
                                      {5, Kind::Requested},
                                      {5, Kind::Approved},
                                      {5, Kind::Completed}}));
    for (const char* booth : {"Hall", "hall", "HALL"}) {
        SCOPED_TRACE(booth);
        std::optional<JournalRecord> record = ReadJournalRecord(JournalFiles(temp.path, booth));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->lastNumber, 5);
        EXPECT_FALSE(record->openPayment);
    }

    ASSERT_EQ(JournalBooths(temp.path).size(), 1u);
    EXPECT_TRUE(SameBoothFiles(JournalBooths(temp.path).begin()->first, "Hall"));
    std::vector<BoothSales> lines = ReadAllBoothsSales(JournalFiles(temp.path, "hall"), {2026, 12, 14});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].booth, "hall");
    EXPECT_TRUE(lines[0].thisBooth);
    EXPECT_FALSE(lines[0].unreadable);
    EXPECT_EQ(lines[0].sales.today.approved, 4);
    lines = ReadAllBoothsSales(JournalFiles(temp.path, "Garden"), {2026, 12, 14});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].booth, "Garden");
    EXPECT_TRUE(lines[0].thisBooth);
    EXPECT_TRUE(SameBoothFiles(lines[1].booth, "Hall"));
    EXPECT_FALSE(lines[1].thisBooth);
    EXPECT_EQ(lines[1].sales.today.approved, 4);
    EXPECT_EQ(BoothWritingFilesOf(temp.path, "HaLL"), JournalBooths(temp.path).begin()->first);
    EXPECT_EQ(BoothWritingFilesOf(temp.path, "Garden"), std::nullopt);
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
