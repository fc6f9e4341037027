#include "journal/payment_journal.h"

#include "journal/journal_file.h"
#include "journal/journal_row.h"
#include "platform/text.h"

#include <algorithm>
#include <utility>

namespace cassivo {

PaymentJournal::PaymentJournal(std::filesystem::path folder, JournalWriter::Notice notice, TimeSource now)
    : writer(folder, std::move(notice)), now(std::move(now)), lastNumber(LastJournalPaymentNumber(folder)) {}

void PaymentJournal::Begin(const PaymentEvent& event) {
    ++lastNumber;
    begun = true;
    open = true;
    approved = false;
    amount = event.amount;
    product = event.product;
    decimalPlaces = event.decimalPlaces;
}

bool PaymentJournal::IsRow(const PaymentEvent& event) {
    switch (event.kind) {
    case PaymentEventKind::Requested:
        if (open && !approved && event.amount == amount && event.product == product)
            return false;
        Begin(event);
        return true;
    case PaymentEventKind::Approved:
        // Approved with no payment of this run on record: a payment of its own.
        if (!begun)
            Begin(event);
        if (event.amount > 0)
            amount = event.amount;
        open = true;
        approved = true;
        return true;
    case PaymentEventKind::BoothTold:
        return open;
    default: // the ends
        if (!open)
            return false;
        open = false;
        return true;
    }
}

void PaymentJournal::Record(const PaymentEvent& event, const PaymentContext& context) {
    if (!IsRow(event))
        return;
    WallTime time = now();
    JournalRow row;
    row.time = FormatWallTime(time);
    row.payment = lastNumber;
    row.event = event.kind;
    row.amount = amount;
    row.amountText = FormatAmount(amount, decimalPlaces);
    row.product = product;
    row.mode = WideToUtf8(context.mode);
    row.boothStatus = WideToUtf8(context.boothStatus);
    row.port = WideToUtf8(context.port);
    writer.Write(MonthKey(time), FormatJournalRow(row));
}

long long LastJournalPaymentNumber(const std::filesystem::path& folder) {
    std::vector<std::string> months = JournalMonths(folder);
    for (auto month = months.rbegin(); month != months.rend(); ++month) {
        long long highest = 0;
        ScanJournalMonth(folder, *month,
                         [&](const JournalRow& row) { highest = std::max(highest, row.payment); });
        if (highest > 0)
            return highest;
    }
    return 0;
}

} // namespace cassivo
