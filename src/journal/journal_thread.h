// The thread that owns the booth's journal files. It writes the rows handed to it in the order they
// were handed, each number on the device in the number file before the first row that carries it,
// and writes held rows again when asked. The window's thread hands rows and asks without waiting
// on the disk, and waits for a row only as long as it chooses (AwaitWritten): a slow or vanished
// disk (a redirected Documents folder whose server is gone, a memory card busy with photos) never
// freezes the window. What the writer has to tell is kept for the caller's thread to take.
//
// The rows' payment numbers count from 1 in this run; the thread numbers them on from the highest
// number on record in the folder (ReadJournalRecord), which it reads first. While the folder
// cannot be read the rows wait in memory, and the folder is read again at each row and retry.
//
// Rows still unnumbered as the program ends are parked in a file of the booth's own in a folder of
// this PC (ParkedRowsFile), numbered as they were in the run, after the rows parked there before;
// the first run that reads the journal folder takes them in first, numbered on from the record,
// and removes the file. Only when that file cannot be written either are they lost, and said so.
//
// A payment the run before left open (it ended without closing it: the power failed, the process
// was ended) is closed on record as lost with the adapter, at the time this run started, before
// any row of this run: that run's connection to the adapter ended with it, and nothing was
// completed for it that is not on record already.
#pragma once

#include "journal/durable_append.h"
#include "journal/journal_names.h"
#include "journal/journal_row.h"
#include "journal/wall_time.h"
#include "platform/worker_thread.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cassivo {

// What the journal's record said as the run began: read once the folder could be read; the payment
// left open by the run before, which the start closed as lost.
struct JournalStart {
    bool read = false;
    std::optional<long long> closed;
};

class JournalThread {
public:
    // How long the end of the program waits for a thread held by the disk.
    static constexpr std::chrono::milliseconds kStopWait{10000};

    // started: when this run began, the time of the row that closes a payment left open. parked:
    // the file (in a folder of this PC) where rows wait that this run or one before could not
    // number, because the journal folder could not be read the whole run; empty: none.
    JournalThread(JournalFiles files, DurableAppend append, WallTime started,
                  std::filesystem::path parked = {});
    // Lets the thread write what it was handed, waiting for it at most kStopWait; a thread still
    // held by the disk then ends with the process.
    ~JournalThread();
    JournalThread(const JournalThread&) = delete;
    JournalThread& operator=(const JournalThread&) = delete;

    // Hands a row for the month's file; returns its place in the order, for AwaitWritten.
    std::uint64_t Hand(std::string month, JournalRow row);
    // Asks for the rows held (in memory or in pending files) to be written again.
    void AskRetry();
    // Asks for a last retry after everything handed so far, as the program ends (see
    // JournalWriter::Finish); returns its place in the order.
    std::uint64_t AskFinish();
    // True once everything up to place in the order has been done (a row written, or held when it
    // could not be); false when bound passed first.
    bool AwaitWritten(std::uint64_t place, std::chrono::milliseconds bound);
    // Every row written so far is in its month's file (JournalWriter::Whole).
    bool Whole() const;
    JournalStart Start() const;
    // What the writer told since the last call, oldest first.
    std::vector<std::wstring> TakeNotices();
    // noticed is called on the journal's thread whenever a notice waits to be taken (and at once
    // when one waits already), so that the caller's thread hears of it without waiting for its
    // next call; under the thread's lock, so it may only hand the news on (see WorkerNotices).
    void OnNotice(std::function<void()> noticed);

private:
    struct Shared;

    WorkerThread<Shared> shared;
};

} // namespace cassivo
