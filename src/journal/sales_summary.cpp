#include "journal/sales_summary.h"

#include "journal/journal_file.h"

#include <cstdio>

namespace cassivo {

namespace {

bool ReadDate(const std::string& time, CalendarDate& date) {
    return time.size() >= 10 && std::sscanf(time.c_str(), "%4d-%2d-%2d", &date.year, &date.month, &date.day) == 3;
}

int DecimalPlacesOf(const std::string& amountText) {
    std::size_t point = amountText.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(amountText.size() - point - 1);
}

void Count(const JournalRow& row, SalesFigures& figures) {
    switch (row.event) {
    case PaymentEventKind::Approved:
        ++figures.approved;
        figures.approvedSum += row.amount;
        break;
    case PaymentEventKind::Declined:
        ++figures.declined;
        break;
    case PaymentEventKind::Cancelled:
        ++figures.cancelled;
        break;
    case PaymentEventKind::CustomerLeft:
        ++figures.walkedAway;
        break;
    default:
        break;
    }
}

CalendarDate PreviousMonth(CalendarDate date) {
    return date.month == 1 ? CalendarDate{date.year - 1, 12, 1} : CalendarDate{date.year, date.month - 1, 1};
}

std::string MonthKeyOf(CalendarDate date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d", date.year, date.month);
    return text;
}

} // namespace

CalendarDate PreviousDay(CalendarDate date) {
    if (date.day > 1)
        return {date.year, date.month, date.day - 1};
    CalendarDate previous = PreviousMonth(date);
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = previous.year;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    previous.day = previous.month == 2 && leap ? 29 : kDays[previous.month - 1];
    return previous;
}

SalesSummary SummariseRows(const std::vector<JournalRow>& rows, CalendarDate today) {
    SalesSummary summary;
    AddRows(rows, today, summary);
    return summary;
}

void AddRows(const std::vector<JournalRow>& rows, CalendarDate today, SalesSummary& summary) {
    CalendarDate yesterday = PreviousDay(today);
    CalendarDate lastMonth = PreviousMonth(today);
    for (const JournalRow& row : rows) {
        CalendarDate date;
        if (!ReadDate(row.time, date))
            continue;
        if (row.event == PaymentEventKind::Approved)
            summary.decimalPlaces = DecimalPlacesOf(row.amountText);
        auto same = [&](CalendarDate other) {
            return date.year == other.year && date.month == other.month && date.day == other.day;
        };
        if (same(today))
            Count(row, summary.today);
        if (same(yesterday))
            Count(row, summary.yesterday);
        if (date.year == today.year && date.month == today.month)
            Count(row, summary.thisMonth);
        if (date.year == lastMonth.year && date.month == lastMonth.month)
            Count(row, summary.lastMonth);
    }
}

SalesSummary ReadSalesSummary(const std::filesystem::path& folder, CalendarDate today) {
    SalesSummary summary;
    for (CalendarDate month : {PreviousMonth(today), today}) {
        JournalFileContents contents;
        if (ReadJournalFile(JournalFilePath(folder, MonthKeyOf(month)), contents))
            AddRows(contents.rows, today, summary);
    }
    return summary;
}

} // namespace cassivo
