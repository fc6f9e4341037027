// The sales summary (template IDD_SALES_SUMMARY), opened from the main window's system menu: for
// this booth, today, yesterday, this month and last month from the payment journal's files and
// its last sale; for every booth that keeps its journal in the same folder, one row each with its
// approved payments and last sale; and a button that opens the journal's folder.
//
// The journal folder may be a slow network share and hold years of files: a thread of the
// dialog's own reads it (WorkerResult) while the dialog says so, and the figures appear when its
// result comes through the window's queue.
#pragma once

#include "journal/sales_summary.h"
#include "journal/wall_time.h"
#include "ui/dialog.h"
#include "ui/worker_result.h"

#include <filesystem>
#include <vector>

namespace cassivo {

class CSalesSummaryDlg : public Dialog {
public:
    // queue: the main window's, through which the figures come back.
    CSalesSummaryDlg(HWND parent, JournalFiles journal, CalendarDate today,
                     std::shared_ptr<WindowQueue> queue = {});

    // The date of a local time.
    static CalendarDate DateOf(const WallTime& time) { return {time.year, time.month, time.day}; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;

private:
    void ShowSummary(const std::vector<BoothSales>& booths);
    void ShowThisBooth(const SalesSummary& summary);
    void ShowAllBooths(const std::vector<BoothSales>& booths);
    // Shows the grid of this booth or the list of every booth, as the choice says.
    void ShowChosenView();
    void OnOpenJournalFolder();

    JournalFiles journal;
    CalendarDate today;
    WorkerResult<std::vector<BoothSales>> reading;
    // The note below the figures of each view: what could not be read, in words; empty: nothing.
    std::wstring thisBoothNote;
    std::wstring allBoothsNote;
};

} // namespace cassivo
