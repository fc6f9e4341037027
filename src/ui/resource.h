// Resource and control ids of the program's resources (cassivo.rc).
#pragma once

// Dialog templates, strings, menus and the icon.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_CASSIVO_DIALOG 102
#define IDR_MAINFRAME 128
#define IDR_LISTBOX_MENU 130

// The system-menu command of the About item.
#define IDM_ABOUTBOX 0x0010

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

// Commands of the event log's context menu.
#define ID_LISTBOX_CLEAR 32774
#define ID_LISTBOX_SAVE 32775
