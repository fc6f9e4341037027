// CStandardActionsDialog: Standard actions... of the settings dialog (template 136). For the mode
// chosen there, the operator chooses the way the booth works and types the price of a session (or
// one price per product of the mode's example); OK gives the help's worked example at those prices.
#pragma once

#include "actions/photo_booth_action.h"
#include "settings/connection_mode.h"
#include "settings/standard_actions.h"
#include "ui/dialog.h"

#include <array>
#include <string>

namespace cassivo {

class CStandardActionsDialog : public Dialog {
public:
    CStandardActionsDialog(HWND parent, ConnectionMode mode, bool selectionFirst, int decimalPlaces);

    // The way the booth works: in as the settings dialog has it, out as chosen.
    bool selectionFirst;
    // The prices as typed, one per price field.
    std::array<std::wstring, 2> prices;
    // On OK: the example of the mode and way chosen, at the prices typed.
    ActionList actions;

protected:
    void DoDataExchange(DataExchange& exchange) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;

private:
    // The price fields and their labels for the way chosen.
    void ShowPriceFields();

    ConnectionMode mode;
    int decimalPlaces;
};

} // namespace cassivo
