// Which events become rows and under which payment number, across a restart.
#include "journal/journal_file.h"
#include "journal/journal_row.h"
#include "journal/payment_journal.h"
#include "journal/sales_summary.h"
#include "platform/window_queue.h"
#include "support/sample_row.h"
#include "support/held_disk.h"
#include "support/temp_folder.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace cassivo {
namespace {

using testing::DiskHeld;
using testing::HeldDisk;
using testing::SampleRow;
using testing::TempFolder;
using Kind = PaymentEventKind;

WallTime December14() {
    return {2026, 12, 14, 7, 15, 1, 60};
}

class PaymentJournalTest : public ::testing::Test {
protected:
    void Start(DurableAppend append = AppendDurably) {
        journal.reset(); // its rows written before the next run reads the folder
        journal = std::make_unique<PaymentJournal>(
            temp.path, [this](const std::wstring& text) { notices.push_back(text); }, December14, append);
    }
    // An event of the reader's vend number vend (0: of no vend), with that vend's amount.
    void Record(Kind kind, std::uint64_t vend = 1, int amount = 150, int product = 3) {
        journal->Record({kind, amount, product, 2, vend}, {L"Fotivo", L"Ready – bitte zahlen", L"COM3"});
    }
    // "payment event" for every row of the month's file.
    std::vector<std::string> Rows() {
        EXPECT_TRUE(journal->AwaitOnDisk(testing::kLongEnough));
        JournalFileContents contents;
        EXPECT_TRUE(ReadJournalFile(JournalFilePath(temp.path, "2026-12"), contents));
        std::vector<std::string> rows;
        for (const JournalRow& row : contents.rows)
            rows.push_back(std::to_string(row.payment) + " " + PaymentEventName(row.event));
        return rows;
    }

    TempFolder temp;
    std::vector<std::wstring> notices;
    std::unique_ptr<PaymentJournal> journal;
};

TEST_F(PaymentJournalTest, AVendsEventsShareItsNumberAndTheRowSaysWhereAndHowMuch) {
    Start();
    Record(Kind::Requested);
    Record(Kind::Approved);
    Record(Kind::BoothTold);
    Record(Kind::Completed);
    Record(Kind::Requested, 2, 250);
    Record(Kind::Declined, 2, 250);
    Record(Kind::CustomerLeft, 0); // of no vend: no payment's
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
    EXPECT_EQ(contents.rows[5].amountText, "2.50");
}

// Every vend is a payment of its own, whichever way it ended; the vend numbers begin anew with each
// run, the payment numbers run on from the record.
TEST_F(PaymentJournalTest, EachVendIsAPaymentAndTheNumberRunsOnAfterARestart) {
    Start();
    std::uint64_t vend = 0;
    for (Kind end : {Kind::Declined, Kind::Cancelled, Kind::CustomerLeft, Kind::ReaderReset,
                     Kind::LostWithAdapter, Kind::VendFailed, Kind::ReaderGaveUp}) {
        Record(Kind::Requested, ++vend);
        Record(end, vend);
    }
    // An approval that crossed a cancel, seen after the vend was taken for cancelled.
    Record(Kind::Approved, vend);
    Record(Kind::VendFailed, vend);
    ASSERT_TRUE(journal->AwaitOnDisk(testing::kLongEnough));
    // A power cut tore the next row.
    std::string file = JournalFilePath(temp.path, "2026-12").string();
    TempFolder::Write(std::filesystem::path(file).wstring(),
                      TempFolder::Read(std::filesystem::path(file).wstring()) +
                          "2026-12-14 07:15:09 +01:00,8,req");
    Start();
    std::optional<JournalRecord> record = ReadJournalRecord(temp.path);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->lastNumber, 7);
    Record(Kind::Requested, 1);
    Record(Kind::Completed, 1);
    Record(Kind::Requested, 2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 requested", "1 declined", "2 requested", "2 cancelled",
                                                "3 requested", "3 customer left", "4 requested",
                                                "4 reader reset", "5 requested", "5 lost with the adapter",
                                                "6 requested", "6 not delivered, vend ended as failed",
                                                "7 requested", "7 given up by the reader", "7 approved",
                                                "7 not delivered, vend ended as failed", "8 requested",
                                                "8 completed", "9 requested"}));
}

