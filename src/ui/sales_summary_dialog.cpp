#include "ui/sales_summary_dialog.h"

#include "platform/text.h"
#include "ui/message_box.h"
#include "ui/open_folder.h"
#include "ui/resource.h"

#include <system_error>
#include <utility>

namespace cassivo {

CSalesSummaryDlg::CSalesSummaryDlg(HWND parent, JournalFiles journal, CalendarDate today)
    : Dialog(IDD_SALES_SUMMARY, parent), journal(std::move(journal)), today(today) {}

bool CSalesSummaryDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SalesSummary summary = ReadSalesSummary(journal, today);
    const SalesFigures* periods[] = {&summary.today, &summary.yesterday, &summary.thisMonth,
                                     &summary.lastMonth};
    for (int row = 0; row < 4; ++row) {
        const SalesFigures& figures = *periods[row];
        const std::wstring cells[] = {std::to_wstring(figures.approved),
                                      Utf8ToWide(FormatAmount(figures.approvedSum, summary.decimalPlaces)),
                                      std::to_wstring(figures.declined), std::to_wstring(figures.cancelled),
                                      std::to_wstring(figures.walkedAway)};
        for (int column = 0; column < 5; ++column)
            SetDlgItemTextW(Handle(), SalesSummaryCell(row, column), cells[column].c_str());
    }
    return true;
}

bool CSalesSummaryDlg::OnCommand(int id, int notifyCode) {
    if (id != IDC_OPEN_JOURNAL_FOLDER)
        return Dialog::OnCommand(id, notifyCode);
    OnOpenJournalFolder();
    return true;
}

// The journal's own folder is made when no payment has been written yet; the folder that holds
// it never is.
void CSalesSummaryDlg::OnOpenJournalFolder() {
    const std::filesystem::path& journalFolder = journal.folder;
    std::error_code error;
    if (!journalFolder.empty())
        std::filesystem::create_directory(journalFolder, error);
    if (!std::filesystem::is_directory(journalFolder, error) ||
        !OpenFolder(Handle(), journalFolder.wstring()))
        ShowMessageBox(Handle(), L"The journal folder " + journalFolder.wstring() + L" could not be opened.",
                       MB_OK | MB_ICONERROR);
}

} // namespace cassivo
