// The payment journal: turns the payment events into rows with a payment number, the time, the
// amount, the product and where the payment took place, and hands them to the journal's thread,
// which writes them (see JournalThread) into the booth's files (see JournalFiles). The number runs on
// from the highest one on record for the booth (its journal files and its number file, and those
// without a booth name), and each new number is on the device in
// the number file before its first row is written. While the folder cannot be read (a network
// folder not there yet) the rows are kept in memory, and numbered on from the record once it can.
//
// Nothing here waits on the disk but AwaitOnDisk, as long as the caller allows, and Finish, as the
// program ends. What the journal has to tell goes to the notice on the caller's thread, at the
// next call, or at once through TellNotices when the caller hears (OnNotice) that one waits.
//
// A payment is one vend of the reader (link/vend.h): every event the reader reports names its vend,
// and is a row of that vend's payment, with the vend's amount and product. The reader decides which
// events a vend has and how it ends; the journal numbers the payments and writes the rows.
#pragma once

#include "journal/durable_append.h"
#include "journal/journal_row.h"
#include "journal/journal_thread.h"
#include "journal/journal_writer.h"
#include "journal/wall_time.h"
#include "link/payment_event.h"

#include <chrono>
#include <cstdint>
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

    // How long the photo booth waits for a row, and the end of the program for the rows.
    static constexpr std::chrono::milliseconds kBoothWait{300};
    static constexpr std::chrono::milliseconds kFinishWait = JournalThread::kStopWait;

    // The journal's thread reads the journal folder for the last payment number. parked: where rows
    // wait that could not be numbered by the end of a run (see JournalThread); empty: nowhere.
    PaymentJournal(JournalFiles files, JournalWriter::Notice notice, TimeSource now = LocalWallTimeNow,
                   DurableAppend append = AppendDurably, std::filesystem::path parked = {});

    // Hands the event's row to the journal's thread; an event of a vend not seen before begins a
    // new payment. An event of no vend (0) is no row.
    void Record(const PaymentEvent& event, const PaymentContext& context);
    // Waits at most bound for the rows recorded so far to be written (or held, see JournalWriter):
    // false when the bound passed first. That the journal is too slow for the photo booth is told
    // once, and again only after a wait that was long enough.
    bool AwaitOnDisk(std::chrono::milliseconds bound = kBoothWait);
    // Asks for held rows to be written.
    void Retry();
    // Writes held rows as the program ends (see JournalWriter::Finish), waiting at most bound.
    void Finish(std::chrono::milliseconds bound = kFinishWait);
    // Every row recorded and written so far is in its month's file; false while rows wait in a
    // pending file or in memory (a locked file, a folder that cannot be read).
    bool Whole() const { return thread.Whole(); }
    // What the record said as the run began (see JournalStart).
    JournalStart Start() const { return thread.Start(); }
    // Gives the notices waiting to the notice, on the caller's thread.
    void TellNotices();
    // noticed is called on the journal's thread whenever a notice waits: the caller's thread may
    // then call TellNotices without waiting for its next call.
    void OnNotice(std::function<void()> noticed) { thread.OnNotice(std::move(noticed)); }
    const std::filesystem::path& Folder() const { return files.folder; }
    const JournalFiles& Files() const { return files; }

private:
    JournalFiles files;
    JournalWriter::Notice notice;
    TimeSource now;
    JournalThread thread;
    std::uint64_t lastHanded = 0;
    bool toldSlow = false;
    long long lastNumber = 0;   // the number of the last payment begun, counted from 1 in this run
    std::uint64_t lastVend = 0; // the vend of that payment
};

// What the booth's record says as a run begins: the highest payment number, in its number file and
// every journal file and pending file of it (JournalFiles::Read), 0 when none; and a row of the
// highest-numbered payment with rows when none of its rows is an end, wherever they stand: the
// payment was still open when the run before ended without closing it (the power failed, the
// process was ended).
struct JournalRecord {
    long long lastNumber = 0;
    std::optional<JournalRow> openPayment;
};

// Nothing when the folder cannot be read (see JournalMonths) or a number file is there but cannot
// be read.
std::optional<JournalRecord> ReadJournalRecord(const JournalFiles& files);
// The events that close a payment: completed, failed, declined, cancelled, the customer gone, the
// reader reset, the adapter lost.
bool EndsPayment(PaymentEventKind kind);

} // namespace cassivo
