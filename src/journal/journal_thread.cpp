#include "journal/journal_thread.h"

#include "journal/journal_file.h"
#include "journal/journal_writer.h"
#include "journal/payment_journal.h"
#include "journal/payment_number_file.h"
#include "platform/worker_notices.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace cassivo {

namespace {

struct Job {
    enum class Kind { Row, Finish } kind = Kind::Row;
    std::string month;
    JournalRow row;
};

} // namespace

struct JournalThread::Shared {
    Shared(JournalFiles files, DurableAppend append, WallTime started, std::filesystem::path parked)
        : files(std::move(files)), append(append), started(started), parked(std::move(parked)) {}

    void Tell(const std::wstring& text) {
        std::lock_guard<std::mutex> hold(lock);
        notices.Tell(text);
    }

    void Run();
    void Do(Job& job);
    bool KnowNumbers();
    void Write(const std::string& month, JournalRow row);
    void SaveNumber();
    void CloseLeftOpen(JournalRow row);
    void TakeInParked();
    void Park();
    void MoveEarlierRows() {
        if (earlier && earlier->Retry())
            earlier.reset();
    }
    bool Whole() const { return writer->Whole() && unnumbered.empty() && !earlier; }

    // The thread's own. The writer is made on the thread: making it reads the folder.
    std::optional<JournalWriter> writer;
    // The files without a name this booth kept before it had one, while rows of theirs wait in a
    // pending file: those are still moved into their month's file, and nothing else is written there.
    std::optional<JournalWriter> earlier;
    JournalFiles files;
    DurableAppend append;
    WallTime started;
    std::filesystem::path parked;
    std::optional<long long> base; // the highest number on record when the folder was first read
    bool toldUnknown = false;
    std::vector<Job> unnumbered; // rows handed while the folder could not be read
    long long highestOfRun = 0;  // the highest number of this run handed
    long long savedNumber = 0;   // the highest number this run put into the number file

    // Shared with the callers, under the lock.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> jobs;
    std::uint64_t handed = 0;
    std::uint64_t done = 0;
    bool retry = false;
    bool stop = false;
    bool finished = false;
    WorkerNotices notices;
    bool whole = true;
    JournalStart start;
};

void JournalThread::Shared::Run() {
    auto tell = [this](const std::wstring& text) { Tell(text); };
    writer.emplace(files, tell, append);
    if (!files.booth.empty() && !files.folder.empty() && !PendingMonths(JournalFiles(files.folder)).empty())
        earlier.emplace(JournalFiles(files.folder), tell, append);
    KnowNumbers();
    MoveEarlierRows();
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        changed.wait(hold, [this] { return !jobs.empty() || retry || stop; });
        if (!jobs.empty()) {
            Job job = std::move(jobs.front());
            jobs.pop_front();
            hold.unlock();
            Do(job);
            hold.lock();
            whole = Whole();
            ++done;
            changed.notify_all();
        } else if (retry) {
            retry = false;
            hold.unlock();
            if (KnowNumbers())
                SaveNumber();
            writer->Retry();
            MoveEarlierRows();
            hold.lock();
            whole = Whole();
        } else {
            return; // stopped, with nothing left to do
        }
    }
}

void JournalThread::Shared::Do(Job& job) {
    if (job.kind == Job::Kind::Finish) {
        if (KnowNumbers())
            SaveNumber();
        else if (!unnumbered.empty())
            Park();
        writer->Finish();
        MoveEarlierRows();
        return;
    }
    highestOfRun = std::max(highestOfRun, job.row.payment);
    if (KnowNumbers())
        Write(job.month, std::move(job.row));
    else
        unnumbered.push_back(std::move(job));
}

bool JournalThread::Shared::KnowNumbers() {
    if (base)
        return true;
    std::optional<JournalRecord> record = ReadJournalRecord(files);
    if (!record) {
        if (!toldUnknown)
            Tell(L"Payment journal folder " + files.folder.wstring() +
                 L" cannot be read, payments are kept in memory until it can");
        toldUnknown = true;
        return false;
    }
    base = record->lastNumber;
    ShortenPaymentNumberFile(files, *base);
    TakeInParked();
    std::optional<long long> closed;
    if (record->openPayment) {
        closed = record->openPayment->payment;
        CloseLeftOpen(std::move(*record->openPayment));
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        start = {true, closed};
    }
    for (Job& kept : unnumbered)
        Write(kept.month, std::move(kept.row));
    unnumbered.clear();
    if (toldUnknown)
        Tell(L"Payment journal folder read again, payments numbered on from " + std::to_wstring(*base));
    return true;
}

