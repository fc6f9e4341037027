// Any bytes as a journal file, as a power cut, a spreadsheet program or a stranger may leave one.
// The whole records end within the text; the text up to their end reads back the same rows with
// nothing torn; every row read, written again into a file of its own, reads back the same.
#include "journal/journal_file.h"
#include "journal/csv.h"
#include "journal/journal_row.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

bool SameRow(const cassivo::JournalRow& a, const cassivo::JournalRow& b) {
    return a.time == b.time && a.payment == b.payment && a.event == b.event && a.amount == b.amount &&
           a.amountText == b.amountText && a.product == b.product && a.mode == b.mode &&
           a.boothStatus == b.boothStatus && a.port == b.port;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    cassivo::JournalFileContents contents = cassivo::ParseJournal(bytes);
    if (contents.completeLength > size ||
        (contents.tail == cassivo::JournalTail::None) != (contents.completeLength == size))
        std::abort();

    cassivo::JournalFileContents whole = cassivo::ParseJournal(bytes.substr(0, contents.completeLength));
    if (whole.tail != cassivo::JournalTail::None)
        std::abort();

    for (const cassivo::JournalRow& row : contents.rows) {
        cassivo::JournalFileContents again =
            cassivo::ParseJournal(cassivo::JournalFileStart() + cassivo::FormatJournalRow(row));
        if (again.tail != cassivo::JournalTail::None || again.rows.size() != 1 ||
            !SameRow(again.rows[0], row))
            std::abort();
    }
    return 0;
}
