// Records as a spreadsheet program writes and reads them, and records cut short.
#include "journal/csv.h"
#include "journal/journal_file.h"
#include "journal/journal_row.h"
#include "sample_row.h"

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

TEST(JournalFile, RowsReadBackAndATornLastRowIsNoPayment) {
    std::string whole =
        JournalFileStart() + FormatJournalRow(SampleRow(7, PaymentEventKind::Requested)) +
        FormatJournalRow(SampleRow(7, PaymentEventKind::Approved, "Pay, then \"smile\"\r\nnow"));
    // Cut anywhere inside the next row, down to all but its line feed.
    std::string next = FormatJournalRow(SampleRow(7, PaymentEventKind::BoothTold, "Taking photos"));
    for (std::size_t cut = 0; cut < next.size(); ++cut) {
        JournalFileContents contents = ParseJournal(whole + next.substr(0, cut));
        ASSERT_EQ(contents.rows.size(), 2u) << cut;
        EXPECT_EQ(contents.rows[1].event, PaymentEventKind::Approved);
        EXPECT_EQ(contents.rows[1].boothStatus, "Pay, then \"smile\"\r\nnow");
        EXPECT_EQ(contents.tornTail, cut > 0);
        EXPECT_EQ(contents.completeLength, whole.size());
    }
    EXPECT_EQ(ParseJournal(whole + next).rows.size(), 3u);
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