// The power fails, or the process is ended, with a payment open: the next start closes it on
// record, once, before its own payments; a journal whose last payment ended gets nothing.
TEST_F(PaymentJournalTest, APaymentTheRunBeforeLeftOpenIsClosedAsLostWhenTheNextRunStarts) {
    Start();
    Record(Kind::Requested);
    Record(Kind::Approved);
    Start(); // no end recorded: the run ended with the payment in hand
    Record(Kind::Requested, 1, 200);
    Record(Kind::Cancelled, 1, 200);
    EXPECT_TRUE(journal->AwaitOnDisk(testing::kLongEnough)); // and what the journal told is taken
    EXPECT_TRUE(journal->Start().read);
    EXPECT_EQ(journal->Start().closed, 1) << "what the start closed, for the operator";
    Start();
    Record(Kind::Requested, 1, 250);
    EXPECT_TRUE(journal->AwaitOnDisk(testing::kLongEnough));
    EXPECT_TRUE(journal->Start().read);
    EXPECT_FALSE(journal->Start().closed);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 requested", "1 approved", "1 lost with the adapter",
                                                "2 requested", "2 cancelled", "3 requested"}));
    JournalFileContents contents;
    ReadJournalFile(JournalFilePath(temp.path, "2026-12"), contents);
    const JournalRow& lost = contents.rows[2];
    EXPECT_EQ(lost.time, "2026-12-14 07:15:01 +01:00");
    EXPECT_EQ(lost.amountText, "1.50");
    EXPECT_EQ(lost.product, 3);
    EXPECT_EQ(lost.boothStatus, "Ready – bitte zahlen");
    EXPECT_EQ(lost.port, "COM3");
    EXPECT_EQ(
        notices,
        std::vector<std::wstring>{
            L"Payment 1 was still open when Cassivo last ended: it is on record as lost with the adapter"});
}

// The journal's disk stops answering. The window's thread waits no longer than it allows, and is
// told once that the journal is slow (again after a wait that was long enough); no row is lost:
// they are written in order once the disk answers, at the latest as the program ends.
TEST_F(PaymentJournalTest, ADiskThatStopsAnsweringHoldsNobodyBackAndLosesNoRow) {
    using std::chrono::milliseconds;
    Start(HeldDisk::Append);
    {
        DiskHeld held;
        Record(Kind::Requested);
        Record(Kind::Approved);
        EXPECT_FALSE(journal->AwaitOnDisk(milliseconds(50)));
        Record(Kind::BoothTold);
        journal->Retry();
        EXPECT_FALSE(journal->AwaitOnDisk(milliseconds(50)));
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(L"is slow to write"), std::wstring::npos);
    }
    EXPECT_TRUE(journal->AwaitOnDisk(testing::kLongEnough));
    {
        DiskHeld held;
        Record(Kind::Completed);
        EXPECT_FALSE(journal->AwaitOnDisk(milliseconds(50)));
        EXPECT_EQ(notices.size(), 2u);
        // The program ends while the disk is held; it answers before the end gives up waiting.
        std::thread answer([] {
            std::this_thread::sleep_for(milliseconds(200));
            HeldDisk::LetGo();
        });
        journal->Finish();
        answer.join();
        EXPECT_EQ(Rows(),
                  (std::vector<std::string>{"1 requested", "1 approved", "1 booth told", "1 completed"}));
    }
    EXPECT_EQ(notices.size(), 2u);
}

// The clock was set back across a month after a payment was left open: the start closed it in the
// earlier month's file, read before the payment's own rows. It is closed once, not again at every
// start.
TEST_F(PaymentJournalTest, AnOpenPaymentClosedInAFileReadBeforeItsRowsStaysClosed) {
    TempFolder::Write(JournalFilePath(temp.path, "2026-12").wstring(),
                      JournalFileStart() + FormatJournalRow(SampleRow(4, Kind::Requested)) +
                          FormatJournalRow(SampleRow(4, Kind::Approved)));
    TempFolder::Write(JournalFilePath(temp.path, "2026-11").wstring(),
                      JournalFileStart() + FormatJournalRow(SampleRow(3, Kind::Completed)) +
                          FormatJournalRow(SampleRow(4, Kind::LostWithAdapter)));
    std::optional<JournalRecord> record = ReadJournalRecord(temp.path);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->lastNumber, 4);
    EXPECT_FALSE(record->openPayment) << "closed already";
    Start();
    Start();
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"4 requested", "4 approved"}));
}

