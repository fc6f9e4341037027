/*
 * Builds the paths of a booth's journal files from its folder and name, and reads a folder's
 * listing back into booths and months. FileStart and ReadFileName are the two directions of one
 * naming rule: a prefix, dash or suffix changed in one but not the other makes files that are
 * written and never listed. Every listing goes through ListJournalFiles, and no state is kept
 * between calls.
 */
#include "journal/journal_names.h"

#include "platform/debug_output.h"
#include "platform/text.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

namespace cassivo {

namespace {

constexpr std::string_view kPrefix = "payments-";
constexpr std::string_view kSuffix = ".csv";
constexpr std::string_view kPendingSuffix = ".pending.csv";
constexpr std::size_t kLongestBoothName = 60;

// "2026-12": four digits, a dash, two digits.
bool IsMonthKey(std::string_view text) {
    // The length is tested first, so that text[4] is in range for any input.
    if (text.size() != 7 || text[4] != '-')
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != 4 && (text[i] < '0' || text[i] > '9'))
            return false;
    return true;
}

std::filesystem::path PathOf(const std::string& utf8) {
    // The char8_t string makes the path take the bytes as UTF-8; a plain std::string would be read
    // in the system's code page on Windows.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// "payments-<booth>-" or, without a name, "payments-".
std::string FileStart(const JournalFiles& files) {
    return std::string(kPrefix) + (files.booth.empty() ? std::string() : files.booth + "-");
}

struct JournalFileName {
    std::string booth;
    std::string month;
    bool pending = false;
};

// "payments-<booth>-<month>.csv" or ".pending.csv"; the month is always the last part of the
// name, so a booth's name may hold dashes and digits of its own.
std::optional<JournalFileName> ReadFileName(std::string_view name) {
    JournalFileName read;
    if (!name.starts_with(kPrefix))
        return std::nullopt;
    name.remove_prefix(kPrefix.size());
    // The pending suffix also ends in ".csv", so it is tested first. Otherwise "2026-12.pending"
    // would be left, which ends in no month, and pending files would drop out of the lists.
    if (name.ends_with(kPendingSuffix)) {
        read.pending = true;
        name.remove_suffix(kPendingSuffix.size());
    } else if (name.ends_with(kSuffix)) {
        name.remove_suffix(kSuffix.size());
    } else {
        return std::nullopt;
    }
    if (name.size() < 7 || !IsMonthKey(name.substr(name.size() - 7)))
        return std::nullopt;
    read.month = std::string(name.substr(name.size() - 7));
    // Seven bytes are a month alone, a file without a booth name. "Hall-2026-12" has 12: the dash
    // is at 12 - 8 = 4 and the booth is the first 4 bytes. Eight would be "-2026-12", an empty
    // name, which is refused rather than taken for a file without one.
    if (name.size() > 7) {
        if (name.size() == 8 || name[name.size() - 8] != '-')
            return std::nullopt;
        read.booth = std::string(name.substr(0, name.size() - 8));
    }
    return read;
}

// Every journal file name in folder, read; none when it cannot be listed. *listed, when asked for,
// says whether the whole folder was listed.
std::vector<JournalFileName> ListJournalFiles(const std::filesystem::path& folder, bool* listed = nullptr) {
    std::vector<JournalFileName> names;
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error), end;
    // An error part way ends the loop without an exception; the names found so far are kept, and
    // listed becomes false.
    for (; !error && entry != end; entry.increment(error)) {
        std::u8string name = entry->path().filename().u8string();
        if (std::optional<JournalFileName> read = ReadFileName(std::string(name.begin(), name.end())))
            names.push_back(*read);
    }
    if (listed)
        *listed = !error;
    return names;
}

std::vector<std::string> SortedOnce(std::vector<std::string> months) {
    // unique drops only neighbours that are equal, so the sort must come first. Month keys have a
    // fixed width, so text order is time order.
    std::sort(months.begin(), months.end());
    months.erase(std::unique(months.begin(), months.end()), months.end());
    return months;
}

std::vector<std::string> MonthsOf(const JournalFiles& files, bool pendingOnly, bool* listed = nullptr) {
    std::vector<std::string> months;
    for (const JournalFileName& name : ListJournalFiles(files.folder, listed))
        if (name.booth == files.booth && (name.pending || !pendingOnly))
            months.push_back(name.month);
    return SortedOnce(std::move(months));
}

} // namespace

