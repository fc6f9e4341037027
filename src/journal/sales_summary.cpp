#include "journal/sales_summary.h"

#include "journal/journal_file.h"

#include <cstdio>
#include <set>

namespace cassivo {

namespace {

// "2026-12-14 ...": the date at the start of a row's time.
bool ReadDate(const std::string& time, CalendarDate& date) {
    auto digits = [&](std::size_t at, std::size_t count, int& value) {
        value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (time[i] < '0' || time[i] > '9')
                return false;
            value = value * 10 + (time[i] - '0');
        }
        return true;
    };
    return time.size() >= 10 && time[4] == '-' && time[7] == '-' && digits(0, 4, date.year) &&
           digits(5, 2, date.month) && digits(8, 2, date.day);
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

void AddRow(const JournalRow& row, CalendarDate today, SalesSummary& summary);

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
    // An approved vend that was then ended as failed is no sale: the customer was not charged.
    std::set<long long> failedVends;
    for (const JournalRow& row : rows)
        if (row.event == PaymentEventKind::VendFailed)
            failedVends.insert(row.payment);
    SalesSummary summary;
    for (const JournalRow& row : rows)
        if (row.event != PaymentEventKind::Approved || !failedVends.contains(row.payment))
            AddRow(row, today, summary);
    return summary;
}

namespace {

void AddRow(const JournalRow& row, CalendarDate today, SalesSummary& summary) {
    CalendarDate date;
    if (!ReadDate(row.time, date))
        return;
    if (row.event == PaymentEventKind::Approved)
        summary.decimalPlaces = DecimalPlacesOf(row.amountText);
    auto sameMonth = [&](CalendarDate other) { return date.year == other.year && date.month == other.month; };
    auto sameDay = [&](CalendarDate other) { return sameMonth(other) && date.day == other.day; };
    if (sameDay(today))
        Count(row, summary.today);
    if (sameDay(PreviousDay(today)))
        Count(row, summary.yesterday);
    if (sameMonth(today))
        Count(row, summary.thisMonth);
    if (sameMonth(PreviousMonth(today)))
        Count(row, summary.lastMonth);
}

} // namespace

SalesSummary ReadSalesSummary(const std::filesystem::path& folder, CalendarDate today) {
    std::vector<JournalRow> rows;
    for (CalendarDate month : {PreviousMonth(today), today}) {
        ScanJournalMonth(folder, MonthKeyOf(month), [&](const JournalRow& row) { rows.push_back(row); });
    }
    return SummariseRows(rows, today);
}

} // namespace cassivo
