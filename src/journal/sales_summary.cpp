#include "journal/sales_summary.h"

#include "journal/journal_file.h"
#include "journal/payment_journal.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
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
    // The length and both dashes are tested before digits runs, so time[i] stays inside the text.
    // On false, date may already be partly written.
    return time.size() >= 10 && time[4] == '-' && time[7] == '-' && digits(0, 4, date.year) &&
           digits(5, 2, date.month) && digits(8, 2, date.day);
}

int DecimalPlacesOf(const std::string& amountText) {
    std::size_t point = amountText.find('.');
    // "15.00" has 5 characters and its point at 2, which gives 5 - 2 - 1 = 2 places; "15" gives 0.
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
    case PaymentEventKind::VendFailed:
        ++figures.endedAsFailed;
        break;
    default:
        break;
    }
}

CalendarDate PreviousMonth(CalendarDate date) {
    // January 2026 gives December 2025. The day is only a placeholder, which PreviousDay replaces.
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
    // 1 March 2024 goes back to 29 February, 1 March 2100 to the 28th, as 2100 divides by 100 but
    // not by 400.
    previous.day = previous.month == 2 && leap ? 29 : kDays[previous.month - 1];
    return previous;
}

SalesSummary SummariseRows(const std::vector<JournalRow>& rows, CalendarDate today) {
    // An approved vend is a sale unless it ended otherwise than completed: ended as failed, the
    // reader reset, lost with the adapter or given up by the reader, the customer was not charged,
    // or may not have been (which the help says how to check).
    std::set<long long> unsold;
    for (const JournalRow& row : rows)
        if (EndsPayment(row.event) && row.event != PaymentEventKind::Completed)
            unsold.insert(row.payment);
    SalesSummary summary;
    for (const JournalRow& row : rows)
        if (row.event != PaymentEventKind::Approved || !unsold.contains(row.payment))
            AddRow(row, today, summary);
    return summary;
}

namespace {

void AddRow(const JournalRow& row, CalendarDate today, SalesSummary& summary) {
    CalendarDate date;
    if (!ReadDate(row.time, date))
        return;
    // Times are compared as text, which works because they start with the year and are padded with
    // zeros. At equal times the later row wins.
    if (row.event == PaymentEventKind::Approved && row.time >= summary.lastSale) {
        summary.decimalPlaces = DecimalPlacesOf(row.amountText);
        summary.lastSale = row.time;
    }
    auto sameMonth = [&](CalendarDate other) { return date.year == other.year && date.month == other.month; };
    auto sameDay = [&](CalendarDate other) { return sameMonth(other) && date.day == other.day; };
    // The four tests are independent because periods overlap: on 1 December a row of 30 November
    // counts for yesterday and for last month.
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

namespace {

using Listed = std::map<std::string, std::vector<std::string>>;

// The booth of the listing (JournalBooths) whose files these are.
Listed::const_iterator ListedBoothOf(const Listed& listed, const JournalFiles& files) {
    if (auto exact = listed.find(files.booth); exact != listed.end())
        return exact;
    return std::find_if(listed.begin(), listed.end(), [&](const auto& booth) {
        return !booth.first.empty() && !files.booth.empty() && SameBoothFiles(booth.first, files.booth);
    });
}

// The rows of the booth's months, oldest first; false when a month that has files could not be
// read. A booth whose files are under more than one spelling (see BoothFiles) has read a month
// when one of them could be read.
bool ReadMonths(const std::vector<JournalFiles>& booth, const std::vector<std::string>& months,
                const Listed& listed, std::vector<JournalRow>& rows) {
    bool read = true;
    for (const std::string& month : months) {
        std::map<std::string, bool> scannedOf; // by the listed booth: one of its files was read
        for (const JournalFiles& files : booth) {
            bool scanned =
                ScanJournalMonth(files, month, [&](const JournalRow& row) { rows.push_back(row); });
            auto own = ListedBoothOf(listed, files);
            bool hasFiles = own != listed.end() &&
                            std::find(own->second.begin(), own->second.end(), month) != own->second.end();
            if (hasFiles)
                scannedOf[own->first] = scannedOf[own->first] || scanned;
        }
        for (const auto& [listedBooth, scanned] : scannedOf)
            read = read && scanned;
    }
    return read;
}

BoothSales ReadBoothSales(const std::vector<JournalFiles>& booth, CalendarDate today, const Listed& listed) {
    BoothSales line;
    line.booth = booth.front().booth;
    const std::string lastMonth = MonthKeyOf(PreviousMonth(today));
    std::vector<JournalRow> rows;
    line.unreadable = !ReadMonths(booth, {lastMonth, MonthKeyOf(today)}, listed, rows);
    line.sales = SummariseRows(rows, today);
    // A booth quiet for longer: its older months, newest first, up to the first sale.
    std::set<std::string, std::greater<>> older;
    for (const JournalFiles& files : booth)
        if (auto own = ListedBoothOf(listed, files); own != listed.end())
            older.insert(own->second.begin(),
                         std::lower_bound(own->second.begin(), own->second.end(), lastMonth));
    for (auto month = older.begin(); line.sales.lastSale.empty() && month != older.end(); ++month) {
        rows.clear();
        line.unreadable = !ReadMonths(booth, {*month}, listed, rows) || line.unreadable;
        line.sales.lastSale = SummariseRows(rows, today).lastSale;
    }
    return line;
}

} // namespace

SalesSummary ReadSalesSummary(const JournalFiles& files, CalendarDate today) {
    return ReadBoothSales(files.Read(), today, JournalBooths(files.folder)).sales;
}

std::vector<BoothSales> ReadAllBoothsSales(const JournalFiles& thisBooth, CalendarDate today) {
    Listed listed = JournalBooths(thisBooth.folder);
    if (ListedBoothOf(listed, thisBooth) == listed.end())
        listed[thisBooth.booth]; // there before its first payment
    std::vector<BoothSales> lines;
    for (const auto& [booth, months] : listed) {
        if (booth.empty() && !thisBooth.booth.empty())
            continue; // counted as this booth's
        // Names of one booth's files are one booth, this one's under its own name.
        bool own = booth == thisBooth.booth || (!booth.empty() && SameBoothFiles(booth, thisBooth.booth));
        lines.push_back(ReadBoothSales(
            own ? thisBooth.Read() : BoothFiles(JournalFiles(thisBooth.folder, booth)), today, listed));
        lines.back().thisBooth = own;
    }
    return lines;
}

} // namespace cassivo