// Cassivo ended while the month's file was locked: the rows of the lock are in the pending file,
// and the next run numbers on from them and counts them in the summary.
TEST_F(PaymentJournalTest, TheNumberAndTheSummaryTakeInThePendingFile) {
    std::string month = JournalFileStart() + FormatJournalRow(SampleRow(1, Kind::Approved));
    TempFolder::Write(JournalFilePath(temp.path, "2026-12").wstring(), month);
    TempFolder::Write(PendingFilePath(temp.path, "2026-12").wstring(),
                      JournalFileStart() + FormatJournalRow(SampleRow(2, Kind::Approved)) +
                          FormatJournalRow(SampleRow(3, Kind::Requested)));
    std::optional<JournalRecord> record = ReadJournalRecord(temp.path);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->lastNumber, 3);
    // Payment 3, asked for in the pending file and never ended, is the one left open.
    ASSERT_TRUE(record->openPayment);
    EXPECT_EQ(record->openPayment->payment, 3);
    SalesSummary summary = ReadSalesSummary(temp.path, {2026, 12, 14});
    EXPECT_EQ(summary.today.approved, 2);
    EXPECT_EQ(summary.today.approvedSum, 500);

    // Only a pending file: the month's file was never made (its name taken by a folder).
    std::filesystem::remove(JournalFilePath(temp.path, "2026-12"));
    std::filesystem::create_directory(JournalFilePath(temp.path, "2026-12"));
    record = ReadJournalRecord(temp.path);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->lastNumber, 3);
}

} // namespace
} // namespace cassivo

