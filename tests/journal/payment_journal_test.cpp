// Which events become rows and under which payment number, across a restart.
#include "journal/journal_file.h"
#include "journal/journal_row.h"
#include "journal/payment_journal.h"
#include "journal/sales_summary.h"
#include "sample_row.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::SampleRow;
using testing::TempFolder;
using Kind = PaymentEventKind;

WallTime December14() {
    return {2026, 12, 14, 7, 15, 1, 60};
}

class PaymentJournalTest : public ::testing::Test {
protected:
    void Start() {
        journal = std::make_unique<PaymentJournal>(
            temp.path, [](const std::wstring&) {}, December14);
    }
    void Record(Kind kind, int amount = 0, int product = 3) {
        journal->Record({kind, amount, product, 2}, {L"Fotivo", L"Ready – bitte zahlen", L"COM3"});
    }
    // "payment event" for every row of the month's file.
    std::vector<std::string> Rows() {
        JournalFileContents contents;
        EXPECT_TRUE(ReadJournalFile(JournalFilePath(temp.path, "2026-12"), contents));
        std::vector<std::string> rows;
        for (const JournalRow& row : contents.rows)
            rows.push_back(std::to_string(row.payment) + " " + PaymentEventName(row.event));
        return rows;
    }

    TempFolder temp;
    std::unique_ptr<PaymentJournal> journal;
};

TEST_F(PaymentJournalTest, APaymentsEventsShareItsNumberAndTheRowSaysWhereAndHowMuch) {
    Start();
    Record(Kind::Requested, 150);
    Record(Kind::Requested, 150); // the request sent again at the next poll
    Record(Kind::Approved, 150);
    Record(Kind::BoothTold);
    Record(Kind::Completed);
    Record(Kind::Completed); // "D,END" again for a result seen twice
    Record(Kind::Requested, 150);
    Record(Kind::Declined, 150);
    Record(Kind::CustomerLeft); // no payment open any more
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 requested", "1 approved", "1 booth told", "1 completed",
                                                "2 requested", "2 declined"}));
    JournalFileContents contents;
    ReadJournalFile(JournalFilePath(temp.path, "2026-12"), contents);
    const JournalRow& row = contents.rows[2];
    EXPECT_EQ(row.time, "2026-12-14 07:15:01 +01:00");
    EXPECT_EQ(row.amount, 150);
    EXPECT_EQ(row.amountText, "1.50");
    EXPECT_EQ(row.product, 3);
    EXPECT_EQ(row.mode, "Fotivo");
    EXPECT_EQ(row.boothStatus, "Ready – bitte zahlen");
    EXPECT_EQ(row.port, "COM3");
}

TEST_F(PaymentJournalTest, EveryEndClosesThePaymentAndANewAmountIsANewPayment) {
    Start();
    for (Kind end :
         {Kind::Declined, Kind::Cancelled, Kind::CustomerLeft, Kind::ReaderReset, Kind::LostWithAdapter}) {
        Record(Kind::Requested, 100);
        Record(end);
        EXPECT_FALSE(journal->PaymentOpen());
        Record(Kind::BoothTold); // nothing to tell of a closed payment
    }
    Record(Kind::Requested, 100);
    Record(Kind::Requested, 300); // the photo booth asks for another amount
    Record(Kind::Approved, 300);
    Record(Kind::BoothTold);
    Record(Kind::Requested, 300); // the next customer, the sale before never completed
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"1 requested", "1 declined", "2 requested", "2 cancelled",
                                        "3 requested", "3 customer left", "4 requested", "4 reader reset",
                                        "5 requested", "5 lost with the adapter", "6 requested",
                                        "7 requested", "7 approved", "7 booth told", "8 requested"}));
}

TEST_F(PaymentJournalTest, AnApprovalAfterACancelStaysWithItsPaymentAndTheNumberRunsOnAfterARestart) {
    Start();
    Record(Kind::Requested, 150);
    Record(Kind::Cancelled);
    Record(Kind::Approved, 150); // the reader approved the vend all the same
    Record(Kind::BoothTold);
    Record(Kind::Completed);
    // A power cut tore the next row.
    std::string file = JournalFilePath(temp.path, "2026-12").string();
    TempFolder::Write(std::filesystem::path(file).wstring(),
                      TempFolder::Read(std::filesystem::path(file).wstring()) +
                          "2026-12-14 07:15:09 +01:00,2,req");
    Start();
    EXPECT_EQ(journal->LastPaymentNumber(), 1);
    Record(Kind::Approved, 150); // with no request of this run: a payment of its own
    Record(Kind::Completed);
    Record(Kind::Requested, 200);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 requested", "1 cancelled", "1 approved", "1 booth told",
                                                "1 completed", "2 approved", "2 completed", "3 requested"}));
}

// Cassivo ended while the month's file was locked: the rows of the lock are in the pending file,
// and the next run numbers on from them and counts them in the summary.
TEST_F(PaymentJournalTest, TheNumberAndTheSummaryTakeInThePendingFile) {
    std::string month = JournalFileStart() + FormatJournalRow(SampleRow(1, Kind::Approved));
    TempFolder::Write(JournalFilePath(temp.path, "2026-12").wstring(), month);
    TempFolder::Write(PendingFilePath(temp.path, "2026-12").wstring(),
                      JournalFileStart() + FormatJournalRow(SampleRow(2, Kind::Approved)) +
                          FormatJournalRow(SampleRow(3, Kind::Requested)));
    EXPECT_EQ(LastJournalPaymentNumber(temp.path), 3);
    SalesSummary summary = ReadSalesSummary(temp.path, {2026, 12, 14});
    EXPECT_EQ(summary.today.approved, 2);
    EXPECT_EQ(summary.today.approvedSum, 500);

    // Only a pending file: the month's file was never made (its name taken by a folder).
    std::filesystem::remove(JournalFilePath(temp.path, "2026-12"));
    std::filesystem::create_directory(JournalFilePath(temp.path, "2026-12"));
    EXPECT_EQ(LastJournalPaymentNumber(temp.path), 3);
}

} // namespace
} // namespace cassivo
