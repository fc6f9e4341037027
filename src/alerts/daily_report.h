// The day's takings, told once a day at a time of day the operator sets: today's sales and their
// sum, the declined, the vends ended as failed, the last sale's time and how long the booth was
// open. The figures are the sales summary's for today, read from the journal, so that the report
// and the summary agree to the cent; the open time is what this run saw of the day.
//
// The report is due when the local time passes the set time during the run: a start after it does
// not report that day (the report may have gone out before the restart).
#pragma once

#include "journal/sales_summary.h"
#include "journal/wall_time.h"

#include <chrono>
#include <optional>
#include <string>

namespace cassivo {

class DailyReport {
public:
    // at: minutes after midnight, local time.
    explicit DailyReport(int at) : at(at) {}
    void SetAt(int minutes) { at = minutes; }

    // At each regular tick: the local time, a steady clock, and whether the booth is open (the
    // card reader enabled and the photo booth application found). True once a day, when the
    // report is due.
    bool Observe(const WallTime& now, std::chrono::milliseconds steady, bool open);
    // How long the booth was open today, as far as this run saw.
    std::chrono::minutes OpenToday() const {
        return std::chrono::duration_cast<std::chrono::minutes>(openToday);
    }

private:
    int at;
    std::optional<WallTime> last; // the last call's local time
    std::optional<std::chrono::milliseconds> lastSteady;
    bool wasOpen = false;
    std::chrono::milliseconds openToday{0};
};

// "3 h 20 min".
std::wstring OpenTimeText(std::chrono::minutes open);

// "21:30" as minutes after midnight; none when it is no time of day (empty: off).
std::optional<int> ParseTimeOfDay(const std::wstring& text);

// The report's text: "Entrance, takings of 2027-01-02: 12 sales, 18.00; 2 declined; 1 vend ended as
// failed (not charged); last sale at 21:12; open 11 h 20 min."
std::wstring DailyReportText(const std::wstring& booth, const CalendarDate& day, const SalesSummary& sales,
                             std::chrono::minutes open);

} // namespace cassivo
