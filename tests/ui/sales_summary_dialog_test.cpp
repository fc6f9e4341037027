// The sales summary under Wine: its figures from journal files of a folder of the test's own, read
// on a thread of the dialog's own, for this booth and for every booth in the folder, its labels,
// its button that opens the journal folder, and screenshots kept in the build tree.
#include "dialog_run.h"
#include "label_fit.h"
#include "screenshot.h"
#include "ui_test_support.h"

#include "journal/journal_file.h"
#include "support/temp_folder.h"
#include "ui/open_folder.h"
#include "ui/resource.h"
#include "ui/sales_summary_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::DialogRun;
using testing::MessageBoxRecorder;
using testing::TempFolder;

// A row of a payment of its own: a row that ends a payment ends no other.
JournalRow Row(const std::string& date, PaymentEventKind event, int amount,
               const std::string& clock = "14:03:12") {
    static long long payments = 0;
    JournalRow row;
    row.time = date + " " + clock + " +01:00";
    row.payment = ++payments;
    row.event = event;
    row.amount = amount;
    row.amountText = FormatAmount(amount, 2);
    row.mode = "Fotivo";
    row.port = "COM3";
    return row;
}

void WriteMonth(const JournalFiles& files, const std::string& month, const std::vector<JournalRow>& rows) {
    std::string text = JournalFileStart();
    for (const JournalRow& row : rows)
        text += FormatJournalRow(row);
    TempFolder::Write(JournalFilePath(files, month).wstring(), text);
}

// The folders the dialog asked to open.
class FolderOpenerRecorder {
public:
    FolderOpenerRecorder() {
        previous = SetFolderOpener([this](HWND, const std::wstring& folder) {
            std::lock_guard<std::mutex> guard(lock);
            opened.push_back(folder);
            return true;
        });
    }
    ~FolderOpenerRecorder() { SetFolderOpener(std::move(previous)); }
    std::vector<std::wstring> Opened() {
        std::lock_guard<std::mutex> guard(lock);
        return opened;
    }

private:
    std::mutex lock;
    std::vector<std::wstring> opened;
    FolderOpener previous;
};

// The figures of a period's row: approved, sum, declined, cancelled, walked away.
std::vector<std::wstring> Figures(HWND dialog, int row) {
    std::vector<std::wstring> figures;
    for (int column = 0; column < 5; ++column)
        figures.push_back(testing::ItemText(dialog, SalesSummaryCell(row, column)));
    return figures;
}

// Waits until the dialog's thread has read the journal and shows what it read.
bool WaitForFigures(HWND dialog) {
    return testing::WaitUntil([&] { return testing::ItemText(dialog, IDC_SUMMARY_STATUS).empty(); });
}

// The rows of the list of every booth: booth, today, yesterday, this month, last month, last sale.
std::vector<std::vector<std::wstring>> BoothRows(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_SUMMARY_BOOTHS);
    std::vector<std::vector<std::wstring>> rows;
    for (int row = 0; row < testing::RowCount(list); ++row)
        rows.push_back(testing::RowTexts(list, row, 6));
    return rows;
}

