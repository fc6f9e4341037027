// What an operator also hears: a booth quiet for its hours of open time, and the day's takings at
// the set time, with the sales summary's figures from the journal's files.
#include "alerts/daily_report.h"
#include "alerts/quiet_booth.h"
#include "journal/journal_file.h"
#include "journal/journal_names.h"
#include "support/sample_row.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
constexpr milliseconds kMinute = minutes(1);

TEST(QuietBooth, OnlyOpenTimeWithoutASaleCountsAndTheNextSaleEndsIt) {
    QuietBooth quiet(hours(2), L"08:00");
    milliseconds now{0};
    // One tick a minute: open, closed or selling as the step says.
    auto run = [&](int stepMinutes, bool open, bool sold = false) {
        now += stepMinutes * kMinute;
        return quiet.Observe(now, std::to_wstring(now / kMinute), open, sold);
    };
    // The first tick counts nothing: 90 minutes open.
    for (int i = 0; i < 91; ++i)
        ASSERT_FALSE(run(1, true));
    for (int i = 0; i < 600; ++i) // closed for the night: not quiet
        ASSERT_FALSE(run(1, false));
    // The first minute open again counts nothing either: 119 minutes.
    for (int i = 0; i < 30; ++i)
        ASSERT_FALSE(run(1, true));
    std::optional<QuietNews> raised;
    raised = run(1, true);
    ASSERT_TRUE(raised);
    EXPECT_FALSE(raised->over);
    EXPECT_EQ(raised->since, L"08:00");
    EXPECT_EQ(raised->open, minutes(120));
    for (int i = 0; i < 300; ++i)
        ASSERT_FALSE(run(1, true)) << "told once";
    std::optional<QuietNews> over = run(1, true, true);
    ASSERT_TRUE(over);
    EXPECT_TRUE(over->over);
    EXPECT_EQ(over->since, L"08:00");
    // The hours begin again at the sale; a sale while not quiet tells nothing.
    for (int i = 0; i < 60; ++i)
        ASSERT_FALSE(run(1, true));
    ASSERT_FALSE(run(1, true, true));
    QuietBooth off(hours(0), L"08:00");
    EXPECT_FALSE(off.Observe(milliseconds(0), L"", true, false));
    EXPECT_FALSE(off.Observe(hours(100), L"", true, false)) << "0 hours: off";
}

TEST(DailyReport, DueOnceADayWhenTheTimePassesWithTheOpenTimeOfThatDay) {
    DailyReport report(21 * 60 + 30);
    milliseconds steady{0};
    auto at = [&](int day, int hour, int minute, bool open) {
        steady += kMinute;
        return report.Observe({2027, 1, day, hour, minute, 0, 60}, steady, open);
    };
    EXPECT_FALSE(at(2, 21, 28, true)) << "the first call";
    EXPECT_FALSE(at(2, 21, 29, true));
    EXPECT_TRUE(at(2, 21, 30, false));
    EXPECT_EQ(report.OpenToday(), minutes(1));
    EXPECT_FALSE(at(2, 21, 31, false)) << "once";
    EXPECT_FALSE(at(2, 23, 59, true));
    EXPECT_FALSE(at(3, 0, 0, true)) << "a new day";
    EXPECT_EQ(report.OpenToday(), minutes(0));
    EXPECT_FALSE(at(3, 21, 0, true));
    EXPECT_TRUE(at(3, 22, 0, true)) << "the time passed between two ticks";
    EXPECT_EQ(report.OpenToday(), minutes(2));

    DailyReport late(21 * 60 + 30);
    EXPECT_FALSE(late.Observe({2027, 1, 2, 22, 0, 0, 60}, milliseconds(0), true)) << "a start after the time";
    EXPECT_FALSE(late.Observe({2027, 1, 2, 22, 1, 0, 60}, kMinute, true));
}

TEST(DailyReport, TimesOfDayAsTheOperatorTypesThem) {
    const struct {
        const wchar_t* text;
        std::optional<int> minutes;
    } cases[] = {{L"21:30", 21 * 60 + 30},  {L"7:05", 7 * 60 + 5},    {L"00:00", 0},
                 {L"23:59", 23 * 60 + 59},  {L"24:00", std::nullopt}, {L"21:60", std::nullopt},
                 {L"2130", std::nullopt},   {L"", std::nullopt},      {L"21:3", std::nullopt},
                 {L"21:30x", std::nullopt}, {L"-1:30", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseTimeOfDay(c.text), c.minutes) << std::wstring(c.text).size();
}

// The report from the booth's files says what the sales summary says of the same files.
TEST(DailyReport, TheFiguresAreTheSalesSummarysOfTheJournal) {
    testing::TempFolder temp;
    JournalFiles hall(temp.path, "Hall");
    auto row = testing::SampleRowAt;
    using Kind = PaymentEventKind;
    std::string text = JournalFileStart();
    for (const JournalRow& r : {row(1, Kind::Approved, 150, "2027-01-01 23:50:00 +01:00"),
                                row(1, Kind::Completed, 150, "2027-01-01 23:50:01 +01:00"),
                                row(2, Kind::Approved, 150, "2027-01-02 10:00:00 +01:00"),
                                row(2, Kind::Completed, 150, "2027-01-02 10:00:01 +01:00"),
                                row(3, Kind::Declined, 200, "2027-01-02 11:00:00 +01:00"),
                                row(4, Kind::Approved, 500, "2027-01-02 12:00:00 +01:00"),
                                row(4, Kind::VendFailed, 500, "2027-01-02 12:00:02 +01:00"),
                                row(5, Kind::Approved, 205, "2027-01-02 21:12:00 +01:00"),
                                row(5, Kind::Completed, 205, "2027-01-02 21:12:01 +01:00")})
        text += FormatJournalRow(r);
    testing::TempFolder::Write(JournalFilePath(hall, "2027-01").wstring(), text);

    SalesSummary sales = ReadSalesSummary(hall, {2027, 1, 2});
    EXPECT_EQ(
        DailyReportText(L"Hall", {2027, 1, 2}, sales, minutes(11 * 60 + 20)),
        L"Hall, takings of 2027-01-02: 2 sales, 3.55; 1 declined; 1 vend ended as failed (not charged); "
        L"last sale at 21:12; open 11 h 20 min.");
    EXPECT_EQ(
        DailyReportText(L"Hall", {2027, 1, 3}, ReadSalesSummary(hall, {2027, 1, 3}), minutes(5)),
        L"Hall, takings of 2027-01-03: 0 sales, 0.00; 0 declined; 0 vends ended as failed (not charged); "
        L"no sale today; open 0 h 5 min.");
}

} // namespace
} // namespace cassivo
