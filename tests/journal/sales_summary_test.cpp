// The summary's periods and counts, from rows and from the files of two months.
#include "journal/journal_file.h"
#include "journal/sales_summary.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace cassivo {
namespace {

using testing::TempFolder;
using Kind = PaymentEventKind;

JournalRow Row(std::string date, Kind event, int amount = 250) {
    JournalRow row;
    row.time = date + " 12:00:00 +01:00";
    row.event = event;
    row.amount = amount;
    row.amountText = FormatAmount(amount, 2);
    return row;
}

TEST(SalesSummary, PreviousDayAcrossMonthsYearsAndLeapDays) {
    struct Case {
        CalendarDate day;
        CalendarDate previous;
    } cases[] = {{{2026, 12, 14}, {2026, 12, 13}}, {{2026, 12, 1}, {2026, 11, 30}},
                 {{2027, 1, 1}, {2026, 12, 31}},   {{2028, 3, 1}, {2028, 2, 29}},
                 {{2100, 3, 1}, {2100, 2, 28}},    {{2000, 3, 1}, {2000, 2, 29}}};
    for (const Case& c : cases) {
        CalendarDate previous = PreviousDay(c.day);
        EXPECT_EQ(previous.year * 10000 + previous.month * 100 + previous.day,
                  c.previous.year * 10000 + c.previous.month * 100 + c.previous.day);
    }
}

TEST(SalesSummary, EachRowCountsForItsDayAndMonth) {
    std::vector<JournalRow> rows = {
        Row("2026-12-01", Kind::Approved, 300), Row("2026-12-01", Kind::Declined),
        Row("2026-11-30", Kind::Approved),      Row("2026-11-30", Kind::CustomerLeft),
        Row("2026-11-02", Kind::Cancelled),     Row("2026-10-31", Kind::Approved),
        Row("2026-12-01", Kind::Requested),     Row("2026-12-01", Kind::Completed),
        Row("2026-12-01", Kind::BoothTold),     Row("2025-12-01", Kind::Approved)};
    SalesSummary summary = SummariseRows(rows, {2026, 12, 1});
    EXPECT_EQ(summary.today, (SalesFigures{1, 300, 1, 0, 0}));
    EXPECT_EQ(summary.yesterday, (SalesFigures{1, 250, 0, 0, 1}));
    EXPECT_EQ(summary.thisMonth, (SalesFigures{1, 300, 1, 0, 0}));
    EXPECT_EQ(summary.lastMonth, (SalesFigures{1, 250, 0, 1, 1}));
    EXPECT_EQ(summary.decimalPlaces, 2);
}

TEST(SalesSummary, ReadFromThisAndLastMonthsFiles) {
    TempFolder temp;
    auto write = [&](const std::string& month, std::vector<JournalRow> rows) {
        std::string text = JournalFileStart();
        for (const JournalRow& row : rows)
            text += FormatJournalRow(row);
        TempFolder::Write(JournalFilePath(temp.path, month).wstring(), text);
    };
    write("2026-12", {Row("2026-12-31", Kind::Approved, 100), Row("2026-12-30", Kind::Approved, 100)});
    write("2027-01", {Row("2027-01-01", Kind::Approved, 400), Row("2027-01-01", Kind::Declined)});
    write("2026-11", {Row("2026-11-30", Kind::Approved, 900)});
    SalesSummary summary = ReadSalesSummary(temp.path, {2027, 1, 1});
    EXPECT_EQ(summary.today, (SalesFigures{1, 400, 1, 0, 0}));
    EXPECT_EQ(summary.yesterday, (SalesFigures{1, 100, 0, 0, 0}));
    EXPECT_EQ(summary.thisMonth, (SalesFigures{1, 400, 1, 0, 0}));
    EXPECT_EQ(summary.lastMonth, (SalesFigures{2, 200, 0, 0, 0}));
    EXPECT_EQ(ReadSalesSummary(temp.path / "missing", {2027, 1, 1}).thisMonth, SalesFigures{});
}

} // namespace
} // namespace cassivo
