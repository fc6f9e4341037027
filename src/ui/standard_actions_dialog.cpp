#include "ui/standard_actions_dialog.h"

#include "settings/photo_booth_apps.h"
#include "ui/resource.h"

#include <vector>

namespace cassivo {

namespace {

const int kPriceFields[][2] = {{IDC_PRICE_LABEL_1, IDC_PRICE_1}, {IDC_PRICE_LABEL_2, IDC_PRICE_2}};

// The price fields the example of a way asks for; none when the help has no such example.
std::vector<PriceField> PriceFieldsFor(ConnectionMode mode, bool selectionFirst) {
    const ActionList* example = WorkedExampleOf(mode, selectionFirst);
    return example ? PriceFieldsOf(*example) : std::vector<PriceField>{};
}

} // namespace

CStandardActionsDialog::CStandardActionsDialog(HWND parent, ConnectionMode mode, bool selectionFirst,
                                               int decimalPlaces)
    : Dialog(IDD_STANDARD_ACTIONS, parent), selectionFirst(selectionFirst), mode(mode),
      decimalPlaces(decimalPlaces) {}

bool CStandardActionsDialog::OnInitDialog() {
    const std::wstring modeName = PhotoBoothAppOf(mode).modeName;
    SetWindowTextW(Handle(), (L"Standard actions - " + modeName).c_str());
    SetWindowTextW(Item(IDC_STANDARD_INTRO),
                   (L"Fills the action list of " + modeName +
                    L" with the help's\nworked example for the way the booth works, at your prices.")
                       .c_str());
    const std::wstring places = std::to_wstring(decimalPlaces);
    SetWindowTextW(Item(IDC_PRICE_NOTE),
                   (L"As the customer sees it,\nsuch as 5.00 (the reader\ncounts " + places +
                    (decimalPlaces == 1 ? L" decimal place)." : L" decimal places)."))
                       .c_str());
    Dialog::OnInitDialog();
    ShowPriceFields();
    return true;
}

void CStandardActionsDialog::DoDataExchange(DataExchange& exchange) {
    exchange.Check(IDC_SELECTION_FIRST, selectionFirst);
    if (!exchange.Saving())
        SendMessageW(Item(IDC_AUTHORIZATION_FIRST), BM_SETCHECK, selectionFirst ? BST_UNCHECKED : BST_CHECKED,
                     0);
    const std::vector<PriceField> fields = PriceFieldsFor(mode, selectionFirst);
    for (std::size_t i = 0; i < fields.size() && i < prices.size(); ++i)
        exchange.Text(kPriceFields[i][1], prices[i]);
    if (!exchange.Saving() || exchange.Failed())
        return;
    const ActionList* example = WorkedExampleOf(mode, selectionFirst);
    if (!example || fields.empty() || fields.size() > prices.size()) {
        exchange.Refuse(IDC_SELECTION_FIRST, L"The help has no worked example of " +
                                                 std::wstring(PhotoBoothAppOf(mode).modeName) +
                                                 L" for this way of working: add its actions one by one.");
        return;
    }
    std::vector<int> amounts;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        TypedPrice price = ParsePrice(prices[i], decimalPlaces);
        if (!price.amount) {
            exchange.Refuse(kPriceFields[i][1], price.problem);
            return;
        }
        amounts.push_back(*price.amount);
    }
    actions = PricedActions(*example, amounts);
}

bool CStandardActionsDialog::OnCommand(int id, int notifyCode) {
    if ((id == IDC_SELECTION_FIRST || id == IDC_AUTHORIZATION_FIRST) && notifyCode == BN_CLICKED) {
        selectionFirst = id == IDC_SELECTION_FIRST;
        ShowPriceFields();
        return true;
    }
    return Dialog::OnCommand(id, notifyCode);
}

void CStandardActionsDialog::ShowPriceFields() {
    const std::vector<PriceField> fields = PriceFieldsFor(mode, selectionFirst);
    for (std::size_t i = 0; i < std::size(kPriceFields); ++i) {
        const bool shown = i < fields.size();
        for (int id : kPriceFields[i])
            ShowWindow(Item(id), shown ? SW_SHOW : SW_HIDE);
        if (shown)
            SetWindowTextW(Item(kPriceFields[i][0]), fields[i].label.c_str());
    }
}

} // namespace cassivo
