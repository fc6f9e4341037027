// The sales summary under Wine: its figures from journal files of a folder of the test's own,
// its labels, its button that opens the journal folder, and a screenshot kept in the build tree.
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

JournalRow Row(const std::string& date, PaymentEventKind event, int amount) {
    JournalRow row;
    row.time = date + " 14:03:12 +01:00";
    row.payment = 1;
    row.event = event;
    row.amount = amount;
    row.amountText = FormatAmount(amount, 2);
    row.mode = "Fotivo";
    row.port = "COM3";
    return row;
}

void WriteMonth(const std::filesystem::path& folder, const std::string& month,
                const std::vector<JournalRow>& rows) {
    std::string text = JournalFileStart();
    for (const JournalRow& row : rows)
        text += FormatJournalRow(row);
    TempFolder::Write(JournalFilePath(folder, month).wstring(), text);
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
    EXPECT_EQ(Figures(run.window, 0), (std::vector<std::wstring>{L"1", L"5.00", L"1", L"0", L"0"}));
    EXPECT_EQ(Figures(run.window, 1), (std::vector<std::wstring>{L"2", L"17.50", L"0", L"0", L"1"}));
    EXPECT_EQ(Figures(run.window, 2), (std::vector<std::wstring>{L"1", L"5.00", L"1", L"0", L"0"}));
    EXPECT_EQ(Figures(run.window, 3), (std::vector<std::wstring>{L"2", L"17.50", L"0", L"1", L"1"}));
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
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(Figures(run.window, row), (std::vector<std::wstring>{L"0", L"0", L"0", L"0", L"0"}));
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

} // namespace
} // namespace cassivo
