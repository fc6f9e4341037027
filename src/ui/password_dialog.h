// CPasswordDialog: the prompt for the settings password (template 134), shown by the Settings...
// button while a password is set. The entry is typed as hidden characters.
#pragma once

#include "ui/dialog.h"

#include <string>

namespace cassivo {

class CPasswordDialog : public Dialog {
public:
    explicit CPasswordDialog(HWND parent = nullptr);

    // The entered password: empty at construction, taken from the field on OK.
    std::wstring password;

protected:
    void DoDataExchange(DataExchange& exchange) override;
};

} // namespace cassivo
