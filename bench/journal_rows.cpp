// bench-journal-rows: the payment journal's cost. First the cost of one row on the payment's path
// (the row handed to the journal's thread, formatted, appended and flushed to the device, until
// the tick knows it is on disk, as before it tells the photo booth), over ROWS rows into a folder
// on the disk; then the longest the window's thread waits for the journal while every durable
// append takes 2 s (a redirected Documents folder on a slow server): payments' events recorded,
// the approval waited for before the photo booth hears, a retry every tick; then three years of
// journal files at 500 payments a day are written, and the time the sales summary takes to read
// its figures from them (two months' files) and the time the journal's thread takes to find the
// last payment number (every file) are measured (median of five); last, the summary of every booth
// of a folder that eight such booths share (their two newest months each), as the sales summary's
// thread reads it.
// Prints NAME=VALUE lines.
//
//   bench-journal-rows [FOLDER] [ROWS]    (a folder under the temporary folder, and 2,000 rows,
//                                          unless told)
#include "journal/journal_file.h"
#include "journal/journal_row.h"
#include "journal/payment_journal.h"
#include "journal/sales_summary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace cassivo;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

constexpr std::chrono::seconds kSlowAppend{2};

bool SlowAppend(const std::filesystem::path& file, std::string_view start, std::string_view bytes) {
    std::this_thread::sleep_for(kSlowAppend);
    return AppendDurably(file, start, bytes);
}

std::size_t CountRows(const std::filesystem::path& folder) {
    std::size_t rows = 0;
    for (const std::string& month : JournalMonths(folder))
        ScanJournalMonth(folder, month, [&](const JournalRow&) { ++rows; });
    return rows;
}

// What the window's thread does for a payment with a disk that takes 2 s for every append: the
// longest of its calls into the journal while the program runs, in ms; the time the end of the
// program waits for the journal, and the rows on disk once it has ended.
void SlowDiskPayments(const std::filesystem::path& folder) {
    double longest = 0, finishing = 0;
    auto timed = [&](const auto& call) {
        Clock::time_point start = Clock::now();
        call();
        longest = std::max(longest, MsSince(start));
    };
    {
        PaymentJournal journal(
            folder, [](const std::wstring&) {}, LocalWallTimeNow, SlowAppend);
        PaymentContext place{L"Fotivo", L"Ready", L"COM3"};
        for (PaymentEventKind kind : {PaymentEventKind::Requested, PaymentEventKind::Approved,
                                      PaymentEventKind::BoothTold, PaymentEventKind::Completed}) {
            timed([&] { journal.Record({kind, 250, 7, 2, 1}, place); });
            if (kind == PaymentEventKind::Approved)
                timed([&] { journal.AwaitOnDisk(); });
            timed([&] { journal.Retry(); });
        }
        Clock::time_point start = Clock::now();
        journal.Finish();
        finishing = MsSince(start);
    }
    std::printf("slow_disk_append_ms=%lld\nslow_disk_window_wait_ms_max=%.1f\nslow_disk_finish_ms=%.0f\n"
                "slow_disk_rows_on_disk=%zu\n",
                static_cast<long long>(std::chrono::milliseconds(kSlowAppend).count()), longest, finishing,
                CountRows(folder));
}

constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The rows of 500 payments a day through 2024 to 2026: three in four approved and completed, the
// rest declined or walked away.
void WriteYears(const std::filesystem::path& folder) {
    long long payment = 0;
    for (int month = 1; month <= 36; ++month) {
        int year = 2024 + (month - 1) / 12;
        char key[16];
        std::snprintf(key, sizeof key, "%04d-%02d", year, (month - 1) % 12 + 1);
        std::ofstream file(JournalFilePath(folder, key), std::ios::binary);
        file << JournalFileStart();
        for (int day = 1; day <= kDaysInMonth[(month - 1) % 12]; ++day)
            for (int n = 0; n < 500; ++n) {
                JournalRow row;
                char time[48];
                std::snprintf(time, sizeof time, "%s-%02d %02d:%02d:%02d +01:00", key, day, 9 + n / 50,
                              n % 50, n % 60);
                row.time = time;
                row.payment = ++payment;
                row.amount = 250;
                row.amountText = "2.50";
                row.product = 7;
                row.mode = "Fotivo";
                row.boothStatus = "Ready";
                row.port = "COM3";
                std::vector<PaymentEventKind> events = {PaymentEventKind::Requested};
                if (n % 4 != 3)
                    events.insert(events.end(), {PaymentEventKind::Approved, PaymentEventKind::BoothTold,
                                                 PaymentEventKind::Completed});
                else
                    events.push_back(n % 8 == 3 ? PaymentEventKind::Declined
                                                : PaymentEventKind::CustomerLeft);
                for (PaymentEventKind event : events) {
                    row.event = event;
                    file << FormatJournalRow(row);
                }
            }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1])
                                          : std::filesystem::temp_directory_path() / "cassivo-bench-journal";
    int rows = argc > 2 ? std::atoi(argv[2]) : 2000;
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);

    std::filesystem::path live = base / "live";
    bool failed = false;
    PaymentJournal journal(live, [&](const std::wstring&) { failed = true; });
    std::vector<double> costs;
    PaymentContext place{L"Fotivo", L"Ready", L"COM3"};
    const PaymentEventKind cycle[] = {PaymentEventKind::Requested, PaymentEventKind::Approved,
                                      PaymentEventKind::BoothTold, PaymentEventKind::Completed};
    for (int i = 0; i < rows; ++i) {
        PaymentEvent event{cycle[i % 4], 250, 7, 2, static_cast<std::uint64_t>(i / 4 + 1)};
        Clock::time_point start = Clock::now();
        journal.Record(event, place);
        journal.AwaitOnDisk(std::chrono::seconds(30));
        costs.push_back(MsSince(start));
    }
    std::printf("row_ms_p50=%.3f\nrow_ms_p95=%.3f\nrow_ms_max=%.3f\nrows=%d\nrow_failures=%d\n",
                Percentile(costs, 0.5), Percentile(costs, 0.95), Percentile(costs, 1.0), rows,
                failed ? 1 : 0);

    SlowDiskPayments(base / "slow");

    std::filesystem::path year = base / "year";
    std::filesystem::create_directories(year);
    WriteYears(year);
    std::uintmax_t bytes = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(year))
        bytes += entry.file_size();
    std::vector<double> summaryMs, recoverMs;
    SalesSummary summary;
    long long last = 0;
    for (int i = 0; i < 5; ++i) {
        Clock::time_point start = Clock::now();
        summary = ReadSalesSummary(year, {2026, 12, 31});
        summaryMs.push_back(MsSince(start));
        start = Clock::now();
        std::optional<JournalRecord> record = ReadJournalRecord(year);
        last = record ? record->lastNumber : -1;
        recoverMs.push_back(MsSince(start));
    }
    std::printf(
        "files_mb=%.1f\nsummary_ms=%.1f\nsummary_month_approved=%d\nrecover_ms=%.1f\nlast_payment=%lld\n",
        static_cast<double>(bytes) / (1024 * 1024), Percentile(summaryMs, 0.5), summary.thisMonth.approved,
        Percentile(recoverMs, 0.5), last);

    std::filesystem::path shared = base / "booths";
    std::filesystem::create_directories(shared);
    constexpr int kBooths = 8;
    for (int booth = 1; booth <= kBooths; ++booth)
        for (const char* month : {"2026-11", "2026-12"})
            std::filesystem::copy_file(
                JournalFilePath(year, month),
                JournalFilePath(JournalFiles(shared, "Booth" + std::to_string(booth)), month));
    std::vector<double> allBoothsMs;
    std::size_t lines = 0;
    for (int i = 0; i < 5; ++i) {
        Clock::time_point start = Clock::now();
        lines = ReadAllBoothsSales(JournalFiles(shared, "Booth1"), {2026, 12, 31}).size();
        allBoothsMs.push_back(MsSince(start));
    }
    std::printf("all_booths=%zu\nall_booths_summary_ms=%.1f\n", lines, Percentile(allBoothsMs, 0.5));
    std::filesystem::remove_all(base);
    return 0;
}