namespace cassivo {
namespace {

using testing::TempFolder;

std::string RowsOf(std::initializer_list<long long> payments) {
    std::string text = JournalFileStart();
    for (long long payment : payments)
        text += FormatJournalRow(testing::SampleRow(payment, PaymentEventKind::Requested));
    return text;
}

// The number of a payment begun after a start in folder, as it is on record once the journal has
// ended.
long long NextNumber(const std::filesystem::path& folder) {
    {
        PaymentJournal journal(
            folder, [](const std::wstring&) {}, December14);
        journal.Record({PaymentEventKind::Requested, 150, 3, 2, 1}, {L"Fotivo", L"Ready", L"COM3"});
    }
    std::optional<JournalRecord> record = ReadJournalRecord(folder);
    return record ? record->lastNumber : -1;
}

TEST(PaymentNumbers, NeverRepeatWhateverBecameOfTheJournalFiles) {
    std::string semicolons = RowsOf({79, 80});
    std::replace(semicolons.begin(), semicolons.end(), ',', ';');
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        long long next;
    } cases[] = {
        {"a file dated ahead by a wrong clock",
         {{"payments-2026-12.csv", RowsOf({79, 80})}, {"payments-2027-05.csv", RowsOf({50, 60})}},
         81},
        {"the newest file saved again with semicolons",
         {{"payments-2026-11.csv", RowsOf({70})},
          {"payments-2026-12.csv", semicolons},
          {"payment-number.txt", "\r\n79\r\n80"}},
         81},
        {"the month files moved away", {{"payment-number.txt", "\r\n79\r\n80"}}, 81},
        {"a number cut short by a power cut", {{"payment-number.txt", "\r\n79\r\n80\r\n8"}}, 81},
        {"a number lost to zeros by a power cut",
         {{"payment-number.txt", std::string("\r\n80\r\n\0\0", 7)}, {"payments-2026-12.csv", RowsOf({79})}},
         81},
        {"a number file behind the files",
         {{"payment-number.txt", "\r\n7"}, {"payments-2026-12.csv", RowsOf({80})}},
         81},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        for (const auto& [name, bytes] : c.files)
            TempFolder::Write(temp.File(std::filesystem::path(name).wstring()), bytes);
        EXPECT_EQ(NextNumber(temp.path), c.next) << c.what;
        // The number just given is on record whole: the next start runs on from it.
        std::filesystem::remove(JournalFilePath(temp.path, "2026-12"));
        EXPECT_EQ(NextNumber(temp.path), c.next + 1) << c.what;
    }
}

TEST(PaymentNumbers, ANumberIsOnRecordEvenWhenItsRowCouldNotBeWritten) {
    TempFolder temp;
    std::filesystem::create_directory(JournalFilePath(temp.path, "2026-12")); // no file can be there
    EXPECT_EQ(NextNumber(temp.path), 1);
    std::filesystem::remove(JournalFilePath(temp.path, "2026-12"));
    EXPECT_EQ(NextNumber(temp.path), 2);
}

TEST(PaymentNumbers, TheNumberFileIsShortenedOnceItHasGrown) {
    TempFolder temp;
    std::string numbers;
    for (int n = 1; n <= 2000; ++n)
        numbers += "\r\n" + std::to_string(n);
    TempFolder::Write(temp.File(L"payment-number.txt"), numbers);
    EXPECT_EQ(NextNumber(temp.path), 2001);
    EXPECT_EQ(TempFolder::Read(temp.File(L"payment-number.txt")), "\r\n2000\r\n2001");
    EXPECT_EQ(NextNumber(temp.path), 2002);
}

// The journal folder (a share) is not there for two whole runs: their rows, never numbered, wait
// in a file of this PC, and the first run that finds the folder takes them in before its own,
// numbered on from the record, two runs' payments apart; with nowhere to wait they are told of.
TEST(PaymentNumbers, RowsOfAFolderThatNeverCameBackWaitOnThisPcUntilItIsBack) {
    TempFolder temp;
    const std::filesystem::path folder = temp.path / "share" / "Cassivo";
    const std::filesystem::path parked = ParkedRowsFile(temp.path / "local", "Hall");
    std::vector<std::wstring> notices;
    auto run = [&](std::initializer_list<PaymentEvent> events, const std::filesystem::path& park) {
        PaymentJournal journal(
            JournalFiles(folder, "Hall"), [&](const std::wstring& text) { notices.push_back(text); },
            December14, AppendDurably, park);
        for (const PaymentEvent& event : events)
            journal.Record(event, {L"Fotivo", L"Ready", L"COM3"});
        journal.Finish();
    };
    const std::wstring why =
        L"the journal folder " + folder.wstring() + L" could not be read while Cassivo ran";

    run({{Kind::Requested, 150, 3, 2, 1},
         {Kind::Approved, 150, 3, 2, 1},
         {Kind::Completed, 150, 3, 2, 1},
         {Kind::Requested, 150, 3, 2, 2},
         {Kind::LostWithAdapter, 150, 3, 2, 2}},
        parked);
    EXPECT_EQ(notices.back(), L"Payment journal: 5 rows wait in " + parked.wstring() + L": " + why +
                                  L"; they go into the journal when Cassivo starts with the folder there");
    run({{Kind::Requested, 200, 4, 2, 1}, {Kind::Declined, 200, 4, 2, 1}}, parked);

    std::filesystem::create_directories(folder);
    TempFolder::Write((folder / "payment-number-Hall.txt").wstring(), "\r\n41");
    run({{Kind::Requested, 150, 3, 2, 1}}, parked);
    JournalFileContents month;
    ASSERT_TRUE(ReadJournalFile(JournalFilePath(JournalFiles(folder, "Hall"), "2026-12"), month));
    std::vector<std::string> rows;
    for (const JournalRow& row : month.rows)
        rows.push_back(std::to_string(row.payment) + " " + PaymentEventName(row.event) + " " +
                       row.amountText);
    EXPECT_EQ(rows, (std::vector<std::string>{"42 requested 1.50", "42 approved 1.50", "42 completed 1.50",
                                              "43 requested 1.50", "43 lost with the adapter 1.50",
                                              "44 requested 2.00", "44 declined 2.00", "45 requested 1.50"}));
    EXPECT_FALSE(std::filesystem::exists(parked)) << "taken in once";
    EXPECT_NE(std::find(notices.begin(), notices.end(),
                        L"Payment journal: 7 rows that waited in " + parked.wstring() +
                            L" are in the journal, payments 42 to 44"),
              notices.end());

    // Nowhere to wait: a file stands where the folder of this PC would be.
    std::filesystem::remove_all(folder.parent_path());
    TempFolder::Write((temp.path / "blocked").wstring(), "");
    run({{Kind::Requested, 150, 3, 2, 1}}, ParkedRowsFile(temp.path / "blocked", "Hall"));
    EXPECT_EQ(notices.back(), L"Payment journal: 1 rows could not be written: " + why +
                                  L", and they are lost as Cassivo ends");
}

TEST(PaymentNumbers, AFolderNotThereAtStartNumbersItsPaymentsOnceItIsBack) {
    TempFolder temp;
    std::filesystem::path share = temp.path / "share";
    std::filesystem::path folder = share / "Cassivo";
    std::vector<std::wstring> notices;
    PaymentJournal journal(
        folder, [&](const std::wstring& text) { notices.push_back(text); }, December14);
    PaymentContext place{L"Fotivo", L"Ready", L"COM3"};
    journal.Record({PaymentEventKind::Requested, 150, 3, 2, 1}, place);
    journal.Record({PaymentEventKind::Approved, 150, 3, 2, 1}, place);
    journal.Retry();
    EXPECT_TRUE(journal.AwaitOnDisk(testing::kLongEnough)); // kept in memory: nothing to wait for
    EXPECT_FALSE(std::filesystem::exists(folder));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(L"cannot be read"), std::wstring::npos);

