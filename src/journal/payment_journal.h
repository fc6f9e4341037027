// The payment journal: turns the payment events into rows with a payment number, the time, the
// amount, the product and where the payment took place, and hands them to the writer. The
// number runs on from the highest one in the newest journal file.
//
// A payment opens with its request (a request sent again for the same amount and product before
// an approval is the same payment) and closes with its end: completed, declined, cancelled, the customer
// gone, the reader reset or the adapter lost. Ends with no open payment are not rows: they belong to no
// payment. An approval always is a row: of the last payment of this run, reopened when it had
// ended, or of a payment of its own.
#pragma once

#include "journal/journal_writer.h"
#include "journal/wall_time.h"
#include "link/payment_event.h"

#include <filesystem>
#include <functional>
#include <string>

namespace cassivo {

// Where the payment takes place, written into every row.
struct PaymentContext {
    std::wstring mode;        // the connection mode's name
    std::wstring boothStatus; // the photo booth's status text
    std::wstring port;        // the adapter's COM port
};

class PaymentJournal {
public:
    using TimeSource = std::function<WallTime()>;

    // Reads the newest journal file in folder for the last payment number.
    PaymentJournal(std::filesystem::path folder, JournalWriter::Notice notice,
                   TimeSource now = LocalWallTimeNow);

    // Writes the event's row, when it is one, before returning (or holds it, see JournalWriter).
    void Record(const PaymentEvent& event, const PaymentContext& context);
    // Writes held rows.
    void Retry() { writer.Retry(); }
    // Writes held rows as the program ends (see JournalWriter::Finish).
    void Finish() { writer.Finish(); }
    bool PaymentOpen() const { return open; }
    long long LastPaymentNumber() const { return lastNumber; }
    const JournalWriter& Writer() const { return writer; }

private:
    bool IsRow(const PaymentEvent& event);
    void Begin(const PaymentEvent& event);

    JournalWriter writer;
    TimeSource now;
    long long lastNumber = 0;
    bool begun = false; // a payment has begun in this run
    bool open = false;
    bool approved = false; // the open payment has been approved: a request is a new payment
    int amount = 0;
    int product = 0;
    int decimalPlaces = 0;
};

// The highest payment number in the newest month of folder that holds rows (in its file or its
// pending file); 0 when none.
long long LastJournalPaymentNumber(const std::filesystem::path& folder);

} // namespace cassivo
