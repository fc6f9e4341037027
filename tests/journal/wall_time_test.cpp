// The time of a journal row: local time with its offset from UTC, and the month file it goes to,
// in zones with negative and half-hour offsets, across a month's end and a daylight-saving change.
#include "journal/journal_file.h"
#include "journal/payment_journal.h"
#include "journal/wall_time.h"
#include "support/temp_folder.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cassivo {
namespace {

TEST(WallTime, TheOffsetIsWrittenWithItsSignHoursAndMinutes) {
    struct Case {
        long long offsetSeconds;
        const char* text;
    } cases[] = {{3600, "2026-03-09 04:05:06 +01:00"},   {0, "2026-03-09 04:05:06 +00:00"},
                 {-12600, "2026-03-09 04:05:06 -03:30"}, {19800, "2026-03-09 04:05:06 +05:30"},
                 {-1800, "2026-03-09 04:05:06 -00:30"},  {49500, "2026-03-09 04:05:06 +13:45"},
                 {-43200, "2026-03-09 04:05:06 -12:00"}};
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 2;
    local.tm_mday = 9;
    local.tm_hour = 4;
    local.tm_min = 5;
    local.tm_sec = 6;
    for (const Case& c : cases) {
        WallTime time = FromLocalTime(local, c.offsetSeconds);
        EXPECT_EQ(FormatWallTime(time), c.text) << c.offsetSeconds;
        EXPECT_EQ(MonthKey(time), "2026-03");
    }
}

#ifndef _WIN32
// The zones come from the system's time zone database (tzdata); the run-time is told of the
// zone through TZ, as a user's session sets it.

// An instant given as its UTC date and time.
std::time_t Utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    using namespace std::chrono;
    sys_seconds at =
        sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} + seconds{second};
    return static_cast<std::time_t>(at.time_since_epoch().count());
}

