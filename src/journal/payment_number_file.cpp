/*
 * Keeps the highest payment number in a text file that grows by one line per number. Reading takes
 * the maximum, not the last line, so order and repeats do not matter, and shortening can replace
 * all lines by one.
 */
#include "journal/payment_number_file.h"

#include "journal/durable_append.h"
#include "journal/journal_file.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace cassivo {

namespace {

constexpr std::uintmax_t kLongestFile = 4096;

// The break comes first so that a number cut short stays apart: 12, left of 123, and then 124 are
// two lines, not 12124.
std::string NumberRecord(long long number) {
    return "\r\n" + std::to_string(number);
}

} // namespace

// highest is never lowered, so one variable can be passed through several folders' files in turn.
bool ReadPaymentNumberFile(const JournalFiles& files, long long& highest) {
    std::filesystem::path file = PaymentNumberFilePath(files);
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return !error;
    std::string text;
    if (!ReadFileBytes(file, text))
        return false;
    // The numbers between line breaks; whatever does not read as one whole is passed over.
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
        std::string_view line = rest.substr(0, end);
        long long number = 0;
        auto [last, problem] = std::from_chars(line.data(), line.data() + line.size(), number);
        // Text such as 12x stops before the line's end and a number too large for long long
        // reports an error; both are passed over.
        if (!line.empty() && problem == std::errc() && last == line.data() + line.size())
            highest = std::max(highest, number);
        // The cap serves a last line without a break, where end + 1 would pass the end.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return true;
}

bool RecordPaymentNumber(const JournalFiles& files, long long number, DurableAppend append) {
    std::error_code error;
    if (files.folder.empty())
        return false;
    std::filesystem::create_directory(files.folder, error);
    return !error && append(PaymentNumberFilePath(files), {}, NumberRecord(number));
}

void ShortenPaymentNumberFile(const JournalFiles& files, long long highest) {
    std::filesystem::path file = PaymentNumberFilePath(files);
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size <= kLongestFile)
        return;
    std::filesystem::path fresh = file;
    fresh.replace_extension(".new");
    // A leftover from an earlier try would otherwise be appended to.
    std::filesystem::remove(fresh, error);
    if (!error && AppendDurably(fresh, {}, NumberRecord(highest)))
        std::filesystem::rename(fresh, file, error);
}

} // namespace cassivo
