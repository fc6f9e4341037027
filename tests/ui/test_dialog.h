// Ids of the dialog layer's test dialog (test_dialog.rc).
#pragma once

#define IDD_TEST_FIELDS 900
#define IDC_TEST_NAME 901
#define IDC_TEST_PORT 902
#define IDC_TEST_AMOUNT 903
#define IDC_TEST_ENABLED 904
#define IDC_TEST_MODE 905
