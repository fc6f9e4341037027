// The texts of a booth's row in the summary of every booth.
#include "journal/sales_summary_text.h"

#include <gtest/gtest.h>

namespace cassivo {
namespace {

TEST(SalesSummaryText, ApprovedPaymentsAsCountAndSumInTheBoothsPlaces) {
    struct Case {
        SalesFigures figures;
        int decimalPlaces;
        std::string text;
    } cases[] = {{{3, 1500, 2, 1, 1}, 2, "3 \xC2\xB7 15.00"},
                 {{1, 5, 0, 0, 0}, 2, "1 \xC2\xB7 0.05"},
                 {{12, 3600, 0, 0, 0}, 0, "12 \xC2\xB7 3600"},
                 {{0, 0, 4, 2, 1}, 2, "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(ApprovedText(c.figures, c.decimalPlaces), c.text);
}

TEST(SalesSummaryText, BoothRowMarksThisBoothAndUnreadFilesInWords) {
    BoothSales quiet;
    quiet.booth = "Booth B";
    quiet.unreadable = true;
    quiet.sales.lastMonth = {2, 700, 0, 0, 0};
    quiet.sales.decimalPlaces = 2;
    quiet.sales.lastSale = "2026-11-03 09:15:00 +01:00";
    EXPECT_EQ(BoothSalesCells(quiet),
              (std::vector<std::string>{"Booth B (incomplete)", "0", "0", "0", "2 \xC2\xB7 7.00",
                                        "2026-11-03 09:15:00 +01:00"}));

    BoothSales own;
    own.booth = "Eingang";
    own.thisBooth = true;
    own.sales.today = {1, 250, 0, 0, 0};
    own.sales.thisMonth = {4, 1000, 1, 0, 0};
    own.sales.decimalPlaces = 2;
    own.sales.lastSale = "2026-12-01 14:03:12 +01:00";
    EXPECT_EQ(BoothSalesCells(own),
              (std::vector<std::string>{"Eingang (this booth)", "1 \xC2\xB7 2.50", "0", "4 \xC2\xB7 10.00",
                                        "0", "2026-12-01 14:03:12 +01:00"}));

    // The journal of a booth without a name, never a sale on record.
    BoothSales unnamed;
    unnamed.thisBooth = true;
    unnamed.unreadable = true;
    EXPECT_EQ(BoothSalesCells(unnamed),
              (std::vector<std::string>{"(this booth) (incomplete)", "0", "0", "0", "0", "none"}));
}

} // namespace
} // namespace cassivo
