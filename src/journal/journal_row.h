// One row of the payment journal: one event of one payment.
#pragma once

#include "link/payment_event.h"

#include <string>
#include <vector>

namespace cassivo {

struct JournalRow {
    std::string time;      // local time with its UTC offset, as FormatWallTime writes it
    long long payment = 0; // the payment number, running on across restarts
    PaymentEventKind event = PaymentEventKind::Requested;
    int amount = 0;         // in the smallest currency unit
    std::string amountText; // the amount with the reader's decimal places: "1.50"
    int product = 0;
    std::string mode;        // the connection mode's name
    std::string boothStatus; // the photo booth's status text
    std::string port;        // "COM3"
};

// The header row's field names, in column order.
const std::vector<std::string>& JournalColumns();

// "requested", "approved", "booth told", "completed", "declined", "cancelled", "customer left",
// "reader reset", "lost with the adapter".
std::string PaymentEventName(PaymentEventKind kind);

// 150 with 2 places is "1.50", with 0 places "150"; places outside 0 to 9 count as 0.
std::string FormatAmount(long long amount, int decimalPlaces);

// The row as one CSV record, CR LF included. The numbers and the time are written as they are; the
// text columns (connection mode, photo booth status, COM port), which may hold another program's
// text, begin with an apostrophe when they begin with a character that makes a spreadsheet
// program read a formula ("=", "+", "-", "@", tab, carriage return) or with an apostrophe.
std::string FormatJournalRow(const JournalRow& row);
// The byte-order mark and the header row that begin every journal file.
std::string JournalFileStart();

// A record read back into row; false when it is not a row of the journal (the header, a record
// of another number of fields, an unknown event, a number that does not read). The text columns
// are given back as they were before FormatJournalRow guarded them.
bool ReadJournalRow(const std::vector<std::string>& fields, JournalRow& row);

} // namespace cassivo