std::vector<JournalFiles> JournalFiles::Read() const {
    if (booth.empty())
        return {*this};
    return {*this, JournalFiles(folder)};
}

std::string BoothFileName(const std::wstring& boothName) {
    std::string name;
    std::size_t characters = 0;
    for (char c : WideToUtf8(boothName)) {
        // UTF-8 continuation bytes (10xxxxxx) are not counted, and the loop stops only at a lead
        // byte, so the limit never cuts a character in two.
        bool lead = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (lead && ++characters > kLongestBoothName)
            break;
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
        // accented letter would become underscores.
        bool unfit = static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
                     std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
        name += unfit ? '_' : c;
    }
    // Trimming follows the cut, so a space that the length limit leaves at the end goes too. "
    // .Hall. " has first 2 and last 5, which keeps 4 bytes, "Hall".
    std::size_t first = name.find_first_not_of(" .");
    if (first == std::string::npos)
        return "Cassivo";
    return name.substr(first, name.find_last_not_of(" .") - first + 1);
}

std::filesystem::path JournalFolder() {
    std::wstring documents;
    if (!FindDocumentsFolder(documents))
        return {};
    return std::filesystem::path(documents) / L"Cassivo";
}

std::filesystem::path JournalFilePath(const JournalFiles& files, const std::string& month) {
    return files.folder / PathOf(FileStart(files) + month + std::string(kSuffix));
}

std::filesystem::path PendingFilePath(const JournalFiles& files, const std::string& month) {
    return files.folder / PathOf(FileStart(files) + month + std::string(kPendingSuffix));
}

std::filesystem::path UnreadableFilePath(const std::filesystem::path& file, int n) {
    // The result ends in no month key, so ReadFileName refuses it and a file set aside is not
    // listed as a month again.
    return file.parent_path() / (file.stem().wstring() + L".unreadable-" + std::to_wstring(n) + L".csv");
}

std::filesystem::path PaymentNumberFilePath(const JournalFiles& files) {
    return files.folder /
           PathOf(files.booth.empty() ? "payment-number.txt" : "payment-number-" + files.booth + ".txt");
}

std::vector<std::string> JournalMonths(const JournalFiles& files, bool* readable) {
    bool listed = false;
    std::vector<std::string> months = MonthsOf(files, false, &listed);
    if (readable) {
        // A folder is readable when it can be listed; a missing one when the folder that holds it
        // is there (a journal not begun yet).
        const std::filesystem::path& folder = files.folder;
        // exists also gives false when it cannot tell; probe is then set, which keeps a folder out
        // of reach apart from one that is missing.
        std::error_code probe;
        *readable =
            !folder.empty() && (listed || (!std::filesystem::exists(folder, probe) && !probe &&
                                           std::filesystem::is_directory(folder.parent_path(), probe)));
    }
    return months;
}

std::vector<std::string> PendingMonths(const JournalFiles& files) {
    return MonthsOf(files, true);
}

std::map<std::string, std::vector<std::string>> JournalBooths(const std::filesystem::path& folder) {
    std::map<std::string, std::vector<std::string>> booths;
    for (const JournalFileName& name : ListJournalFiles(folder))
        booths[name.booth].push_back(name.month);
    // A month with both a month file and a pending file was pushed twice and is reduced to one
    // here.
    for (auto& [booth, months] : booths)
        months = SortedOnce(std::move(months));
    return booths;
}

} // namespace cassivo
