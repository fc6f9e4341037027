// The sales summary: for today, yesterday, this month and last month, the approved payments
// (count and sum; an approved vend ended as failed is none), the declined, the cancelled and the customers
// who walked away, counted from the journal files.
#pragma once

#include "journal/journal_row.h"

#include <filesystem>
#include <string>
#include <vector>

namespace cassivo {

struct SalesFigures {
    int approved = 0;
    long long approvedSum = 0; // in the smallest currency unit
    int declined = 0;
    int cancelled = 0;
    int walkedAway = 0; // the customer left without paying

    bool operator==(const SalesFigures&) const = default;
};

struct SalesSummary {
    SalesFigures today;
    SalesFigures yesterday;
    SalesFigures thisMonth;
    SalesFigures lastMonth;
    int decimalPlaces = 0; // those of the newest approved payment, for the sums' text
};

struct CalendarDate {
    int year = 1970;
    int month = 1;
    int day = 1;
};

// The day before date.
CalendarDate PreviousDay(CalendarDate date);

// Counts the rows: a row belongs to the day and month of its time's date. An approval whose vend
// was then ended as failed is not counted; the sums' places are those of the newest approval.
SalesSummary SummariseRows(const std::vector<JournalRow>& rows, CalendarDate today);
// The summary of this month's and last month's files in folder, with their pending files; a
// missing file counts nothing.
SalesSummary ReadSalesSummary(const std::filesystem::path& folder, CalendarDate today);

} // namespace cassivo
