#include "link/diagnostic_log.h"

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/text.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace cassivo {

std::atomic<std::uint32_t> debugLevel{0};

namespace {

std::wstring TimePrefix() {
    std::tm now{};
    wchar_t buffer[128];
    if (!LocalTimeNow(now) || std::wcsftime(buffer, 128, L"%H:%M:%S: ", &now) == 0)
        return {};
    return buffer;
}

bool AppendToFile(const std::wstring& path, const std::string& bytes) {
#ifdef _WIN32
    FILE* file = _wfopen(ToNativePath(path).c_str(), L"a");
#else
    FILE* file = std::fopen(ToNativePath(path).c_str(), "a");
#endif
    if (!file)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The log file's own thread: the callers hand it lines and never wait on the disk (a Documents
// folder redirected to a server that stopped answering, a memory card busy with photos). It finds
// the file and writes the lines in the order they were handed over. While the disk does not
// answer, lines wait up to kQueuedLines; those beyond are counted, and the count is written once a
// line reaches the file again.
class LogFileWriter {
public:
    void Hand(std::wstring line) {
        std::lock_guard<std::mutex> guard(lock);
        if (queue.size() >= kQueuedLines) {
            ++queue.back().lostAfter; // counted where it would have stood
            return;
        }
        queue.push_back({std::move(line), 0});
        ++handed;
        if (!thread.joinable() && !finishing)
            thread = std::thread([this] { Run(); });
        wake.notify_all();
    }

    // Waits at most bound for the lines handed so far to be written (or given up on).
    bool Flush(std::chrono::milliseconds bound) {
        std::unique_lock<std::mutex> guard(lock);
        std::uint64_t target = handed;
        return done.wait_for(guard, bound, [&] { return written >= target; });
    }

    // The lines handed so far are written within bound; a thread still held by the disk then ends
    // with the process.
    void Finish(std::chrono::milliseconds bound) {
        Flush(bound);
        std::thread ending;
        {
            std::lock_guard<std::mutex> guard(lock);
            finishing = true;
            ending = std::move(thread);
            wake.notify_all();
        }
        if (!ending.joinable())
            return;
        if (Flush(std::chrono::milliseconds(0)))
            ending.join();
        else
            ending.detach();
    }

    void SetOutputs(DiagnosticOutputs replacement) {
        std::lock_guard<std::mutex> guard(lock);
        outputs = std::move(replacement);
        path.clear();
        unwritten = 0;
        finishing = false;
    }
    DiagnosticOutputs Outputs() {
        std::lock_guard<std::mutex> guard(lock);
        return outputs;
    }
    std::wstring Path() {
        std::lock_guard<std::mutex> guard(lock);
        return path;
    }

    static constexpr std::size_t kQueuedLines = 10000;
    static constexpr std::chrono::milliseconds kFinishWait{2000};

private:
    void Run() {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            wake.wait(guard, [this] { return !queue.empty() || finishing; });
            if (queue.empty())
                return;
            Entry entry = std::move(queue.front());
            queue.pop_front();
            DiagnosticOutputs current = outputs;
            std::wstring file = path;
            guard.unlock();
            bool ok = Write(current, file, entry.line);
            // The lines that could not be written before it, and those beyond the queue's bound
            // after it, are counted once a line reaches the file.
            guard.lock();
            std::uint64_t count = ok ? std::exchange(unwritten, 0) + entry.lostAfter : 0;
            if (!ok)
                unwritten += 1 + entry.lostAfter;
            if (count > 0) {
                guard.unlock();
                Write(current, file,
                      TimePrefix() + std::to_wstring(count) +
                          L" lines of the diagnostic log were lost while the disk did not answer\n");
                guard.lock();
            }
            if (path.empty())
                path = file;
            ++written;
            done.notify_all();
        }
    }

    // One line to the file, found first when it is not yet known.
    static bool Write(const DiagnosticOutputs& current, std::wstring& file, const std::wstring& line) {
        if (file.empty()) {
            std::wstring folder;
            if (current.documentsFolder && current.documentsFolder(folder))
                file = folder + kPathSeparator + L"VUR2URA.log";
        }
        if (file.empty())
            return false;
        std::string bytes = WideToLogFileText(line);
        return current.appendFile ? current.appendFile(file, bytes) : AppendToFile(file, bytes);
    }

    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable done;
    struct Entry {
        std::wstring line;
        std::uint64_t lostAfter; // lines dropped after it, the queue being full
    };
    std::deque<Entry> queue;
    std::uint64_t handed = 0;
    std::uint64_t written = 0;   // of the lines handed, those written or given up on
    std::uint64_t unwritten = 0; // lines lost since the last one written
    bool finishing = false;
    DiagnosticOutputs outputs = PlatformDiagnosticOutputs();
    std::wstring path;
    std::thread thread;
};

// Never destroyed: a thread the disk still holds as the process ends may go on using it. The end
// of the process waits for the lines a bounded time.
LogFileWriter& Writer() {
    static LogFileWriter* writer = [] {
        auto* made = new LogFileWriter;
        std::atexit([] { Writer().Finish(LogFileWriter::kFinishWait); });
        return made;
    }();
    return *writer;
}

} // namespace

DiagnosticOutputs PlatformDiagnosticOutputs() {
    return {WriteDebuggerOutput, FindDocumentsFolder, nullptr};
}

void SetDiagnosticOutputs(DiagnosticOutputs replacement) {
    Writer().Flush(std::chrono::seconds(5));
    Writer().SetOutputs(std::move(replacement));
}

std::wstring DiagnosticLogFilePath() {
    return Writer().Path();
}

bool FlushDiagnosticLog(std::chrono::milliseconds bound) {
    return Writer().Flush(bound);
}

void DiagnosticLog(const std::wstring& message) {
    std::uint32_t level = debugLevel.load();
    if (level == 0)
        return;
    std::wstring line = TimePrefix() + message + L"\n";
    DiagnosticOutputs outputs = Writer().Outputs();
    if (outputs.debuggerOutput)
        outputs.debuggerOutput(line);
    if (level & kDebugFile)
        Writer().Hand(std::move(line));
}

void LogTraffic(const std::wstring& message) {
    if (!(debugLevel.load() & kDebugTraffic))
        return;
    size_t end = message.find_last_not_of(L" \t\r\n");
    // A message of nothing but white space still gives a line, with the time stamp alone.
    DiagnosticLog(end == std::wstring::npos ? std::wstring() : message.substr(0, end + 1));
}

} // namespace cassivo
