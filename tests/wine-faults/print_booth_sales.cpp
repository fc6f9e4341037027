// print-booth-sales FOLDER BOOTH: the summary of every booth whose journal is in FOLDER, as the
// sales summary shows it to BOOTH, one line per booth: its name, "this" for BOOTH, and today's and
// this month's approved payments and sums, and the time of its last sale, separated by "|".
#include "journal/sales_summary.h"
#include "journal/wall_time.h"
#include "platform/text.h"

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    using namespace cassivo;
    if (argc != 3) {
        std::fputs("usage: print-booth-sales FOLDER BOOTH\n", stderr);
        return 2;
    }
    WallTime now = LocalWallTimeNow();
    for (const BoothSales& line :
         ReadAllBoothsSales(JournalFiles(argv[1], BoothFileName(argv[2])), {now.year, now.month, now.day})) {
        const SalesSummary& sales = line.sales;
        std::printf("%s|%s|%d|%lld|%d|%lld|%s%s\n", line.booth.c_str(), line.thisBooth ? "this" : "",
                    sales.today.approved, sales.today.approvedSum, sales.thisMonth.approved,
                    sales.thisMonth.approvedSum, sales.lastSale.c_str(),
                    line.unreadable ? "|unreadable" : "");
    }
    return 0;
}