    // The network folder comes back with the booth's journal, all at once.
    std::filesystem::path staging = temp.path / "staging";
    std::filesystem::create_directories(staging / "Cassivo");
    TempFolder::Write(JournalFilePath(staging / "Cassivo", "2026-12").wstring(), RowsOf({40, 41}));
    std::filesystem::rename(staging, share);
    journal.Retry();
    journal.Record({PaymentEventKind::BoothTold, 150, 3, 2, 1}, place);
    EXPECT_TRUE(journal.AwaitOnDisk(testing::kLongEnough));
    JournalFileContents contents;
    ASSERT_TRUE(ReadJournalFile(JournalFilePath(folder, "2026-12"), contents));
    std::vector<std::string> rows;
    for (const JournalRow& row : contents.rows)
        rows.push_back(std::to_string(row.payment) + " " + PaymentEventName(row.event));
    // 41 was open on record: the run that asked for it ended without closing it.
    EXPECT_EQ(rows, (std::vector<std::string>{"40 requested", "41 requested", "41 lost with the adapter",
                                              "42 requested", "42 approved", "42 booth told"}));
    EXPECT_EQ(notices.size(), 3u);
    EXPECT_EQ(NextNumber(folder), 43);
}

// What the journal's thread has to tell reaches the window's thread through its queue at once, not
// at the next row or tick: here, that the folder cannot be read, which the thread finds at start.
TEST(PaymentNumbers, TheJournalsNoticeReachesTheWindowsThreadWithoutWaitingForACall) {
    TempFolder temp;
    std::atomic<int> wakes{0};
    WindowQueue queue([&] { ++wakes; });
    std::vector<std::wstring> notices;
    PaymentJournal journal(
        temp.path / "share" / "Cassivo", [&](const std::wstring& text) { notices.push_back(text); },
        December14);
    journal.OnNotice([&] { queue.Post([&] { journal.TellNotices(); }); });
    ASSERT_TRUE(testing::WaitFor([&] { return wakes.load() > 0; })) << "the window was asked to drain";
    EXPECT_TRUE(notices.empty()) << "told on the window's thread, not the journal's";
    queue.Drain();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(L"cannot be read, payments are kept in memory"), std::wstring::npos);
    queue.Close(); // as the window goes, before the journal
}

} // namespace
} // namespace cassivo
