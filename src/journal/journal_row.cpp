#include "journal/journal_row.h"

#include "journal/csv.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace cassivo {

namespace {

constexpr PaymentEventKind kKinds[] = {
    PaymentEventKind::Requested,    PaymentEventKind::Approved,    PaymentEventKind::BoothTold,
    PaymentEventKind::Completed,    PaymentEventKind::Declined,    PaymentEventKind::Cancelled,
    PaymentEventKind::CustomerLeft, PaymentEventKind::ReaderReset, PaymentEventKind::LostWithAdapter,
    PaymentEventKind::VendFailed,   PaymentEventKind::ReaderGaveUp};

// The whole field must be the number: "12x" stops before the end and fails, as do a leading space
// or plus and a value too large for the type of value.
template <typename Number> bool ReadNumber(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && last == end && !text.empty();
}

// A text field that a spreadsheet program would take for a formula (it begins with "=", "+", "-",
// "@", a tab or a carriage return) is written after an apostrophe, which the program reads as
// "text follows" and does not show. A text that itself begins with an apostrophe gets one more, so
// that reading takes exactly one off every field that begins with one.
std::string GuardedText(const std::string& text) {
    constexpr std::string_view kLeads = "=+-@\t\r'";
    if (!text.empty() && kLeads.find(text.front()) != std::string_view::npos)
        return "'" + text;
    return text;
}

std::string UnguardedText(const std::string& field) {
    // "-5" is stored as "'-5" and "'a" as "''a"; taking one apostrophe off restores both.
    return field.starts_with('\'') ? field.substr(1) : field;
}

} // namespace

const std::vector<std::string>& JournalColumns() {
    // The number of names is also the field count ReadJournalRow demands, so a column added here
    // makes it refuse rows written before.
    static const std::vector<std::string> columns = {
        "Time",        "Payment", "Event",           "Amount",
        "Amount text", "Product", "Connection mode", "Photo booth status",
        "COM port"};
    return columns;
}

std::string PaymentEventName(PaymentEventKind kind) {
    switch (kind) {
    case PaymentEventKind::Requested:
        return "requested";
    case PaymentEventKind::Approved:
        return "approved";
    case PaymentEventKind::BoothTold:
        return "booth told";
    case PaymentEventKind::Completed:
        return "completed";
    case PaymentEventKind::Declined:
        return "declined";
    case PaymentEventKind::Cancelled:
        return "cancelled";
    case PaymentEventKind::CustomerLeft:
        return "customer left";
    case PaymentEventKind::ReaderReset:
        return "reader reset";
    case PaymentEventKind::LostWithAdapter:
        return "lost with the adapter";
    case PaymentEventKind::VendFailed:
        return "not delivered, vend ended as failed";
    case PaymentEventKind::ReaderGaveUp:
        return "given up by the reader";
    }
    return "";
}

std::string FormatAmount(long long amount, int decimalPlaces) {
    // The upper limit keeps the divisor and the text buffer within bounds.
    if (decimalPlaces <= 0 || decimalPlaces > 9)
        return std::to_string(amount);
    long long magnitude = std::llabs(amount);
    long long divisor = 1;
    for (int i = 0; i < decimalPlaces; ++i)
        divisor *= 10;
    char text[48];
    // The sign is written apart because -50 / 100 is 0 and would lose it. With 2 places -50 gives
    // "-0.50", and 5 gives "0.05" through the zero padding.
    std::snprintf(text, sizeof text, "%s%lld.%0*lld", amount < 0 ? "-" : "", magnitude / divisor,
                  decimalPlaces, magnitude % divisor);
    return text;
}

std::string FormatJournalRow(const JournalRow& row) {
    return FormatCsvRecord({row.time, std::to_string(row.payment), PaymentEventName(row.event),
                            std::to_string(row.amount), row.amountText, std::to_string(row.product),
                            GuardedText(row.mode), GuardedText(row.boothStatus), GuardedText(row.port)});
}

std::string JournalFileStart() {
    return "\xEF\xBB\xBF" + FormatCsvRecord(JournalColumns());
}

bool ReadJournalRow(const std::vector<std::string>& fields, JournalRow& row) {
    // This comes first, as the fixed indices below rely on it.
    if (fields.size() != JournalColumns().size())
        return false;
    // The header row has the right number of fields but fails here, since "Event" names no kind.
    bool known = false;
    for (PaymentEventKind kind : kKinds)
        if (PaymentEventName(kind) == fields[2]) {
            // row is changed before the numbers are checked, so after a false result its contents
            // are not to be used.
            row.event = kind;
            known = true;
        }
    if (!known || !ReadNumber(fields[1], row.payment) || !ReadNumber(fields[3], row.amount) ||
        !ReadNumber(fields[5], row.product))
        return false;
    row.time = fields[0];
    row.amountText = fields[4];
    row.mode = UnguardedText(fields[6]);
    row.boothStatus = UnguardedText(fields[7]);
    row.port = UnguardedText(fields[8]);
    return true;
}

} // namespace cassivo
