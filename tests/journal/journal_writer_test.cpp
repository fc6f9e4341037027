// The writer against a real folder: the file's start, rows held while the file cannot be
// written, a file left with a torn last row.
#include "journal/journal_file.h"
#include "journal/journal_row.h"
#include "journal/journal_writer.h"
#include "sample_row.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

TEST_F(JournalWriterTest, RowsWaitInOrderWhileTheFileCannotBeWrittenAndTheLogHearsOnce) {
    EXPECT_TRUE(writer.Write("2026-12", FormatJournalRow(SampleRow(1, PaymentEventKind::Requested))));
    // A folder in the file's place stands for a file that cannot be opened for writing.
    std::filesystem::path file = File("2026-12");
    std::filesystem::rename(file, folder / "aside.csv");
    std::filesystem::create_directory(file);
    EXPECT_FALSE(writer.Write("2026-12", FormatJournalRow(SampleRow(1, PaymentEventKind::Approved))));
    EXPECT_FALSE(writer.Write("2026-12", FormatJournalRow(SampleRow(1, PaymentEventKind::BoothTold))));
    EXPECT_FALSE(writer.Write("2027-01", FormatJournalRow(SampleRow(2, PaymentEventKind::Requested))));
    EXPECT_FALSE(writer.Retry());
    EXPECT_EQ(writer.HeldRows(), 3u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(L"cannot be written"), std::wstring::npos);

    std::filesystem::remove(file);
    std::filesystem::rename(folder / "aside.csv", file);
    EXPECT_TRUE(writer.Retry());
    EXPECT_EQ(writer.HeldRows(), 0u);
    EXPECT_EQ(Payments(file), (std::vector<long long>{1, 1, 1}));
    EXPECT_EQ(Payments(File("2027-01")), std::vector<long long>{2});
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[1].find(L"written again"), std::wstring::npos);
}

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
