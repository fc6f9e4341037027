#include "journal/payment_journal.h"

#include "journal/journal_file.h"
#include "journal/journal_row.h"
#include "journal/payment_number_file.h"
#include "platform/text.h"

#include <algorithm>
#include <utility>

namespace cassivo {

PaymentJournal::PaymentJournal(std::filesystem::path folder, JournalWriter::Notice notice, TimeSource now)
    : writer(std::move(folder), notice), notice(std::move(notice)), now(std::move(now)) {
    if (std::optional<long long> last = LastJournalPaymentNumber(writer.Folder())) {
        numbersKnown = true;
        lastNumber = *last;
        ShortenPaymentNumberFile(writer.Folder(), lastNumber);
    }
}

bool PaymentJournal::KnowNumbers() {
    if (numbersKnown)
        return true;
    std::optional<long long> last = LastJournalPaymentNumber(writer.Folder());
    if (!last) {
        if (!toldUnknown)
            notice(L"Payment journal folder " + writer.Folder().wstring() +
                   L" cannot be read, payments are kept in memory until it can");
        toldUnknown = true;
        return false;
    }
    numbersKnown = true;
    lastNumber += *last;
    for (UnnumberedRow& kept : unnumbered) {
        kept.row.payment += *last;
        Write(kept.month, kept.row);
    }
    unnumbered.clear();
    if (toldUnknown)
        notice(L"Payment journal folder read again, payments numbered on from " + std::to_wstring(*last));
    return true;
}

// The number goes to the device before the row that carries it. When it cannot, the row is still
// written, and the number again with the next row or retry.
void PaymentJournal::Write(const std::string& month, const JournalRow& row) {
    SaveNumber();
    writer.Write(month, FormatJournalRow(row));
}

void PaymentJournal::SaveNumber() {
    if (lastNumber > savedNumber && RecordPaymentNumber(writer.Folder(), lastNumber))
        savedNumber = lastNumber;
}

void PaymentJournal::Retry() {
    if (KnowNumbers())
        SaveNumber();
    writer.Retry();
}

void PaymentJournal::Finish() {
    if (KnowNumbers())
        SaveNumber();
    writer.Finish();
}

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
    bool known = KnowNumbers(); // the number of this run is moved on when the record is read now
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
    if (known)
        Write(MonthKey(time), row);
    else
        unnumbered.push_back({MonthKey(time), row});
}

std::optional<long long> LastJournalPaymentNumber(const std::filesystem::path& folder) {
    bool readable = false;
    std::vector<std::string> months = JournalMonths(folder, &readable);
    long long highest = 0;
    if (!readable || !ReadPaymentNumberFile(folder, highest))
        return std::nullopt;
    // Every month, its pending rows too: a file dated ahead by a wrong clock may hold lower
    // numbers than an older one.
    for (const std::string& month : months)
        ScanJournalMonth(folder, month,
                         [&](const JournalRow& row) { highest = std::max(highest, row.payment); });
    return highest;
}

} // namespace cassivo
