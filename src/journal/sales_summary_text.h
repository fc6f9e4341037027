// The texts of the summary of every booth, one row per booth: its name, marked when it is this
// booth or when some of its files could not be read, the approved payments of today, yesterday,
// this month and last month as "count · sum", and the time of its last sale, so that a booth that
// has gone quiet stands out.
#pragma once

#include "journal/sales_summary.h"

#include <string>
#include <vector>

namespace cassivo {

// A period's approved payments: "3 · 15.00", the sum in the booth's decimal places; "0" for none.
std::string ApprovedText(const SalesFigures& figures, int decimalPlaces);
// The time of the newest sale as its row has it; "none" when the booth has none.
std::string LastSaleText(const SalesSummary& sales);
// The cells of a booth's row (UTF-8): name, today, yesterday, this month, last month, last sale.
std::vector<std::string> BoothSalesCells(const BoothSales& line);

} // namespace cassivo
