// Resource and control ids of the program's resources (cassivo.rc).
#pragma once

// Dialog templates, strings, menus and the icon.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_CASSIVO_DIALOG 102
#define IDR_MAINFRAME 128
#define IDD_SETTINGS_DIALOG 129
// The context menus of the event log ("ListBox") and of the settings' action list ("Settings").
#define IDR_CONTEXT_MENUS 130
#define IDD_EDIT_ACTION_DIALOG 131
#define IDD_PASSWORD_DIALOG 134
#define IDD_SALES_SUMMARY 135
#define IDD_STANDARD_ACTIONS 136
#define IDS_SALES_SUMMARY 136

// The system-menu commands of the About and Sales summary items.
#define IDM_ABOUTBOX 0x0010
#define IDM_SALES_SUMMARY 0x0020

// Controls of the main window.
#define IDC_CONNECT_BUTTON 1000
#define IDC_MDB_STATUS 1001
#define IDC_DEVICE_INFO 1002
#define IDC_BOOTH_STATUS 1003
#define IDC_SETTINGS_BUTTON 1004
#define IDC_LOG_LIST 1026
#define IDC_HELP_BUTTON 1033

// Controls of the about box.
#define IDC_ABOUT_NOTICE 1034
#define IDC_ABOUT_VERSION 1035

// Controls of the sales summary: the button, and the figures of four periods (today, yesterday,
// this month, last month) in five columns (approved, sum, declined, cancelled, walked away).
#define IDC_OPEN_JOURNAL_FOLDER 1036
#define IDC_SALES_SUMMARY_FIRST_CELL 1040
#define SalesSummaryCell(row, column) (IDC_SALES_SUMMARY_FIRST_CELL + 5 * (row) + (column))

// Controls of the settings dialog; IDC_PASSWORD is also the field of the password prompt.
#define IDC_AUTO_CONNECT 1005
#define IDC_MIN_COM_PORT 1006
#define IDC_MAX_COM_PORT 1007
#define IDC_ALWAYS_IDLE 1008
#define IDC_ACTION_LIST 1011
#define IDC_ADD_ACTION 1012
#define IDC_DISABLE_WHEN_NOT_IN_BOOTH_MODE 1022
#define IDC_MODE 1027
#define IDC_SAVE_ACTIONS 1028
#define IDC_LOAD_ACTIONS 1029
#define IDC_PASSWORD 1030
#define IDC_STARTUP_MINIMIZED 1032
#define IDC_BOOTH_NAME 1070
#define IDC_NOTIFICATION_ADDRESS 1071
#define IDC_ALERT_MINUTES 1072
#define IDC_SEND_TEST_ALERT 1073
#define IDC_TEST_ALERT_RESULT 1074
#define IDC_ALERT_SERVICE 1075
#define IDC_HEARTBEAT_ADDRESS 1076
#define IDC_HEARTBEAT_MINUTES 1077
#define IDC_QUIET_HOURS 1078
#define IDC_DAILY_REPORT_AT 1079
#define IDC_JOURNAL_FOLDER 1080
#define IDC_BROWSE_JOURNAL_FOLDER 1081
#define IDC_FIND_ADAPTER 1082
#define IDC_FIND_ADAPTER_RESULT 1083
#define IDC_STANDARD_ACTIONS 1084
// The standard actions dialog.
#define IDC_STANDARD_INTRO 1110
#define IDC_SELECTION_FIRST 1111
#define IDC_AUTHORIZATION_FIRST 1112
#define IDC_PRICE_LABEL_1 1113
#define IDC_PRICE_1 1114
#define IDC_PRICE_LABEL_2 1115
#define IDC_PRICE_2 1116
#define IDC_PRICE_NOTE 1117

// Controls of the edit-action dialog.
#define IDC_ENABLE_READER 1009
#define IDC_ACTION_NAME 1013
#define IDC_ACTION_PATTERN 1014
#define IDC_USE_REGEX 1015
#define IDC_READER_STATE 1016
#define IDC_TRIGGER_WHEN_FAILS 1017
#define IDC_AMOUNT 1019
#define IDC_PRODUCT 1020
#define IDC_COMMAND 1021
#define IDC_CANCEL_TRANSACTION 1023
#define IDC_AMOUNT_LABEL 1024
#define IDC_PRODUCT_LABEL 1025

// Commands of the action list's context menu.
#define ID_EDIT_ACTION 32771
#define ID_DELETE_ACTION 32772
#define ID_ADD_ACTION 32773

// Commands of the event log's context menu.
#define ID_LISTBOX_CLEAR 32774
#define ID_LISTBOX_SAVE 32775

// Controls of the sales summary's choice of this booth or every booth in the journal folder: the
// choice, the state of the reading, this booth's last sale, the list of every booth and the note
// below it; the labels of this booth's grid (five column titles, four periods, "Last sale") are
// IDC_SUMMARY_FIRST_LABEL and the nine after it.
#define IDC_SUMMARY_THIS_BOOTH 1090
#define IDC_SUMMARY_ALL_BOOTHS 1091
#define IDC_SUMMARY_STATUS 1092
#define IDC_SUMMARY_LAST_SALE 1093
#define IDC_SUMMARY_BOOTHS 1094
#define IDC_SUMMARY_NOTE 1095
#define IDC_SUMMARY_FIRST_LABEL 1100
#define IDC_SUMMARY_LABEL_COUNT 10
