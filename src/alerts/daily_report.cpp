#include "alerts/daily_report.h"

#include "journal/journal_row.h"
#include "platform/text.h"

#include <cstdio>
#include <cwctype>

namespace cassivo {

namespace {

bool SameDay(const WallTime& a, const WallTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

int MinuteOfDay(const WallTime& time) {
    return time.hour * 60 + time.minute;
}

std::wstring Counted(int count, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

} // namespace

bool DailyReport::Observe(const WallTime& now, std::chrono::milliseconds steady, bool open) {
    bool due = false;
    if (last && SameDay(*last, now)) {
        if (wasOpen && open)
            openToday += steady - *lastSteady;
        due = MinuteOfDay(*last) < at && MinuteOfDay(now) >= at;
    } else {
        // A new day (or the first call): its open time begins now. A report time passed at
        // midnight (the day before ended while Cassivo slept) is not made up for.
        openToday = {};
    }
    last = now;
    lastSteady = steady;
    wasOpen = open;
    return due;
}

std::optional<int> ParseTimeOfDay(const std::wstring& text) {
    int hour = 0;
    int minute = 0;
    wchar_t end = 0;
    if (text.size() < 4 || text.size() > 5 ||
        std::swscanf(text.c_str(), L"%d:%d%lc", &hour, &minute, &end) != 2 || !std::iswdigit(text.back()) ||
        text[text.size() - 3] != L':' || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

std::wstring DailyReportText(const std::wstring& booth, const CalendarDate& day, const SalesSummary& sales,
                             std::chrono::minutes open) {
    const SalesFigures& today = sales.today;
    wchar_t date[16];
    std::swprintf(date, 16, L"%04d-%02d-%02d", day.year, day.month, day.day);
    std::wstring text = booth + L", takings of " + date + L": " + Counted(today.approved, L"sale", L"sales") +
                        L", " + Utf8ToWide(FormatAmount(today.approvedSum, sales.decimalPlaces)) + L"; " +
                        std::to_wstring(today.declined) + L" declined; " +
                        Counted(today.endedAsFailed, L"vend", L"vends") + L" ended as failed (not charged); ";
    // The last sale's time when it was today: "2027-01-02 21:12:05 +01:00".
    wchar_t prefix[16];
    std::swprintf(prefix, 16, L"%04d-%02d-%02d ", day.year, day.month, day.day);
    std::wstring last = Utf8ToWide(sales.lastSale);
    text += last.starts_with(prefix) && last.size() >= 16 ? L"last sale at " + last.substr(11, 5)
                                                          : std::wstring(L"no sale today");
    return text + L"; open " + OpenTimeText(open) + L".";
}

std::wstring OpenTimeText(std::chrono::minutes open) {
    return std::to_wstring(open.count() / 60) + L" h " + std::to_wstring(open.count() % 60) + L" min";
}

} // namespace cassivo
