/*
 * Turns a booth's figures into display strings. BoothSalesCells builds the row, calling the two
 * other functions for its cells, and the order of its list is the column order.
 */
#include "journal/sales_summary_text.h"

#include "journal/journal_row.h"

namespace cassivo {

std::string ApprovedText(const SalesFigures& figures, int decimalPlaces) {
    if (figures.approved == 0)
        return "0";
    // The two escaped bytes are the middle dot in UTF-8; the space behind them also ends the hex
    // escape.
    return std::to_string(figures.approved) + " \xC2\xB7 " + FormatAmount(figures.approvedSum, decimalPlaces);
}

std::string LastSaleText(const SalesSummary& sales) {
    return sales.lastSale.empty() ? "none" : sales.lastSale;
}

std::vector<std::string> BoothSalesCells(const BoothSales& line) {
    // The files without a booth name are only ever this booth's: its row may have no name.
    std::string name = line.booth;
    // A blank goes in only after existing text: "Lobby" can become "Lobby (this booth)
    // (incomplete)", an empty name just "(this booth)".
    auto mark = [&name](const char* text) { name += name.empty() ? text : std::string(" ") + text; };
    if (line.thisBooth)
        mark("(this booth)");
    if (line.unreadable)
        mark("(incomplete)");
    const SalesSummary& sales = line.sales;
    return {name,
            ApprovedText(sales.today, sales.decimalPlaces),
            ApprovedText(sales.yesterday, sales.decimalPlaces),
            ApprovedText(sales.thisMonth, sales.decimalPlaces),
            ApprovedText(sales.lastMonth, sales.decimalPlaces),
            LastSaleText(sales)};
}

} // namespace cassivo
