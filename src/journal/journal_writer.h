// Writes journal rows to their month's file, each on the device before Write returns. A row that
// cannot be written (the disk full, the folder gone, the file locked by a program that has it
// open) is held in memory with every row after it, and written, oldest first, by the next Write
// or Retry that finds the file writable again; the first failure and the recovery are told once.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace cassivo {

class JournalWriter {
public:
    using Notice = std::function<void(const std::wstring&)>;

    // The folder is created when a row is written and it is missing; the folder that holds it is
    // never created. An empty folder is one that cannot be found: rows are held.
    JournalWriter(std::filesystem::path folder, Notice notice);

    // Holds the row (one CSV record) for the month's file and writes every held row; true when
    // nothing is held any more.
    bool Write(const std::string& month, std::string row);
    // Writes the held rows; true when nothing is held any more.
    bool Retry();
    std::size_t HeldRows() const { return held.size(); }
    const std::filesystem::path& Folder() const { return folder; }

private:
    struct HeldRow {
        std::string month;
        std::string row;
    };
    bool Append(const std::string& month, const std::string& rows);
    bool PrepareFile(const std::filesystem::path& file);

    std::filesystem::path folder;
    Notice notice;
    std::deque<HeldRow> held;
    std::set<std::string> preparedMonths; // files known to end with a whole row in this run
    bool failing = false;
};

} // namespace cassivo
