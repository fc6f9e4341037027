// The sales summary (template IDD_SALES_SUMMARY), opened from the main window's system menu:
// today, yesterday, this month and last month from the payment journal's files, and a button
// that opens the journal's folder.
#pragma once

#include "journal/sales_summary.h"
#include "journal/wall_time.h"
#include "ui/dialog.h"

#include <filesystem>

namespace cassivo {

class CSalesSummaryDlg : public Dialog {
public:
    CSalesSummaryDlg(HWND parent, JournalFiles journal, CalendarDate today);

    // The date of a local time.
    static CalendarDate DateOf(const WallTime& time) { return {time.year, time.month, time.day}; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;

private:
    void OnOpenJournalFolder();

    JournalFiles journal;
    CalendarDate today;
};

} // namespace cassivo