std::wstring ScreenshotFile(const std::wstring& name) {
    std::wstring path = L"Z:" CASSIVO_SCREENSHOT_DIR L"/" + name;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

TEST(SalesSummaryDialog, ShowsTheFourPeriodsFromTheJournalAndOpensItsFolder) {
    TempFolder temp;
    std::filesystem::path folder = temp.path / "Cassivo";
    std::filesystem::create_directory(folder);
    using Kind = PaymentEventKind;
    WriteMonth(folder, "2026-11",
               {Row("2026-11-30", Kind::Approved, 500), Row("2026-11-30", Kind::Approved, 1250),
                Row("2026-11-30", Kind::CustomerLeft, 500), Row("2026-11-12", Kind::Cancelled, 500)});
    WriteMonth(folder, "2026-12",
               {Row("2026-12-01", Kind::Requested, 500), Row("2026-12-01", Kind::Approved, 500),
                Row("2026-12-01", Kind::BoothTold, 500), Row("2026-12-01", Kind::Declined, 500)});

    FolderOpenerRecorder opener;
    CSalesSummaryDlg dialog(nullptr, folder, {2026, 12, 1});
    DialogRun<CSalesSummaryDlg> run(dialog, L"Sales summary");
    ASSERT_NE(run.window, nullptr) << "the sales summary did not appear";
    ASSERT_TRUE(WaitForFigures(run.window));
    EXPECT_EQ(Figures(run.window, 0), (std::vector<std::wstring>{L"1", L"5.00", L"1", L"0", L"0"}));
    EXPECT_EQ(Figures(run.window, 1), (std::vector<std::wstring>{L"2", L"17.50", L"0", L"0", L"1"}));
    EXPECT_EQ(Figures(run.window, 2), (std::vector<std::wstring>{L"1", L"5.00", L"1", L"0", L"0"}));
    EXPECT_EQ(Figures(run.window, 3), (std::vector<std::wstring>{L"2", L"17.50", L"0", L"1", L"1"}));
    EXPECT_EQ(run.Text(IDC_SUMMARY_LAST_SALE), L"2026-12-01 14:03:12 +01:00");
    EXPECT_EQ(testing::ClippedLabels(run.window), std::vector<std::wstring>{});
    std::string error;
    EXPECT_TRUE(testing::SaveScreenshot(run.window, ScreenshotFile(L"sales_summary_dialog.png"), error))
        << error;

    ASSERT_TRUE(testing::Click(run.window, IDC_OPEN_JOURNAL_FOLDER));
    EXPECT_EQ(opener.Opened(), std::vector<std::wstring>{folder.wstring()});
    EXPECT_TRUE(run.End(IDOK));
}

TEST(SalesSummaryDialog, WithoutJournalFilesItCountsNothingAndMakesOnlyTheJournalsFolder) {
    TempFolder temp;
    FolderOpenerRecorder opener;
    MessageBoxRecorder boxes;
    {
        CSalesSummaryDlg dialog(nullptr, temp.path / "Cassivo", {2027, 1, 1});
        DialogRun<CSalesSummaryDlg> run(dialog, L"Sales summary");
        ASSERT_NE(run.window, nullptr);
        ASSERT_TRUE(WaitForFigures(run.window));
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(Figures(run.window, row), (std::vector<std::wstring>{L"0", L"0", L"0", L"0", L"0"}));
        EXPECT_EQ(run.Text(IDC_SUMMARY_LAST_SALE), L"none");
        ASSERT_TRUE(testing::Click(run.window, IDC_OPEN_JOURNAL_FOLDER));
        EXPECT_TRUE(std::filesystem::is_directory(temp.path / "Cassivo"));
        EXPECT_TRUE(run.End(IDOK));
    }
    // A journal folder whose Documents folder is gone is not made up; the operator is told.
    CSalesSummaryDlg dialog(nullptr, temp.path / "Documents" / "Cassivo", {2027, 1, 1});
    DialogRun<CSalesSummaryDlg> run(dialog, L"Sales summary");
    ASSERT_NE(run.window, nullptr);
    testing::PostClick(run.window, IDC_OPEN_JOURNAL_FOLDER);
    EXPECT_TRUE(testing::WaitUntil([&] { return boxes.Count() == 1; }));
    EXPECT_FALSE(std::filesystem::exists(temp.path / "Documents"));
    EXPECT_EQ(opener.Opened().size(), 1u);
    EXPECT_TRUE(run.End(IDOK));
}

// Three booths keep their journal in one folder; this booth ("Eingang") also has the files it wrote
// before booths had names. Kiosk 3 has sold nothing for months: its last sale stands out.
void WriteThreeBooths(const std::filesystem::path& folder) {
    using Kind = PaymentEventKind;
    const JournalFiles eingang(folder, "Eingang"), unnamed(folder), boothB(folder, "Booth B"),
        kiosk(folder, "Kiosk 3");
    WriteMonth(unnamed, "2026-11", {Row("2026-11-30", Kind::Approved, 500, "18:40:05")});
    WriteMonth(eingang, "2026-12",
               {Row("2026-12-01", Kind::Approved, 500, "09:12:44"), Row("2026-12-01", Kind::Declined, 500),
                Row("2026-12-01", Kind::Approved, 750, "11:58:02")});
    WriteMonth(boothB, "2026-11", {Row("2026-11-30", Kind::Approved, 1000, "20:01:17")});
    WriteMonth(boothB, "2026-12",
               {Row("2026-12-01", Kind::Approved, 250, "10:30:00"),
                Row("2026-12-01", Kind::Approved, 250, "12:45:31"),
                Row("2026-12-01", Kind::Approved, 250, "13:02:09")});
    WriteMonth(kiosk, "2026-08", {Row("2026-08-14", Kind::Approved, 600, "16:22:50")});
}

TEST(SalesSummaryDialog, AllBoothsShowsEachBoothsSalesAndLastSaleWithThisBoothMarked) {
    TempFolder temp;
    std::filesystem::path folder = temp.path / "Shared";
    std::filesystem::create_directory(folder);
    WriteThreeBooths(folder);

    CSalesSummaryDlg dialog(nullptr, JournalFiles(folder, "Eingang"), {2026, 12, 1});
    DialogRun<CSalesSummaryDlg> run(dialog, L"Sales summary");
    ASSERT_NE(run.window, nullptr);
    ASSERT_TRUE(WaitForFigures(run.window));
    // This booth: its own files and those without a name.
    EXPECT_TRUE(testing::IsChecked(run.window, IDC_SUMMARY_THIS_BOOTH));
    EXPECT_FALSE(IsWindowVisible(run.Item(IDC_SUMMARY_BOOTHS)));
    EXPECT_EQ(Figures(run.window, 0), (std::vector<std::wstring>{L"2", L"12.50", L"1", L"0", L"0"}));
    EXPECT_EQ(Figures(run.window, 1), (std::vector<std::wstring>{L"1", L"5.00", L"0", L"0", L"0"}));
    EXPECT_EQ(run.Text(IDC_SUMMARY_LAST_SALE), L"2026-12-01 11:58:02 +01:00");

    ASSERT_TRUE(testing::Click(run.window, IDC_SUMMARY_ALL_BOOTHS));
    EXPECT_TRUE(IsWindowVisible(run.Item(IDC_SUMMARY_BOOTHS)));
    EXPECT_FALSE(IsWindowVisible(run.Item(SalesSummaryCell(0, 0))));
    EXPECT_FALSE(IsWindowVisible(run.Item(IDC_SUMMARY_LAST_SALE)));
    using Cells = std::vector<std::wstring>;
    EXPECT_EQ(BoothRows(run.window),
              (std::vector<Cells>{{L"Booth B", L"3 \u00B7 7.50", L"1 \u00B7 10.00", L"3 \u00B7 7.50",
                                   L"1 \u00B7 10.00", L"2026-12-01 13:02:09 +01:00"},
                                  {L"Eingang (this booth)", L"2 \u00B7 12.50", L"1 \u00B7 5.00",
                                   L"2 \u00B7 12.50", L"1 \u00B7 5.00", L"2026-12-01 11:58:02 +01:00"},
                                  {L"Kiosk 3", L"0", L"0", L"0", L"0", L"2026-08-14 16:22:50 +01:00"}}));
    EXPECT_EQ(run.Text(IDC_SUMMARY_NOTE), L"");
    EXPECT_EQ(testing::ClippedLabels(run.window), std::vector<std::wstring>{});
    std::string error;
    EXPECT_TRUE(testing::SaveScreenshot(run.window, ScreenshotFile(L"sales_summary_all_booths.png"), error))
        << error;

    ASSERT_TRUE(testing::Click(run.window, IDC_SUMMARY_THIS_BOOTH));
    EXPECT_FALSE(IsWindowVisible(run.Item(IDC_SUMMARY_BOOTHS)));
    EXPECT_TRUE(IsWindowVisible(run.Item(SalesSummaryCell(0, 0))));
    EXPECT_TRUE(run.End(IDOK));
}

// A month's file held open without sharing, as a synchronisation service may hold it, for as long
// as the holder lives.
class HeldFile {
public:
    HeldFile(const std::filesystem::path& folder, const std::string& booth)
        : handle(CreateFileW(JournalFilePath(JournalFiles(folder, booth), "2026-12").wstring().c_str(),
                             GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldFile() {
        if (Held())
            CloseHandle(handle);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle;
};

// A file another program holds (a synchronisation service) leaves its booth's figures short: the
// row says so in words, and the note below the list says what it means; this booth's view says so
// when one of its own files is held.
TEST(SalesSummaryDialog, AllBoothsMarksABoothWhoseFilesCouldNotBeRead) {
    TempFolder temp;
    std::filesystem::path folder = temp.path / "Shared";
    std::filesystem::create_directory(folder);
    WriteThreeBooths(folder);
    {
        HeldFile held(folder, "Booth B");
        ASSERT_TRUE(held.Held());
        CSalesSummaryDlg dialog(nullptr, JournalFiles(folder, "Eingang"), {2026, 12, 1});
        DialogRun<CSalesSummaryDlg> run(dialog, L"Sales summary");
        ASSERT_NE(run.window, nullptr);
        ASSERT_TRUE(WaitForFigures(run.window));
        ASSERT_TRUE(testing::Click(run.window, IDC_SUMMARY_ALL_BOOTHS));
        std::vector<std::vector<std::wstring>> rows = BoothRows(run.window);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], (std::vector<std::wstring>{L"Booth B (incomplete)", L"0", L"1 \u00B7 10.00", L"0",
                                                      L"1 \u00B7 10.00", L"2026-11-30 20:01:17 +01:00"}));
        EXPECT_EQ(rows[1][0], L"Eingang (this booth)");
        EXPECT_EQ(run.Text(IDC_SUMMARY_NOTE),
                  L"(incomplete): some of the booth's files could not be read just now.");
        EXPECT_EQ(testing::ClippedLabels(run.window), std::vector<std::wstring>{});
        ASSERT_TRUE(testing::Click(run.window, IDC_SUMMARY_THIS_BOOTH));
        EXPECT_EQ(run.Text(IDC_SUMMARY_NOTE), L"") << "this booth's files were all read";
        EXPECT_TRUE(run.End(IDOK));
    }
    HeldFile held(folder, "Eingang");
    ASSERT_TRUE(held.Held());
    CSalesSummaryDlg dialog(nullptr, JournalFiles(folder, "Eingang"), {2026, 12, 1});
    DialogRun<CSalesSummaryDlg> run(dialog, L"Sales summary");
    ASSERT_NE(run.window, nullptr);
    ASSERT_TRUE(WaitForFigures(run.window));
    EXPECT_EQ(Figures(run.window, 0), (std::vector<std::wstring>{L"0", L"0.00", L"0", L"0", L"0"}));
    EXPECT_EQ(run.Text(IDC_SUMMARY_NOTE),
              L"Some of this booth's files could not be read just now: its figures may be short.");
    EXPECT_EQ(testing::ClippedLabels(run.window), std::vector<std::wstring>{});
    EXPECT_TRUE(run.End(IDOK));
}

// The reading thread keeps what it reads to itself until it posts: a dialog closed while it reads
// ends at once, and the thread's late message harms nothing.
TEST(SalesSummaryDialog, ClosingWhileTheJournalIsReadIsSafe) {
    TempFolder temp;
    std::filesystem::path folder = temp.path / "Shared";
    std::filesystem::create_directory(folder);
    WriteThreeBooths(folder);
    for (int run = 0; run < 5; ++run) {
        CSalesSummaryDlg dialog(nullptr, JournalFiles(folder, "Eingang"), {2026, 12, 1});
        DialogRun<CSalesSummaryDlg> closing(dialog, L"Sales summary");
        ASSERT_NE(closing.window, nullptr);
        EXPECT_TRUE(closing.End(IDCANCEL));
    }
    CSalesSummaryDlg dialog(nullptr, JournalFiles(folder, "Eingang"), {2026, 12, 1});
    DialogRun<CSalesSummaryDlg> run(dialog, L"Sales summary");
    ASSERT_NE(run.window, nullptr);
    ASSERT_TRUE(WaitForFigures(run.window));
    EXPECT_EQ(Figures(run.window, 0), (std::vector<std::wstring>{L"2", L"12.50", L"1", L"0", L"0"}));
    EXPECT_TRUE(run.End(IDOK));
}

} // namespace
} // namespace cassivo
