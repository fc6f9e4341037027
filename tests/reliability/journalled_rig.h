// The payment rig with a payment journal in a folder of its own, written through the append it is
// given (a disk that stops answering, a file another program has locked), and what it wrote.
#pragma once

#include "journal/journal_file.h"
#include "journal/payment_journal.h"
#include "journal/sales_summary.h"
#include "reliability/payment_rig.h"
#include "support/temp_folder.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace cassivo::testing {

struct JournalledRig : PaymentRig {
    explicit JournalledRig(DurableAppend append = AppendDurably, Settings initial = BoothSettings())
        : PaymentRig(std::move(initial)),
          journal(
              folder.path, [this](const std::wstring& text) { controller.Log().AddLogLine(text); },
              LocalWallTimeNow, append) {
        controller.AttachJournal(journal);
    }

    std::vector<JournalRow> Rows() {
        EXPECT_TRUE(journal.AwaitOnDisk(kLongEnough));
        std::vector<JournalRow> rows;
        for (const std::string& month : JournalMonths(folder.path))
            ScanJournalFile(JournalFilePath(folder.path, month),
                            [&](const JournalRow& row) { rows.push_back(row); });
        return rows;
    }
    std::vector<std::string> Events() {
        std::vector<std::string> events;
        for (const JournalRow& row : Rows())
            events.push_back(PaymentEventName(row.event));
        return events;
    }
    // Today's sales as the summary counts them.
    SalesFigures Today() {
        std::vector<JournalRow> rows = Rows();
        if (rows.empty())
            return {};
        const std::string& time = rows.back().time;
        CalendarDate today{std::stoi(time.substr(0, 4)), std::stoi(time.substr(5, 2)),
                           std::stoi(time.substr(8, 2))};
        return SummariseRows(rows, today).today;
    }
    bool Logged(const std::wstring& text) const { return TimesLogged(text) > 0; }
    std::ptrdiff_t TimesLogged(const std::wstring& text) const {
        std::vector<std::wstring> lines = view.LogTexts();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
    }

    TempFolder folder;
    PaymentJournal journal;
};

} // namespace cassivo::testing
