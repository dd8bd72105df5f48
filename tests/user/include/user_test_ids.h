// Ids of the test program's dialogs and controls.
#pragma once

// Dialog ids start at 100, control ids at 1001, and the icon id is 200.
#define IDD_SETTINGS 100
#define IDD_CLASSIC 101
#define IDD_BROKEN_CLASS 102

#define IDC_NAME 1001
#define IDC_COPIES 1002
#define IDC_COPIES_SPIN 1003
#define IDC_COLLATE 1004
#define IDC_PAPER 1005
#define IDC_TRAY 1006
#define IDC_PORTRAIT 1007
#define IDC_LANDSCAPE 1008
#define IDC_QUALITY 1009
#define IDC_TONER 1010
#define IDC_APPLY 1011
#define IDC_LABEL 1012
#define IDC_GROUP 1013
#define IDC_PROGRESS 1014
#define IDC_SCROLL 1015
#define IDC_DUPLEX 1016

// The icon, dialog and static that the icons tests load and look up.
#define IDI_HALF 200
#define IDD_ICON 103
#define IDC_ICON_STATIC 1017
