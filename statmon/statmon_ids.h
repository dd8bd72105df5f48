// Resource and control ids of the status monitor, shared by its code and resource script.
#pragma once

#define IDD_ABOUT 502
#define IDD_DELETE_JOB 503

// Status dialog "GENERAL".
#define IDC_STATUS_TEXT 10
#define IDC_INPUT_TRAY 12
#define IDC_CURRENT_PAGE 13
#define IDC_PAPER_TYPE 14
#define IDC_PAPER_MEDIA 15
#define IDC_JOB_NAME 16
#define IDC_MANUAL_TRAY 17
#define IDC_MAIN_TRAY 18
#define IDC_OPTIONAL_TRAY 19
#define IDC_PRINT_COUNTER 20
#define IDC_STEP_PICTURE 21
#define IDC_INSTRUCTIONS 22
#define IDC_STATUS_ICON 24
#define IDC_CONTINUE 201
#define IDC_PREV 206
#define IDC_NEXT 207
#define IDC_DELETE 208
#define IDC_PLAY_STOP 209
#define IDC_TEST_PAGE 210
#define IDC_ABOUT 511
#define IDC_CAPABILITY 1005
#define IDC_CARTRIDGE_STATE 1006
#define IDC_MINIMIZE 1008
#define IDC_CLOSE 1016
// About and delete-job dialogs.
#define IDC_ABOUT_OK 510
#define IDC_ANSWER_YES 211
#define IDC_ANSWER_NO 212

// Backgrounds and the small badge of the status dialog.
#define IDB_GENERAL_BACK 129
#define IDB_ABOUT_BACK 167
#define IDB_DELETE_BACK 168
#define IDB_BADGE 169
#define IDB_INFO_BANNER 501
// Button pictures: normal, hover, pressed.
#define IDB_TEST_N 130
#define IDB_TEST_H 131
#define IDB_TEST_P 132
#define IDB_DELETE_N 133
#define IDB_DELETE_H 134
#define IDB_DELETE_P 135
#define IDB_ABOUT_N 136
#define IDB_ABOUT_H 137
#define IDB_ABOUT_P 138
#define IDB_GO_N 139
#define IDB_GO_H 140
#define IDB_GO_P 141
#define IDB_CLOSE_N 142
#define IDB_CLOSE_H 143
#define IDB_MINI_H 144
#define IDB_MINI_N 145
#define IDB_STOP_H 146
#define IDB_STOP_P 147
#define IDB_STOP_N 148
#define IDB_YES_H 149
#define IDB_YES_P 150
#define IDB_YES_N 151
#define IDB_NEXT_H 152
#define IDB_NEXT_P 153
#define IDB_NEXT_N 154
#define IDB_PREV_H 155
#define IDB_PREV_P 156
#define IDB_PREV_N 157
#define IDB_NO_H 158
#define IDB_NO_P 159
#define IDB_NO_N 160
#define IDB_OK_H 170
#define IDB_OK_P 171
#define IDB_OK_N 172
#define IDB_GO_DISABLED 173

#define IDB_NO_PICTURE 363
#define IDI_READY 462
