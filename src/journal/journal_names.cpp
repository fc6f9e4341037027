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

// The capital of a small letter, as Windows compares file names: ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic; every other character is itself. The same table on every build,
// so that the native build groups names as a Windows booth does.
wchar_t CapitalOf(wchar_t c) {
    auto between = [c](wchar_t first, wchar_t last) { return c >= first && c <= last; };
    if (between(L'a', L'z') || (between(0xE0, 0xFE) && c != 0xF7))
        return static_cast<wchar_t>(c - 0x20);
    if (c == 0xFF)
        return 0x178;
    // Latin Extended-A holds its letters in pairs, the capital first; the dotted and dotless i
    // have no pair.
    if ((between(0x100, 0x12F) || between(0x132, 0x137) || between(0x14A, 0x177)) && c % 2 == 1)
        return static_cast<wchar_t>(c - 1);
    if ((between(0x139, 0x148) || between(0x179, 0x17E)) && c % 2 == 0)
        return static_cast<wchar_t>(c - 1);
    if (c == 0x3C2) // final sigma
        return 0x3A3;
    if (between(0x3B1, 0x3CB) || between(0x430, 0x44F))
        return static_cast<wchar_t>(c - 0x20);
    if (between(0x450, 0x45F))
        return static_cast<wchar_t>(c - 0x50);
    return c;
}

std::wstring CapitalsOf(std::string_view utf8) {
    std::wstring text = Utf8ToWide(std::string(utf8));
    for (wchar_t& c : text)
        c = CapitalOf(c);
    return text;
}

// Where the file system tells file names apart by case, the spellings of one booth's name are
// files of their own, each read with the others; elsewhere its own names open them all.
#ifdef _WIN32
constexpr bool kFileNamesOfOneCase = true;
#else
constexpr bool kFileNamesOfOneCase = false;
#endif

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

// Whether a file of booth (a name in file names) is one of files: the same name, or where file
// names are of one case, one that names the same files.
bool IsFileOf(const std::string& booth, const JournalFiles& files) {
    return booth == files.booth || (kFileNamesOfOneCase && SameBoothFiles(booth, files.booth));
}

std::vector<std::string> MonthsOf(const JournalFiles& files, bool pendingOnly, bool* listed = nullptr) {
    std::vector<std::string> months;
    for (const JournalFileName& name : ListJournalFiles(files.folder, listed))
        if (IsFileOf(name.booth, files) && (name.pending || !pendingOnly))
            months.push_back(name.month);
    return SortedOnce(std::move(months));
}

} // namespace

std::vector<JournalFiles> JournalFiles::Read() const {
    std::vector<JournalFiles> read = BoothFiles(*this);
    if (!booth.empty())
        read.emplace_back(folder);
    return read;
}

bool SameBoothFiles(std::string_view a, std::string_view b) {
    return a == b || CapitalsOf(a) == CapitalsOf(b);
}

std::vector<JournalFiles> BoothFiles(const JournalFiles& files) {
    std::vector<JournalFiles> spellings{files};
    if (kFileNamesOfOneCase || files.booth.empty())
        return spellings;
    // The month files, pending files and number files of the folder; a number file may be there
    // before the first row of its booth.
    constexpr std::string_view kNumberStart = "payment-number-";
    constexpr std::string_view kNumberEnd = ".txt";
    std::vector<std::string> booths;
    std::error_code error;
    std::filesystem::directory_iterator entry(files.folder, error), end;
    for (; !error && entry != end; entry.increment(error)) {
        std::u8string name = entry->path().filename().u8string();
        std::string text(name.begin(), name.end());
        if (std::optional<JournalFileName> read = ReadFileName(text))
            booths.push_back(read->booth);
        else if (text.size() > kNumberStart.size() + kNumberEnd.size() && text.starts_with(kNumberStart) &&
                 text.ends_with(kNumberEnd))
            booths.push_back(
                text.substr(kNumberStart.size(), text.size() - kNumberStart.size() - kNumberEnd.size()));
    }
    for (const std::string& booth : SortedOnce(std::move(booths)))
        if (booth != files.booth && !booth.empty() && SameBoothFiles(booth, files.booth))
            spellings.emplace_back(files.folder, booth);
    return spellings;
}

std::optional<std::string> BoothWritingFilesOf(const std::filesystem::path& folder,
                                               const std::string& booth) {
    for (const auto& [other, months] : JournalBooths(folder))
        if (!other.empty() && SameBoothFiles(other, booth))
            return other;
    return std::nullopt;
}

std::filesystem::path ParkedRowsFile(const std::filesystem::path& folder, const std::string& booth) {
    return folder / PathOf("unnumbered-payments-" + booth + ".csv");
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
    std::map<std::string, std::vector<std::string>> spellings;
    for (const JournalFileName& name : ListJournalFiles(folder))
        spellings[name.booth].push_back(name.month);
    std::map<std::string, std::vector<std::string>> booths;
    for (const auto& entry : spellings) {
        const std::string& spelling = entry.first;
        const std::vector<std::string>& months = entry.second;
        auto booth = std::find_if(booths.begin(), booths.end(), [&](const auto& listed) {
            return !spelling.empty() && !listed.first.empty() && SameBoothFiles(listed.first, spelling);
        });
        if (booth == booths.end())
            booth = booths.try_emplace(spelling).first;
        booth->second.insert(booth->second.end(), months.begin(), months.end());
    }
    for (auto& [booth, months] : booths)
        months = SortedOnce(std::move(months));
    return booths;
}

} // namespace cassivo
