// The summary's periods and counts, from rows and from the files of two months.
#include "journal/journal_file.h"
#include "journal/sales_summary.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace cassivo {
namespace {

using testing::TempFolder;
using Kind = PaymentEventKind;

// A row of a payment of its own, unless one is given.
JournalRow Row(std::string date, Kind event, int amount = 250, long long payment = 0) {
    static long long lastPayment = 1000;
    JournalRow row;
    row.payment = payment > 0 ? payment : ++lastPayment;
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

// An approved vend is a sale unless it ended otherwise than completed; one still in hand counts.
TEST(SalesSummary, AnApprovedVendThatEndedWithoutASaleIsNone) {
    const struct {
        Kind end;
        int sales;
    } cases[] = {{Kind::Completed, 1},    {Kind::BoothTold, 1},   {Kind::VendFailed, 0},
                 {Kind::ReaderGaveUp, 0}, {Kind::ReaderReset, 0}, {Kind::LostWithAdapter, 0}};
    for (const auto& c : cases) {
        std::vector<JournalRow> rows = {Row("2026-12-01", Kind::Requested, 250, 1),
                                        Row("2026-12-01", Kind::Approved, 250, 1),
                                        Row("2026-12-01", c.end, 250, 1)};
        EXPECT_EQ(SummariseRows(rows, {2026, 12, 1}).today.approved, c.sales) << PaymentEventName(c.end);
    }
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
    EXPECT_EQ(ReadSalesSummary(JournalFiles(temp.path / "missing"), {2027, 1, 1}).thisMonth, SalesFigures{});
}

// Every booth of a shared folder on a line of its own: this booth's with the files it kept before
// it had a name, a booth gone quiet with the time of its last sale from an older month, an
// approval ended as failed no sale.
TEST(SalesSummary, EveryBoothInTheFolderOnALineOfItsOwn) {
    TempFolder temp;
    auto write = [&](const JournalFiles& files, const std::string& month, std::vector<JournalRow> rows) {
        std::string text = JournalFileStart();
        for (const JournalRow& row : rows)
            text += FormatJournalRow(row);
        TempFolder::Write(JournalFilePath(files, month).wstring(), text);
    };
    JournalFiles hall(temp.path, "Hall");
    JournalFiles garden(temp.path, "Garden");
    JournalFiles roof(temp.path, "Roof");
    write(JournalFiles(temp.path), "2027-01", {Row("2027-01-05", Kind::Approved, 100)});
    write(hall, "2027-01", {Row("2027-01-06", Kind::Approved, 200), Row("2027-01-06", Kind::Declined)});
    JournalRow failed = Row("2027-01-06", Kind::Approved, 900);
    failed.payment = 7;
    failed.time = "2027-01-06 23:00:00 +01:00";
    JournalRow endedAsFailed = Row("2027-01-06", Kind::VendFailed);
    endedAsFailed.payment = 7;
    write(garden, "2026-12", {Row("2026-12-24", Kind::Approved, 300)});
    write(garden, "2027-01", {Row("2027-01-05", Kind::Approved, 400), failed, endedAsFailed});
    write(roof, "2026-09", {Row("2026-09-01", Kind::Approved, 500)});
    write(roof, "2026-10", {Row("2026-10-03", Kind::Approved, 600), Row("2026-10-04", Kind::Declined)});

    std::vector<BoothSales> lines = ReadAllBoothsSales(hall, {2027, 1, 6});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].booth, "Garden");
    EXPECT_EQ(lines[0].sales.today, (SalesFigures{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(lines[0].sales.yesterday, (SalesFigures{1, 400, 0, 0, 0}));
    EXPECT_EQ(lines[0].sales.lastMonth, (SalesFigures{1, 300, 0, 0, 0}));
    EXPECT_EQ(lines[0].sales.lastSale, "2027-01-05 12:00:00 +01:00");
    EXPECT_EQ(lines[1].booth, "Hall");
    EXPECT_TRUE(lines[1].thisBooth);
    EXPECT_EQ(lines[1].sales.thisMonth, (SalesFigures{2, 300, 1, 0, 0}));
    EXPECT_EQ(lines[1].sales.lastSale, "2027-01-06 12:00:00 +01:00");
    EXPECT_EQ(lines[2].booth, "Roof");
    EXPECT_EQ(lines[2].sales.thisMonth, SalesFigures{});
    EXPECT_EQ(lines[2].sales.lastSale, "2026-10-03 12:00:00 +01:00");
    for (const BoothSales& line : lines)
        EXPECT_FALSE(line.unreadable) << line.booth;
    // This booth alone reads the same as its line.
    EXPECT_EQ(ReadSalesSummary(hall, {2027, 1, 6}).thisMonth, lines[1].sales.thisMonth);
    // A booth before its first payment is there all the same.
    std::vector<BoothSales> fresh = ReadAllBoothsSales(JournalFiles(temp.path, "New"), {2027, 1, 6});
    ASSERT_EQ(fresh.size(), 4u);
    EXPECT_EQ(fresh[2].booth, "New");
    EXPECT_TRUE(fresh[2].thisBooth);
}

} // namespace
} // namespace cassivo