// Sets the zone for one test and puts the one before back afterwards.
class ZoneForTest {
public:
    explicit ZoneForTest(const char* zone) {
        if (const char* before = std::getenv("TZ"))
            previous = before;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneForTest() {
        if (previous)
            setenv("TZ", previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneForTest(const ZoneForTest&) = delete;
    ZoneForTest& operator=(const ZoneForTest&) = delete;

private:
    std::optional<std::string> previous;
};

TEST(WallTime, LocalTimeAndOffsetInZonesWithNegativeAndHalfHourOffsets) {
    struct Case {
        const char* zone;
        std::time_t instant;
        const char* text;
        const char* month;
    } cases[] = {
        {"Europe/Berlin", Utc(2026, 12, 14, 6, 15, 1), "2026-12-14 07:15:01 +01:00", "2026-12"},
        {"Europe/Berlin", Utc(2026, 7, 1, 10, 0, 0), "2026-07-01 12:00:00 +02:00", "2026-07"},
        {"America/St_Johns", Utc(2026, 1, 15, 12, 0, 0), "2026-01-15 08:30:00 -03:30", "2026-01"},
        {"America/St_Johns", Utc(2026, 1, 1, 2, 0, 0), "2025-12-31 22:30:00 -03:30", "2025-12"},
        {"America/St_Johns", Utc(2026, 7, 1, 2, 0, 0), "2026-06-30 23:30:00 -02:30", "2026-06"},
        {"Asia/Kolkata", Utc(2026, 6, 30, 18, 29, 59), "2026-06-30 23:59:59 +05:30", "2026-06"},
        {"Asia/Kolkata", Utc(2026, 6, 30, 18, 30, 0), "2026-07-01 00:00:00 +05:30", "2026-07"},
        {"UTC", Utc(2026, 2, 28, 23, 59, 59), "2026-02-28 23:59:59 +00:00", "2026-02"},
    };
    for (const Case& c : cases) {
        ZoneForTest zone(c.zone);
        WallTime time = LocalWallTimeAt(c.instant);
        EXPECT_EQ(FormatWallTime(time), c.text) << c.zone;
        EXPECT_EQ(MonthKey(time), c.month) << c.zone;
    }
}

// A payment's rows, written with the time of given instants, go to the month file of their local
// time in the order of their events, whatever the clock's text does in between.
TEST(WallTime, APaymentsRowsAcrossAMonthsEndOrADaylightSavingChangeKeepTheirOrder) {
    struct Case {
        const char* zone;
        std::vector<std::time_t> instants; // of the request, the approval, the booth told, the end
        std::vector<std::string> rows;     // "month: time event", in the order of the files' rows
    } cases[] = {
        {"Asia/Kolkata",
         {Utc(2026, 11, 30, 18, 29, 58), Utc(2026, 11, 30, 18, 29, 59), Utc(2026, 11, 30, 18, 30, 0),
          Utc(2026, 11, 30, 18, 30, 1)},
         {"2026-11: 2026-11-30 23:59:58 +05:30 requested", "2026-11: 2026-11-30 23:59:59 +05:30 approved",
          "2026-12: 2026-12-01 00:00:00 +05:30 booth told", "2026-12: 2026-12-01 00:00:01 +05:30 completed"}},
        {"America/St_Johns",
         {Utc(2027, 1, 1, 3, 29, 59), Utc(2027, 1, 1, 3, 30, 0), Utc(2027, 1, 1, 3, 30, 1),
          Utc(2027, 1, 1, 3, 30, 2)},
         {"2026-12: 2026-12-31 23:59:59 -03:30 requested", "2027-01: 2027-01-01 00:00:00 -03:30 approved",
          "2027-01: 2027-01-01 00:00:01 -03:30 booth told", "2027-01: 2027-01-01 00:00:02 -03:30 completed"}},
        // Clocks go back an hour: the later rows read earlier than the request.
        {"Europe/Berlin",
         {Utc(2026, 10, 25, 0, 59, 50), Utc(2026, 10, 25, 1, 0, 5), Utc(2026, 10, 25, 1, 0, 6),
          Utc(2026, 10, 25, 1, 0, 9)},
         {"2026-10: 2026-10-25 02:59:50 +02:00 requested", "2026-10: 2026-10-25 02:00:05 +01:00 approved",
          "2026-10: 2026-10-25 02:00:06 +01:00 booth told", "2026-10: 2026-10-25 02:00:09 +01:00 completed"}},
        // Clocks go forward an hour.
        {"Europe/Berlin",
         {Utc(2026, 3, 29, 0, 59, 58), Utc(2026, 3, 29, 0, 59, 59), Utc(2026, 3, 29, 1, 0, 0),
          Utc(2026, 3, 29, 1, 0, 1)},
         {"2026-03: 2026-03-29 01:59:58 +01:00 requested", "2026-03: 2026-03-29 01:59:59 +01:00 approved",
          "2026-03: 2026-03-29 03:00:00 +02:00 booth told", "2026-03: 2026-03-29 03:00:01 +02:00 completed"}},
    };
    for (const Case& c : cases) {
        ZoneForTest zone(c.zone);
        testing::TempFolder temp;
        // The journal takes the time once as it starts, then once for each row.
        std::size_t next = 0;
        bool started = false;
        PaymentJournal journal(
            temp.path, [](const std::wstring&) {},
            [&] { return LocalWallTimeAt(c.instants.at(std::exchange(started, true) ? next++ : 0)); });
        PaymentContext place{L"Fotivo", L"Ready", L"COM3"};
        for (PaymentEventKind kind : {PaymentEventKind::Requested, PaymentEventKind::Approved,
                                      PaymentEventKind::BoothTold, PaymentEventKind::Completed})
            journal.Record({kind, 250, 3, 2, 1}, place);
        ASSERT_TRUE(journal.AwaitOnDisk(testing::kLongEnough));
        std::vector<std::string> rows;
        for (const std::string& month : JournalMonths(temp.path)) {
            JournalFileContents contents;
            ASSERT_TRUE(ReadJournalFile(JournalFilePath(temp.path, month), contents));
            for (const JournalRow& row : contents.rows) {
                EXPECT_EQ(row.payment, 1) << c.zone;
                rows.push_back(month + ": " + row.time + " " + PaymentEventName(row.event));
            }
        }
        EXPECT_EQ(rows, c.rows) << c.zone;
    }
}
#endif

} // namespace
} // namespace cassivo
