// A journal row as the tests of the journal's files and reports write them: 2.50 for product 3 at
// COM3.
#pragma once

#include "journal/journal_row.h"

#include <string>
#include <utility>

namespace cassivo::testing {

inline JournalRow SampleRow(long long payment, PaymentEventKind event, std::string status = "Ready") {
    JournalRow row;
    row.time = "2026-12-14 07:15:01 +01:00";
    row.payment = payment;
    row.event = event;
    row.amount = 250;
    row.amountText = "2.50";
    row.product = 3;
    row.mode = "Fotivo";
    row.boothStatus = std::move(status);
    row.port = "COM3";
    return row;
}

// The sample row of another amount (with two decimal places) at another time.
inline JournalRow SampleRowAt(long long payment, PaymentEventKind event, int amount, std::string time) {
    JournalRow row = SampleRow(payment, event);
    row.time = std::move(time);
    row.amount = amount;
    row.amountText = FormatAmount(amount, 2);
    return row;
}

} // namespace cassivo::testing
