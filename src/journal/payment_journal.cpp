#include "journal/payment_journal.h"

#include "journal/journal_file.h"
#include "journal/journal_row.h"
#include "journal/payment_number_file.h"
#include "platform/text.h"

#include <algorithm>
#include <utility>

namespace cassivo {

PaymentJournal::PaymentJournal(JournalFiles files, JournalWriter::Notice notice, TimeSource now,
                               DurableAppend append, std::filesystem::path parked)
    : files(files), notice(std::move(notice)), now(std::move(now)),
      thread(std::move(files), append, this->now(), std::move(parked)) {}

void PaymentJournal::TellNotices() {
    for (const std::wstring& text : thread.TakeNotices())
        notice(text);
}

bool PaymentJournal::AwaitOnDisk(std::chrono::milliseconds bound) {
    bool written = thread.AwaitWritten(lastHanded, bound);
    TellNotices();
    if (!written && !toldSlow)
        notice(L"Payment journal " + files.folder.wstring() +
               L" is slow to write: the photo booth is told of payments "
               L"without waiting for their rows, which follow");
    toldSlow = !written;
    return written;
}

void PaymentJournal::Retry() {
    thread.AskRetry();
    TellNotices();
}

void PaymentJournal::Finish(std::chrono::milliseconds bound) {
    thread.AwaitWritten(thread.AskFinish(), bound);
    TellNotices();
}

void PaymentJournal::Record(const PaymentEvent& event, const PaymentContext& context) {
    if (event.vend == 0)
        return;
    if (event.vend != lastVend) {
        lastVend = event.vend;
        ++lastNumber;
    }
    WallTime time = now();
    JournalRow row;
    row.time = FormatWallTime(time);
    row.payment = lastNumber;
    row.event = event.kind;
    row.amount = event.amount;
    row.amountText = FormatAmount(event.amount, event.decimalPlaces);
    row.product = event.product;
    row.mode = WideToUtf8(context.mode);
    row.boothStatus = WideToUtf8(context.boothStatus);
    row.port = WideToUtf8(context.port);
    lastHanded = thread.Hand(MonthKey(time), std::move(row));
    TellNotices();
}

std::optional<JournalRecord> ReadJournalRecord(const JournalFiles& files) {
    JournalRecord record;
    std::optional<JournalRow> lastRow; // the last row read of the highest-numbered payment with rows
    bool ended = false;                // one of that payment's rows ends it
    for (const JournalFiles& read : files.Read()) {
        bool readable = false;
        std::vector<std::string> months = JournalMonths(read, &readable);
        if (!readable || !ReadPaymentNumberFile(read, record.lastNumber))
            return std::nullopt;
        // Every month, its pending rows too: a file dated ahead by a wrong clock may hold lower
        // numbers than an older one.
        for (const std::string& month : months)
            ScanJournalMonth(read, month, [&](const JournalRow& row) {
                record.lastNumber = std::max(record.lastNumber, row.payment);
                if (lastRow && row.payment < lastRow->payment)
                    return;
                ended = (lastRow && row.payment == lastRow->payment && ended) || EndsPayment(row.event);
                lastRow = row;
            });
    }
    // Open when none of its rows ends it, in whatever order the files were read: the row that
    // closed it at a start may stand in a file read before its other rows (a clock set back across
    // a month, rows in the files without a booth name).
    if (lastRow && !ended)
        record.openPayment = std::move(lastRow);
    return record;
}

// A kind not listed counts as an end, as in IsRow; a new kind that leaves the payment open needs a
// case in both.
bool EndsPayment(PaymentEventKind kind) {
    switch (kind) {
    case PaymentEventKind::Requested:
    case PaymentEventKind::Approved:
    case PaymentEventKind::BoothTold:
        return false;
    default:
        return true;
    }
}

} // namespace cassivo
