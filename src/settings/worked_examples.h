// The help's worked examples, read from the help's own page: each example's table of actions,
// named by the table's id ("Fotivo-selection-first"). The program's standard actions are these
// tables, so that what the help shows and what the program fills in are the same text.
//
// A table row is an action: name, reader state, pattern, and what to tick and fill in, phrases
// separated by semicolons, applied to an action as the Add Action dialog opens it: "Enable
// reader", "Disable reader", "Cancel transaction", "Trigger when transaction fails", "Use regular
// expression", "amount 500, product 1", "command Payment accepted".
#pragma once

#include "actions/photo_booth_action.h"

#include <string>
#include <string_view>
#include <vector>

namespace cassivo {

struct WorkedExample {
    std::string id;
    ActionList actions; // normalised
};

struct WorkedExamples {
    std::vector<WorkedExample> examples;
    // What could not be read, one text each ("Fotivo-selection-first, row 'Pay': ...").
    std::vector<std::wstring> problems;
};

// The tables with an id of an HTML page, in the page's order.
WorkedExamples ParseWorkedExamples(std::string_view page);

// The examples of the help page the program was built with, read once.
const WorkedExamples& HelpWorkedExamples();

} // namespace cassivo
