#include "ui/password_dialog.h"

#include "ui/resource.h"

namespace cassivo {

CPasswordDialog::CPasswordDialog(HWND parent) : Dialog(IDD_PASSWORD_DIALOG, parent) {}

void CPasswordDialog::DoDataExchange(DataExchange& exchange) {
    exchange.Text(IDC_PASSWORD, password);
}

} // namespace cassivo
