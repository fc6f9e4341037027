#include "settings/standard_actions.h"

#include "platform/text.h"
#include "settings/photo_booth_apps.h"
#include "settings/worked_examples.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace cassivo {

std::string WorkedExampleId(ConnectionMode mode, bool selectionFirst) {
    return WideToUtf8(PhotoBoothAppOf(mode).registryPrefix) +
           (selectionFirst ? "-selection-first" : "-authorization-first");
}

const ActionList* WorkedExampleOf(ConnectionMode mode, bool selectionFirst) {
    const std::string id = WorkedExampleId(mode, selectionFirst);
    for (const WorkedExample& example : HelpWorkedExamples().examples) {
        if (example.id == id)
            return &example.actions;
    }
    return nullptr;
}

std::vector<PriceField> PriceFieldsOf(const ActionList& example) {
    std::vector<PriceField> fields;
    std::vector<std::wstring> names;
    for (const CPhotoBoothAction& action : example) {
        if (action.amount <= 0)
            continue;
        auto field = std::find_if(fields.begin(), fields.end(),
                                  [&](const PriceField& known) { return known.product == action.product; });
        if (field == fields.end()) {
            fields.push_back({action.product, {}});
            names.push_back(action.name);
        } else {
            names[field - fields.begin()] += L" and " + action.name;
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i].label = fields.size() == 1 ? L"Price of a session:" : L"Price of " + names[i] + L":";
    return fields;
}

ActionList PricedActions(ActionList example, const std::vector<int>& amounts) {
    const std::vector<PriceField> fields = PriceFieldsOf(example);
    for (CPhotoBoothAction& action : example) {
        if (action.amount <= 0)
            continue;
        for (std::size_t i = 0; i < fields.size() && i < amounts.size(); ++i) {
            if (fields[i].product == action.product)
                action.amount = amounts[i];
        }
    }
    return example;
}

TypedPrice ParsePrice(const std::wstring& typed, int decimalPlaces) {
    const std::wstring text = Trimmed(typed);
    const std::wstring example = L"such as 5.00 or 5,00";
    if (text.empty())
        return {std::nullopt, L"Enter the price as the customer sees it, " + example + L"."};
    std::wstring units, fraction;
    bool separator = false;
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'9')
            (separator ? fraction : units) += c;
        else if ((c == L'.' || c == L',') && !separator)
            separator = true;
        else
            return {std::nullopt, L"'" + text + L"' is not a price: enter it as the customer sees it, " +
                                      example + L", without a currency or thousands separators."};
    }
    if (units.empty() && fraction.empty())
        return {std::nullopt,
                L"'" + text + L"' is not a price: enter it as the customer sees it, " + example + L"."};
    const int places = std::clamp(decimalPlaces, 0, 9);
    // Places beyond the reader's are allowed only as zeros: 5.00 is 5 to a reader without places.
    if (fraction.size() > static_cast<std::size_t>(places)) {
        if (fraction.find_first_not_of(L'0', places) != std::wstring::npos)
            return {std::nullopt, L"'" + text + L"' has more decimal places than the reader counts in (" +
                                      std::to_wstring(places) + L")."};
        fraction.resize(places);
    }
    fraction.resize(places, L'0');
    std::int64_t amount = 0;
    for (wchar_t c : units + fraction) {
        amount = amount * 10 + (c - L'0');
        if (amount > INT_MAX)
            return {std::nullopt, L"'" + text + L"' is more than the reader can be asked for."};
    }
    if (amount == 0)
        return {std::nullopt, L"A price must be more than 0."};
    return {static_cast<int>(amount), {}};
}

} // namespace cassivo
