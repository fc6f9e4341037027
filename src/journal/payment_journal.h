// The payment journal: turns the payment events into rows with a payment number, the time, the
// amount, the product and where the payment took place, and hands them to the writer. The
// number runs on from the highest one on record in the journal folder (every journal file and the
// number file), and each new number is on the device in the number file before its first row is
// written. While the folder cannot be read (a network folder not there yet) the rows are kept in
// memory with numbers of this run, and numbered on from the record once it can.
//
// A payment opens with its request (a request sent again for the same amount and product before
// an approval is the same payment) and closes with its end: completed, declined, cancelled, the customer
// gone, the reader reset or the adapter lost. Ends with no open payment are not rows: they belong to no
// payment. An approval always is a row: of the last payment of this run, reopened when it had
// ended, or of a payment of its own.
#pragma once

#include "journal/journal_row.h"
#include "journal/journal_writer.h"
#include "journal/wall_time.h"
#include "link/payment_event.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

    // Reads the journal folder for the last payment number.
    PaymentJournal(std::filesystem::path folder, JournalWriter::Notice notice,
                   TimeSource now = LocalWallTimeNow);

    // Writes the event's row, when it is one, before returning (or holds it, see JournalWriter and
    // above).
    void Record(const PaymentEvent& event, const PaymentContext& context);
    // Writes held rows.
    void Retry();
    // Writes held rows as the program ends (see JournalWriter::Finish).
    void Finish();
    bool PaymentOpen() const { return open; }
    long long LastPaymentNumber() const { return lastNumber; }
    const JournalWriter& Writer() const { return writer; }

private:
    struct UnnumberedRow {
        std::string month;
        JournalRow row; // its number counts from 0 in this run
    };

    bool IsRow(const PaymentEvent& event);
    void Begin(const PaymentEvent& event);
    // True once the last number on record has been read; the rows kept until then are numbered
    // on from it and written.
    bool KnowNumbers();
    void Write(const std::string& month, const JournalRow& row);
    // Puts the last number given into the number file when it is not there yet.
    void SaveNumber();

    JournalWriter writer;
    JournalWriter::Notice notice;
    TimeSource now;
    bool numbersKnown = false;
    bool toldUnknown = false;
    std::vector<UnnumberedRow> unnumbered;
    long long savedNumber = 0; // the highest number this run put into the number file
    long long lastNumber = 0;
    bool begun = false; // a payment has begun in this run
    bool open = false;
    bool approved = false; // the open payment has been approved: a request is a new payment
    int amount = 0;
    int product = 0;
    int decimalPlaces = 0;
};

// The highest payment number on record in folder: in the number file and every journal file and
// pending file; 0 when none, nothing when the folder cannot be read (see JournalMonths) or the
// number file is there but cannot be read.
std::optional<long long> LastJournalPaymentNumber(const std::filesystem::path& folder);

} // namespace cassivo
