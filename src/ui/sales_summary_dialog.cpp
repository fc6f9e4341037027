#include "ui/sales_summary_dialog.h"

#include "journal/sales_summary_text.h"
#include "platform/text.h"
#include "ui/message_box.h"
#include "ui/open_folder.h"
#include "ui/resource.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

namespace cassivo {

namespace {

// The columns of the list of every booth; the figures' columns are aligned on the right.
constexpr const wchar_t* kBoothColumns[] = {L"Booth",      L"Today",      L"Yesterday",
                                            L"This month", L"Last month", L"Last sale"};
constexpr int kLastSaleColumn = 5;

void InsertBoothColumns(HWND list) {
    for (int i = 0; i < static_cast<int>(std::size(kBoothColumns)); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = i == 0 || i == kLastSaleColumn ? LVCFMT_LEFT : LVCFMT_RIGHT;
        column.pszText = const_cast<wchar_t*>(kBoothColumns[i]);
        column.iSubItem = i;
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

int TextWidth(HWND list, const std::wstring& text) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// Each column as wide as its title and its widest text, with the room the list view keeps around
// a text; the last one also takes what is left of the list's width.
void FitBoothColumns(HWND list, const std::vector<std::vector<std::wstring>>& rows) {
    const int padding = 3 * GetSystemMetrics(SM_CXEDGE) + 12;
    RECT client{};
    GetClientRect(list, &client);
    int left = client.right;
    for (int i = 0; i < static_cast<int>(std::size(kBoothColumns)); ++i) {
        int width = TextWidth(list, kBoothColumns[i]);
        for (const std::vector<std::wstring>& row : rows)
            width = std::max(width, TextWidth(list, row[i]));
        width += padding;
        if (i == kLastSaleColumn)
            width = std::max(width, left);
        SendMessageW(list, LVM_SETCOLUMNWIDTH, i, width);
        left -= width;
    }
}

void AppendRow(HWND list, std::vector<std::wstring> cells) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = cells.front().data();
    const int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (int column = 1; column < static_cast<int>(cells.size()); ++column) {
        LVITEMW cell{};
        cell.iSubItem = column;
        cell.pszText = cells[column].data();
        SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
    }
}

} // namespace

CSalesSummaryDlg::CSalesSummaryDlg(HWND parent, JournalFiles journal, CalendarDate today,
                                   std::shared_ptr<WindowQueue> queue)
    : Dialog(IDD_SALES_SUMMARY, parent, std::move(queue)), journal(std::move(journal)), today(today) {}

bool CSalesSummaryDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    CheckRadioButton(Handle(), IDC_SUMMARY_THIS_BOOTH, IDC_SUMMARY_ALL_BOOTHS, IDC_SUMMARY_THIS_BOOTH);
    InsertBoothColumns(Item(IDC_SUMMARY_BOOTHS));
    FitBoothColumns(Item(IDC_SUMMARY_BOOTHS), {});
    SendMessageW(Item(IDC_SUMMARY_BOOTHS), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    // This booth's figures are its line among every booth's: the folder is read once.
    reading.Start(
        Queue(), [journal = journal, today = today] { return ReadAllBoothsSales(journal, today); },
        [this](const std::vector<BoothSales>& booths) { ShowSummary(booths); });
    return true;
}

void CSalesSummaryDlg::ShowSummary(const std::vector<BoothSales>& booths) {
    auto own =
        std::find_if(booths.begin(), booths.end(), [](const BoothSales& line) { return line.thisBooth; });
    ShowThisBooth(own != booths.end() ? own->sales : SalesSummary{});
    thisBoothNote = own != booths.end() && own->unreadable
                        ? L"Some of this booth's files could not be read just now: its figures may be short."
                        : L"";
    ShowAllBooths(booths);
    SetDlgItemTextW(Handle(), IDC_SUMMARY_STATUS, L"");
    ShowChosenView();
}

void CSalesSummaryDlg::ShowThisBooth(const SalesSummary& summary) {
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
    SetDlgItemTextW(Handle(), IDC_SUMMARY_LAST_SALE, Utf8ToWide(LastSaleText(summary)).c_str());
}

// No total row: the booths' sums may be in different currencies.
void CSalesSummaryDlg::ShowAllBooths(const std::vector<BoothSales>& booths) {
    HWND list = Item(IDC_SUMMARY_BOOTHS);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    bool incomplete = false;
    std::vector<std::vector<std::wstring>> rows;
    for (const BoothSales& line : booths) {
        std::vector<std::wstring>& cells = rows.emplace_back();
        for (const std::string& cell : BoothSalesCells(line))
            cells.push_back(Utf8ToWide(cell));
        AppendRow(list, cells);
        incomplete = incomplete || line.unreadable;
    }
    FitBoothColumns(list, rows);
    allBoothsNote = incomplete ? L"(incomplete): some of the booth's files could not be read just now." : L"";
}

void CSalesSummaryDlg::ShowChosenView() {
    const bool allBooths = IsDlgButtonChecked(Handle(), IDC_SUMMARY_ALL_BOOTHS) == BST_CHECKED;
    const int thisBooth = allBooths ? SW_HIDE : SW_SHOW;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column)
            ShowWindow(Item(SalesSummaryCell(row, column)), thisBooth);
    for (int label = 0; label < IDC_SUMMARY_LABEL_COUNT; ++label)
        ShowWindow(Item(IDC_SUMMARY_FIRST_LABEL + label), thisBooth);
    ShowWindow(Item(IDC_SUMMARY_LAST_SALE), thisBooth);
    ShowWindow(Item(IDC_SUMMARY_BOOTHS), allBooths ? SW_SHOW : SW_HIDE);
    SetDlgItemTextW(Handle(), IDC_SUMMARY_NOTE, (allBooths ? allBoothsNote : thisBoothNote).c_str());
}

bool CSalesSummaryDlg::OnCommand(int id, int notifyCode) {
    switch (id) {
    case IDC_SUMMARY_THIS_BOOTH:
    case IDC_SUMMARY_ALL_BOOTHS:
        if (notifyCode != BN_CLICKED)
            return false;
        ShowChosenView();
        return true;
    case IDC_OPEN_JOURNAL_FOLDER:
        OnOpenJournalFolder();
        return true;
    default:
        return Dialog::OnCommand(id, notifyCode);
    }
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