// The number goes to the device before the row that carries it. When it cannot, the row is still
// written, and the number again with the next row or retry.
void JournalThread::Shared::Write(const std::string& month, JournalRow row) {
    SaveNumber();
    row.payment += *base;
    writer->Write(month, FormatJournalRow(row));
}

void JournalThread::Shared::CloseLeftOpen(JournalRow row) {
    row.time = FormatWallTime(started);
    row.event = PaymentEventKind::LostWithAdapter;
    writer->Write(MonthKey(started), FormatJournalRow(row));
    Tell(L"Payment " + std::to_wstring(row.payment) +
         L" was still open when Cassivo last ended: it is on record as lost with the adapter");
}

// Never numbered, never written: kept where the next run finds them, and when even that cannot be,
// said, never dropped silently.
void JournalThread::Shared::Park() {
    const std::wstring count = std::to_wstring(unnumbered.size());
    const std::wstring why =
        L"the journal folder " + files.folder.wstring() + L" could not be read while Cassivo ran";
    // Numbered after the rows parked before, so that two runs' payments stay apart.
    long long before = 0;
    JournalFileContents earlierRuns;
    if (!parked.empty() && ReadJournalFile(parked, earlierRuns))
        for (const JournalRow& row : earlierRuns.rows)
            before = std::max(before, row.payment);
    std::string bytes;
    for (Job& job : unnumbered) {
        job.row.payment += before;
        bytes += FormatJournalRow(job.row);
    }
    std::error_code ignored;
    if (!parked.empty())
        std::filesystem::create_directories(parked.parent_path(), ignored);
    if (!parked.empty() && append(parked, JournalFileStart(), bytes)) {
        Tell(L"Payment journal: " + count + L" rows wait in " + parked.wstring() + L": " + why +
             L"; they go into the journal when Cassivo starts with the folder there");
        unnumbered.clear();
        return;
    }
    Tell(L"Payment journal: " + count + L" rows could not be written: " + why +
         L", and they are lost as Cassivo ends");
}

// The rows of runs that could not read the folder, before any of this run: numbered on from the
// record, into their months, and the parked file removed once they are written.
void JournalThread::Shared::TakeInParked() {
    JournalFileContents contents;
    if (parked.empty() || !ReadJournalFile(parked, contents))
        return;
    long long highest = *base;
    for (const JournalRow& row : contents.rows)
        highest = std::max(highest, *base + row.payment);
    if (highest > savedNumber && RecordPaymentNumber(files, highest, append))
        savedNumber = highest;
    for (JournalRow& row : contents.rows) {
        row.payment += *base;
        writer->Write(row.time.substr(0, 7), FormatJournalRow(row));
    }
    std::error_code removed;
    std::filesystem::remove(parked, removed);
    Tell(L"Payment journal: " + std::to_wstring(contents.rows.size()) + L" rows that waited in " +
         parked.wstring() + L" are in the journal, payments " + std::to_wstring(*base + 1) + L" to " +
         std::to_wstring(highest));
    base = highest;
}

void JournalThread::Shared::SaveNumber() {
    long long highest = *base + highestOfRun;
    if (highest > savedNumber && RecordPaymentNumber(files, highest, append))
        savedNumber = highest;
}

JournalThread::JournalThread(JournalFiles files, DurableAppend append, WallTime started,
                             std::filesystem::path parked)
    : shared(std::make_shared<Shared>(std::move(files), append, started, std::move(parked)), kStopWait) {}

JournalThread::~JournalThread() = default;

std::uint64_t JournalThread::Hand(std::string month, JournalRow row) {
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->jobs.push_back({Job::Kind::Row, std::move(month), std::move(row)});
    shared->changed.notify_all();
    return ++shared->handed;
}

void JournalThread::AskRetry() {
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->retry = true;
    shared->changed.notify_all();
}

std::uint64_t JournalThread::AskFinish() {
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->jobs.push_back({Job::Kind::Finish, {}, {}});
    shared->changed.notify_all();
    return ++shared->handed;
}

bool JournalThread::AwaitWritten(std::uint64_t place, std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> hold(shared->lock);
    return shared->changed.wait_for(hold, bound, [&] { return shared->done >= place; });
}

JournalStart JournalThread::Start() const {
    std::lock_guard<std::mutex> hold(shared->lock);
    return shared->start;
}

bool JournalThread::Whole() const {
    std::lock_guard<std::mutex> hold(shared->lock);
    return shared->whole;
}

std::vector<std::wstring> JournalThread::TakeNotices() {
    std::lock_guard<std::mutex> hold(shared->lock);
    return shared->notices.Take();
}

void JournalThread::OnNotice(std::function<void()> noticed) {
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->notices.OnNotice(std::move(noticed));
}

} // namespace cassivo
