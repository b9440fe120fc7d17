// The identifiers of the Windows program's dialogs and their controls,
// shared by its resource script and its code.
#pragma once

#define IDD_USERS 100
#define IDD_USER 101
#define IDD_PORT 102

#define IDC_WHERE 1001
#define IDC_LIST 1002
#define IDC_PROBLEM 1003
#define IDC_ADD 1004
#define IDC_EDIT 1005
#define IDC_REMOVE 1006

#define IDC_PORT 1020

#define IDC_NAME 1010
#define IDC_ENGINE 1011
#define IDC_AUTH 1012
#define IDC_AUTHPASS 1013
#define IDC_PRIV 1014
#define IDC_PRIVPASS 1015
