// Any bytes as a journal file, as a power cut, a spreadsheet program or a stranger may leave one.
// The whole records end within the text; the text up to their end reads back the same rows with
// nothing torn; every row read, written again into a file of its own, reads back the same.
//
// Then the bytes are the month's file and the writer appends a row to it: a file that cannot be
// read as rows is set aside unchanged; otherwise every byte before the append point stays, the
// append point is the end of the file or of its whole records with only a torn row after them,
// and the rows read before are read after, with the new row last. The first input byte also sets
// a limit on the size of files for the append (a disk that runs full in the middle of it): the
// failed append leaves the file as the repair left it, and the row comes after the limit is lifted.
#include "journal/journal_file.h"
#include "journal/csv.h"
#include "journal/journal_row.h"
#include "journal/journal_writer.h"

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

bool SameRow(const cassivo::JournalRow& a, const cassivo::JournalRow& b) {
    return a.time == b.time && a.payment == b.payment && a.event == b.event && a.amount == b.amount &&
           a.amountText == b.amountText && a.product == b.product && a.mode == b.mode &&
           a.boothStatus == b.boothStatus && a.port == b.port;
}

void Check(bool holds) {
    if (!holds)
        std::abort();
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cassivo-journal-fuzz-" + std::to_string(getpid()));
    return folder;
}

cassivo::JournalRow NewRow() {
    cassivo::JournalRow row;
    row.time = "2026-12-14 07:15:01 +01:00";
    row.payment = 77;
    row.event = cassivo::PaymentEventKind::Approved;
    row.amount = 250;
    row.amountText = "2.50";
    row.product = 3;
    row.mode = "Fotivo";
    row.boothStatus = "Ready";
    row.port = "COM3";
    return row;
}

// Appends a row to the bytes as the month's file, the disk full after limit more bytes when
// limit is not 0, and checks that nothing read before is lost.
void AppendToFile(std::string_view bytes, std::size_t limit) {
    const std::filesystem::path& folder = Folder();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::path file = cassivo::JournalFilePath(folder, "2026-12");
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    cassivo::JournalFileContents before = cassivo::ParseJournal(bytes);
    std::string row = cassivo::FormatJournalRow(NewRow());

    cassivo::JournalWriter writer(folder, [](const std::wstring&) {});
    bool written = true;
    if (limit > 0) {
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = bytes.size() + limit;
        setrlimit(RLIMIT_FSIZE, &small);
        written = writer.Write("2026-12", row);
        setrlimit(RLIMIT_FSIZE, &saved);
        Check(writer.Retry());
    } else {
        written = writer.Write("2026-12", row);
    }
    Check(written || limit > 0);

    std::filesystem::path aside = cassivo::UnreadableFilePath(file, 1);
    std::string after = Read(file);
    if (!before.Readable()) {
        Check(Read(aside) == bytes);
        Check(after == cassivo::JournalFileStart() + row);
        return;
    }
    Check(!std::filesystem::exists(aside));
    Check(!std::filesystem::exists(cassivo::PendingFilePath(folder, "2026-12")));
    std::size_t kept = before.tail == cassivo::JournalTail::Torn ? before.completeLength : bytes.size();
    if (kept <= cassivo::kByteOrderMark.size() && before.tail != cassivo::JournalTail::Unended)
        kept = 0; // no more than the mark: the file is begun again
    Check(after.compare(0, kept, bytes.substr(0, kept)) == 0);
    cassivo::JournalFileContents now = cassivo::ParseJournal(after);
    Check(now.rows.size() == before.rows.size() + 1 && now.tail == cassivo::JournalTail::None);
    for (std::size_t i = 0; i < before.rows.size(); ++i)
        Check(SameRow(before.rows[i], now.rows[i]));
    Check(SameRow(now.rows.back(), NewRow()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::signal(SIGXFSZ, SIG_IGN);
    const std::size_t limit = data[0] % 4 == 0 ? data[0] : 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    cassivo::JournalFileContents contents = cassivo::ParseJournal(bytes);
    Check(contents.completeLength <= bytes.size() &&
          (contents.tail == cassivo::JournalTail::None) == (contents.completeLength == bytes.size()));

    cassivo::JournalFileContents whole = cassivo::ParseJournal(bytes.substr(0, contents.completeLength));
    Check(whole.tail == cassivo::JournalTail::None);

    for (const cassivo::JournalRow& row : contents.rows) {
        cassivo::JournalFileContents again =
            cassivo::ParseJournal(cassivo::JournalFileStart() + cassivo::FormatJournalRow(row));
        Check(again.tail == cassivo::JournalTail::None && again.rows.size() == 1 &&
              SameRow(again.rows[0], row));
    }
    AppendToFile(bytes, limit);
    return 0;
}
