// The standard actions: a mode's action list filled from the help's worked example for the way the
// booth works, at the prices the operator types. The prices are typed as the customer sees them
// ("5.00", "5,00") and turned into the reader's smallest unit with its decimal places.
#pragma once

#include "actions/photo_booth_action.h"
#include "settings/connection_mode.h"

#include <optional>
#include <string>
#include <vector>

namespace cassivo {

// The places of a price when the reader has not told its own (it is not connected).
constexpr int kDefaultDecimalPlaces = 2;

// The id of the worked example of a mode and way of working: "<registry prefix>-selection-first"
// or "-authorization-first".
std::string WorkedExampleId(ConnectionMode mode, bool selectionFirst);

// The worked example of a mode and way of working; nullptr when the help has none.
const ActionList* WorkedExampleOf(ConnectionMode mode, bool selectionFirst);

// One price the operator is asked for: the product it is the price of and the label of its field,
// "Price of a session:" when the example has one product, else "Price of Prints:" with the names
// of the actions that request it.
struct PriceField {
    int product = 1;
    std::wstring label;
};
// The prices of an example, one per product its actions request, in the order first requested.
std::vector<PriceField> PriceFieldsOf(const ActionList& example);

// The example with each action that requests an amount requesting the price of its product; the
// amounts are given in the order of PriceFieldsOf.
ActionList PricedActions(ActionList example, const std::vector<int>& amounts);

// A price as typed, in the reader's smallest unit, or why it cannot be one, in words.
struct TypedPrice {
    std::optional<int> amount;
    std::wstring problem;
};
TypedPrice ParsePrice(const std::wstring& text, int decimalPlaces);

} // namespace cassivo
