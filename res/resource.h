// Resource ids of the program.
#pragma once

#include "platform/afx/AfxTypes.h"

// System-menu command of the About item. The tests expect 0x001F and 0x10010 to open the About box
// as well, but not 0x0020.
inline constexpr UINT IDM_ABOUTBOX = 0x0010;
inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDS_ABOUTBOX = 101;
inline constexpr UINT IDD_MANAGER_DIALOG = 102;
inline constexpr UINT IDD_PROGRESS = 103;
inline constexpr UINT IDS_PROGRESS_TITLE = 104;
inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDB_ABOUT = 130;

inline constexpr UINT IDC_BATTERY = 1000;
inline constexpr UINT IDC_WRITE = 1002;
inline constexpr UINT IDC_EXIT = 1003;
// Shares 1003 with IDC_EXIT. The two sit in different templates, so each id is still unique within
// its own window.
inline constexpr UINT IDC_PROGRESS = 1003;  // in the progress window
inline constexpr UINT IDC_PORT = 1004;
// Shares 1004 with IDC_PORT, for the same reason as IDC_PROGRESS.
inline constexpr UINT IDC_PERCENT = 1004;  // in the progress window
inline constexpr UINT IDC_VERSION = 1006;
inline constexpr UINT IDC_SAVE = 1007;
inline constexpr UINT IDC_TEST = 1008;
inline constexpr UINT IDC_ARCHIVE_DATE = 1011;
inline constexpr UINT IDC_ARCHIVE_TEXT = 1012;
inline constexpr UINT IDC_VOLTAGE = 1015;
inline constexpr UINT IDC_INFO = 1021;
inline constexpr UINT IDC_T1 = 1022;
inline constexpr UINT IDC_T2 = 1023;
inline constexpr UINT IDC_T3 = 1024;
inline constexpr UINT IDC_T4 = 1025;
inline constexpr UINT IDC_FLAG1 = 1026;
inline constexpr UINT IDC_FLAG2 = 1028;
inline constexpr UINT IDC_FLAG3 = 1029;
inline constexpr UINT IDC_FLAG4 = 1030;
