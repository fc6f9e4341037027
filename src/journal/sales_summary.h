// The sales summary: for today, yesterday, this month and last month, the approved payments
// (count and sum; an approved vend ended as failed is none), the declined, the cancelled and the customers
// who walked away, counted from a booth's journal files, and the time of its last sale; for this
// booth alone or for every booth that keeps its journal in the same folder.
#pragma once

#include "journal/journal_names.h"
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
    int walkedAway = 0;    // the customer left without paying
    int endedAsFailed = 0; // approved, but the photo booth could not be told: not charged

    bool operator==(const SalesFigures&) const = default;
};

struct SalesSummary {
    SalesFigures today;
    SalesFigures yesterday;
    SalesFigures thisMonth;
    SalesFigures lastMonth;
    int decimalPlaces = 0; // those of the newest approved payment, for the sums' text
    std::string lastSale;  // the time of the newest approved payment, as its row has it; empty: none
};

// A booth's line in the summary of every booth.
struct BoothSales {
    std::string booth; // the name in its file names (UTF-8)
    bool thisBooth = false;
    bool unreadable = false; // a file of the booth could not be read (a synchronisation holds it)
    SalesSummary sales;
};

struct CalendarDate {
    int year = 1970;
    int month = 1;
    int day = 1;
};

// The day before date.
CalendarDate PreviousDay(CalendarDate date);

// Counts the rows: a row belongs to the day and month of its time's date. An approval whose vend
// was then ended as failed is not counted; the sums' places and the last sale are those of the
// newest approval.
SalesSummary SummariseRows(const std::vector<JournalRow>& rows, CalendarDate today);
// The booth's summary from this month's and last month's files, with their pending files (and the
// files without a booth name, see JournalFiles::Read); a missing file counts nothing. The last
// sale is looked for in older months when these hold none.
SalesSummary ReadSalesSummary(const JournalFiles& files, CalendarDate today);
// The summary of every booth with journal files in the folder of thisBooth, by name, thisBooth
// among them even before its first payment; the files without a booth name count as thisBooth's.
std::vector<BoothSales> ReadAllBoothsSales(const JournalFiles& thisBooth, CalendarDate today);

} // namespace cassivo
