// bench-journal-rows: the payment journal's cost. First the cost of one row on the payment's path
// (the row formatted, appended and flushed to the device, as the tick does before it tells the
// photo booth), over ROWS rows into a folder on the disk; then three years of journal files at 500
// payments a day are written, and the time the sales summary takes to read its figures from them
// (two months' files) and the time the start takes to find the last payment number (every file)
// are measured (median of five).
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
        PaymentEvent event{cycle[i % 4], 250, 7, 2};
        Clock::time_point start = Clock::now();
        journal.Record(event, place);
        costs.push_back(MsSince(start));
    }
    std::printf("row_ms_p50=%.3f\nrow_ms_p95=%.3f\nrow_ms_max=%.3f\nrows=%d\nrow_failures=%d\n",
                Percentile(costs, 0.5), Percentile(costs, 0.95), Percentile(costs, 1.0), rows,
                failed ? 1 : 0);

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
        last = LastJournalPaymentNumber(year).value_or(-1);
        recoverMs.push_back(MsSince(start));
    }
    std::printf(
        "files_mb=%.1f\nsummary_ms=%.1f\nsummary_month_approved=%d\nrecover_ms=%.1f\nlast_payment=%lld\n",
        static_cast<double>(bytes) / (1024 * 1024), Percentile(summaryMs, 0.5), summary.thisMonth.approved,
        Percentile(recoverMs, 0.5), last);
    std::filesystem::remove_all(base);
    return 0;
}
