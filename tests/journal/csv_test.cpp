// Records as a spreadsheet program writes and reads them, and records cut short.
#include "journal/csv.h"
#include "journal/journal_file.h"
#include "journal/journal_row.h"
#include "support/sample_row.h"

#include <gtest/gtest.h>

namespace cassivo {
namespace {

using testing::SampleRow;

TEST(Csv, FieldsAreQuotedOnlyWhenTheyHaveToBe) {
    struct Case {
        std::string field;
        std::string written;
    } cases[] = {
        {"plain text", "plain text"},
        {"", ""},
        {"1,50", "\"1,50\""},
        {"say \"cheese\"", "\"say \"\"cheese\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"Größe – Ü", "Größe – Ü"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatCsvRecord({c.field}), c.written + "\r\n") << c.field;
        CsvRecords parsed = ParseCsvRecords(FormatCsvRecord({"a", c.field, "z"}));
        ASSERT_EQ(parsed.records.size(), 1u) << c.field;
        EXPECT_EQ(parsed.records[0], (std::vector<std::string>{"a", c.field, "z"}));
        EXPECT_FALSE(parsed.tornTail);
    }
}

TEST(Csv, TextAfterTheLastLineBreakIsATornRecordEvenInsideQuotes) {
    for (std::string tail : {"a,b", "a,\"b\r\nc", "a,b\r", "\""}) {
        std::string text = "x,y\r\n" + tail;
        CsvRecords parsed = ParseCsvRecords(text);
        EXPECT_EQ(parsed.records.size(), 1u) << tail;
        EXPECT_TRUE(parsed.tornTail) << tail;
        EXPECT_EQ(parsed.completeLength, 5u) << tail;
    }
}

// A quote typed into a field (5" prints) is a character of it; only a quote that begins a field
// opens a quoted one, as spreadsheet programs read it.
TEST(Csv, AQuoteInsideAFieldIsACharacterOfIt) {
    CsvRecords parsed = ParseCsvRecords("a,5\" print,\"b\"\"c\"\r\nd,e\"\r\nf,\"g\r\nh\",i\r\n");
    ASSERT_EQ(parsed.records.size(), 3u);
    EXPECT_EQ(parsed.records[0], (std::vector<std::string>{"a", "5\" print", "b\"c"}));
    EXPECT_EQ(parsed.records[1], (std::vector<std::string>{"d", "e\""}));
    EXPECT_EQ(parsed.records[2], (std::vector<std::string>{"f", "g\r\nh", "i"}));
    EXPECT_FALSE(parsed.tornTail);
}

TEST(JournalFile, RowsReadBackAndATornLastRowIsNoPayment) {
    std::string whole =
        JournalFileStart() + FormatJournalRow(SampleRow(7, PaymentEventKind::Requested)) +
        FormatJournalRow(SampleRow(7, PaymentEventKind::Approved, "Pay, then \"smile\"\r\nnow"));
    // Cut anywhere inside the next row, down to all but its line feed. From its ninth column on,
    // the line reads as a whole row: it is one (a file saved without its last line end).
    std::string next = FormatJournalRow(SampleRow(7, PaymentEventKind::BoothTold, "Taking photos"));
    std::size_t ninthColumn = next.find(",COM3") + 1;
    for (std::size_t cut = 0; cut < next.size(); ++cut) {
        JournalFileContents contents = ParseJournal(whole + next.substr(0, cut));
        bool unended = cut >= ninthColumn && cut + 2 <= next.size();
        ASSERT_EQ(contents.rows.size(), unended ? 3u : 2u) << cut;
        EXPECT_EQ(contents.rows[1].event, PaymentEventKind::Approved);
        EXPECT_EQ(contents.rows[1].boothStatus, "Pay, then \"smile\"\r\nnow");
        EXPECT_EQ(contents.tail, cut == 0  ? JournalTail::None
                                 : unended ? JournalTail::Unended
                                           : JournalTail::Torn)
            << cut;
        EXPECT_EQ(contents.completeLength, whole.size());
    }
    EXPECT_EQ(ParseJournal(whole + next).rows.size(), 3u);
}

// What a file holds after its last whole record, and whether rows can be appended to it.
TEST(JournalFile, WhatFollowsTheLastRecordAndWhetherTheFileIsOurs) {
    std::string start = JournalFileStart() + FormatJournalRow(SampleRow(1, PaymentEventKind::Requested));
    std::string row = FormatJournalRow(SampleRow(1, PaymentEventKind::Approved));
    struct Case {
        std::string text;
        JournalTail tail;
        bool readable;
        std::size_t rows;
    } cases[] = {
        {start, JournalTail::None, true, 1},
        {start + row.substr(0, row.size() - 2), JournalTail::Unended, true, 2}, // saved without a line end
        {start + row.substr(0, 40), JournalTail::Torn, true, 1},                // the power failed
        {start + row.substr(0, row.size() - 1), JournalTail::Torn, true, 1},    // all but the line feed
        {start + "2026-12-14 07:15:01 +01:00,1,approved,250,2.50,3,Fotivo,\"Pay", JournalTail::Torn, true, 1},
        // A quote left open on the last line: the rows appended would be in its field.
        {start + "\"Counted by Anna", JournalTail::Unreadable, false, 1},
        {start + "Counted by Anna: 52.50", JournalTail::Unended, true, 1}, // an operator's note
        {JournalFileStart().substr(0, 12), JournalTail::Torn, true, 0},    // the header cut short
        // A quote that opens a field and never closes: every row after it would be swallowed.
        {start + "2026-12-14 07:15:01 +01:00,2,requested,250,2.50,3,Fotivo,\"Ready,COM3\r\n" + row,
         JournalTail::Unreadable, false, 1},
        // Not our header: another program's file, or ours saved again with semicolons.
        {"\xEF\xBB\xBFTime;Payment;Event\r\n" + row, JournalTail::None, false, 1},
        {"\x50\x4B\x03\x04 binary", JournalTail::Unended, false, 0},
        {"", JournalTail::None, true, 0},
    };
    for (const Case& c : cases) {
        JournalFileContents contents = ParseJournal(c.text);
        EXPECT_EQ(contents.tail, c.tail) << c.text;
        EXPECT_EQ(contents.Readable(), c.readable) << c.text;
        EXPECT_EQ(contents.rows.size(), c.rows) << c.text;
    }
}

// A quote typed at the start of a field pairs with the first quote of a later row: the rows in
// between are read again line by line, and stay rows.
TEST(JournalFile, RowsBetweenPairedStrayQuotesAreStillRows) {
    std::string damaged = "2026-12-14 07:15:01 +01:00,1,requested,250,2.50,3,Fotivo,\"Ready,COM3\r\n";
    std::string text = JournalFileStart() + damaged +
                       FormatJournalRow(SampleRow(2, PaymentEventKind::Requested)) +
                       FormatJournalRow(SampleRow(2, PaymentEventKind::Approved)) +
                       FormatJournalRow(SampleRow(3, PaymentEventKind::Requested, "Say \"cheese\"")) +
                       FormatJournalRow(SampleRow(3, PaymentEventKind::Approved));
    JournalFileContents contents = ParseJournal(text);
    std::vector<long long> payments;
    for (const JournalRow& row : contents.rows)
        payments.push_back(row.payment);
    EXPECT_EQ(payments, (std::vector<long long>{2, 2, 3, 3}));
    EXPECT_TRUE(contents.Readable());
}

TEST(JournalFile, RecordsThatAreNoRowsAreSkipped) {
    std::string text = JournalFileStart() + "only,three,fields\r\n" +
                       "2026-12-14 07:15:01 +01:00,8,refunded,150,1.50,3,Fotivo,Ready,COM3\r\n" +
                       "2026-12-14 07:15:01 +01:00,x,approved,150,1.50,3,Fotivo,Ready,COM3\r\n" +
                       FormatJournalRow(SampleRow(9, PaymentEventKind::Declined));
    JournalFileContents contents = ParseJournal(text);
    ASSERT_EQ(contents.rows.size(), 1u);
    EXPECT_EQ(contents.rows[0].payment, 9);
}

// The numbers, a negative amount among them, stay numbers for the spreadsheet program.
TEST(JournalRowText, TextThatASpreadsheetWouldTakeForAFormulaIsWrittenAsTextAndReadsBackAsItWas) {
    struct Case {
        std::string text;
        std::string written; // the field in the file
    } cases[] = {
        {"=HYPERLINK(\"http://x\",\"Pay\")", "'=HYPERLINK(\"http://x\",\"Pay\")"},
        {"+49 Ready", "'+49 Ready"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"\tPay now", "'\tPay now"},
        {"\r\nPay now", "'\r\nPay now"},
        {"'quoted'", "''quoted'"}, // its own apostrophe stays when the guard's is taken off
        {"''", "'''"},
        {"'", "''"},
        {"Ready = paid", "Ready = paid"},
        {"Ready", "Ready"},
        {"", ""},
    };
    for (const Case& c : cases) {
        JournalRow row = SampleRow(4, PaymentEventKind::Approved, c.text);
        row.mode = c.text;
        row.port = c.text;
        row.amount = -150;
        row.amountText = FormatAmount(-150, 2);
        row.product = -3;
        CsvRecords records = ParseCsvRecords(FormatJournalRow(row));
        ASSERT_EQ(records.records.size(), 1u) << c.text;
        const std::vector<std::string>& fields = records.records[0];
        EXPECT_EQ(fields[1], "4");
        EXPECT_EQ(fields[3], "-150");
        EXPECT_EQ(fields[4], "-1.50");
        EXPECT_EQ(fields[5], "-3");
        EXPECT_EQ(fields[6], c.written) << c.text;
        EXPECT_EQ(fields[7], c.written) << c.text;
        EXPECT_EQ(fields[8], c.written) << c.text;
        JournalFileContents contents = ParseJournal(JournalFileStart() + FormatJournalRow(row));
        ASSERT_EQ(contents.rows.size(), 1u) << c.text;
        EXPECT_EQ(contents.rows[0].mode, c.text);
        EXPECT_EQ(contents.rows[0].boothStatus, c.text);
        EXPECT_EQ(contents.rows[0].port, c.text);
        EXPECT_EQ(contents.rows[0].amount, -150);
        EXPECT_EQ(contents.rows[0].product, -3);
    }
}

TEST(JournalRowText, AmountsWithTheReadersDecimalPlaces) {
    struct Case {
        int amount;
        int places;
        const char* text;
    } cases[] = {{150, 2, "1.50"}, {5, 2, "0.05"},     {150, 0, "150"}, {1234, 3, "1.234"},
                 {150, 12, "150"}, {-150, 2, "-1.50"}, {7, 1, "0.7"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatAmount(c.amount, c.places), c.text) << c.amount << " " << c.places;
}

} // namespace
} // namespace cassivo
