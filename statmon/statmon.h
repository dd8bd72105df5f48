// RV44XSM, the status monitor: its one state record and the routines its files share.
#pragma once

#include <win/windows.h>

#include "statmon_ids.h"

// Window messages of the hidden main window.
#define WM_SM_CLOSE (WM_USER + 2)
#define WM_SM_REPORT (WM_USER + 3)
#define WM_SM_FORCED_REPORT (WM_USER + 4)
#define SM_OWN_POST 103  // wParam of the program's own reports

#define POLL_TIMER 2001
#define STEP_TIMER 2002
#define POLL_PERIOD 3500
#define STEP_PERIOD 1000
#define QUERY_STALE_MS 12000
#define QUERY_MAGIC 2093

#define STEP_TIMER_STOPPED 1
#define STEP_TIMER_RUNNING 3

#define BUTTON_CONTINUE 201
#define BUTTON_DELETE_JOB 202
#define BUTTON_CLOSE 203
#define BUTTON_DISPLAY 205

#define LM_STATUS_CLOSED 65534

// The step pictures' size as drawn into their control.
#define STEP_PICTURE_WIDTH 212
#define STEP_PICTURE_HEIGHT 136

#define FIELD_TEXT_SIZE 64
#define INSTRUCTIONS_SIZE 256
#define PRINTER_NAME_SIZE 256

#define MONITOR_CLASS "HadrelRV4400StatusMonitor"
#define MONITOR_TITLE "Hadrel RV4400 Status Monitor"
#define MODEL_DRIVER_NAME "Hadrel RV4400"
#define SEMAPHORE_NAME "RV4400Semaphore"
#define LM_SWITCH "QM2093"

// Sections and keys of the status file.
#define SF_JOB "Job Information"
#define SF_LM_STATUS "LM Printer Status"
#define SF_BUTTON "Button Event"
#define SF_PRINTER "Printer Information"

struct STATUS_PAIR {
  DWORD Status;
  DWORD Detail;
};

// A report the program posted to itself and has not handled yet.
struct OWN_POST {
  UINT Msg;
  LPARAM Code;
};
#define OWN_POST_SLOTS 8

struct MONITOR_STATE {
  char WatchedPrinter[PRINTER_NAME_SIZE];
  char StatusFilePath[512];
  WORD IsNt;
  DWORD UserMode;
  STATUS_PAIR Current, Previous, Shown;
  DWORD IsAlert;
  DWORD Step;
  DWORD StepTimerState;
  DWORD StepTimerRequest;
  WORD NoResponseCount;
  DWORD LastReportTick;
  DWORD CableTextShown;
  DWORD Closing;
  DWORD PollBusy;
  DWORD HandlingReport;
  char PendingPrinter[PRINTER_NAME_SIZE];
  DWORD PendingPrinterValid;
  WORD PortType;
  DWORD PrinterJobCount;
  DWORD ModelJobCount;
  HANDLE Semaphore;
  HWND MainWindow, Dialog;
  HINSTANCE Instance;
  char StatusText[FIELD_TEXT_SIZE], ShownStatusText[FIELD_TEXT_SIZE];
  // Recovery steps are longer than a field; cut at 63 bytes they would stop mid-step.
  char Instructions[INSTRUCTIONS_SIZE], ShownInstructions[INSTRUCTIONS_SIZE];
  char InputTray[FIELD_TEXT_SIZE], CurrentPage[FIELD_TEXT_SIZE], PaperType[FIELD_TEXT_SIZE],
      PaperMedia[FIELD_TEXT_SIZE], JobName[FIELD_TEXT_SIZE], ManualTrayText[FIELD_TEXT_SIZE],
      MainTrayText[FIELD_TEXT_SIZE], PrintCounter[FIELD_TEXT_SIZE], Capability[FIELD_TEXT_SIZE],
      CartridgeState[FIELD_TEXT_SIZE], Firmware[FIELD_TEXT_SIZE], DriverVersionText[FIELD_TEXT_SIZE];
  // The copies last put into the dialog, in the order of FIELD_CONTROLS.
  char ShownFields[10][FIELD_TEXT_SIZE];
  WORD PictureId, IconId;
  OWN_POST OwnPosts[OWN_POST_SLOTS];
  DWORD OwnPostCount;
};

extern MONITOR_STATE g_Monitor;

#define PORT_NONE 0
#define PORT_LPT 1
#define PORT_USB 2

// monitor_state.cpp
void ResetMonitorState();
// Bounded copies into `size` bytes, cut on a character boundary of the system's code page.
void CopyText(char* to, const char* from, int size);
void CopyField(char* field, const char* text);  // cut to 63 bytes at most
void CopyPrinterName(char* to, const char* from);
BOOL StartsWithNoCase(const char* text, const char* prefix);  // ASCII case folded

// status_file.cpp
void BuildStatusFilePath();
UINT ReadStatusInt(const char* section, const char* key);
BOOL WriteStatusText(const char* section, const char* key, const char* text);
BOOL WriteStatusNumber(const char* section, const char* key, DWORD value);
BOOL QueryPending();
void WriteButtonEvent(DWORD code, DWORD button);
void WriteReadyStamp(const char* valueKey);
void WriteLmPrinterStatus(DWORD status, DWORD value);
int HexDigitValue(char c);
BOOL DecodeStatusFilePrinterName(char* name);
void ReadPrinterNameFromStatusFile();
void ReadReportedPrinterName();

// printer_queue.cpp
BOOL ControlCurrentJob(DWORD command);
BOOL QueueIsIdle();
BOOL GetFirstJobDocumentName(char* text);
BOOL SetSpoolerStatus(DWORD status);
void ClearSpoolerStatus();

// printer_choice.cpp
BOOL IsModelPrinterName(const char* name);
BOOL CheckPrinterPort(const char* name);
BOOL EnumerateLocalPrinters(DWORD* count);
BOOL SelectModelPrinter(DWORD count);
BOOL RefreshModelPrinters();

// alert_table.cpp
struct ALERT_ROW {
  WORD Status;
  WORD DetailFrom, DetailTo;  // 0, 0xFFFF: any detail
  const char* Text;           // null: unchanged
  const char* Instructions;   // null: unchanged
  WORD Icon;                  // 0: unchanged, ICON_NONE: no icon
  WORD Pictures[5];
  WORD Effect;
};
#define ICON_NONE 0xFFFF
#define EFFECT_NONE 0
#define EFFECT_CARTRIDGE_FIELDS 1  // status 5: cartridge fields from the status file
#define EFFECT_CARTRIDGE_NONE 2    // status 6: the cartridge fields read "None"
#define EFFECT_READY 3
#define EFFECT_READY_QUERY 4
#define EFFECT_CANCEL_JOB 5
#define EFFECT_CLOSE_CANCELLED 6
#define EFFECT_CABLE 7
#define EFFECT_SERVICE_NUMBER 8  // status 1: the detail gives the service call's number
const ALERT_ROW* FindAlertRow(DWORD status, DWORD detail);
BOOL IsAlertStatus(DWORD status);
BOOL IsRaisingStatus(DWORD status);
int ContinueButtonState(DWORD status);  // 1 enabled, 0 disabled, -1 unchanged
DWORD GetStatusStepCount();
BOOL SpoolerStatusFor(DWORD status, DWORD detail, DWORD* spoolerStatus);

// status_display.cpp
void UpdateStatusFields(HWND owner);
void ApplyAlertStatus(HWND window, DWORD status, DWORD detail, DWORD textFlag);
BOOL SetPrinterByStatus(DWORD status);
int IsModalAlert();
void GetTrayPaperName(UINT code, char* text);
void ShowFieldTexts();
void DrawStepPicture();
void ShowAllTexts();

// main_window.cpp
LRESULT CALLBACK StatusMonitorWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void StopTimers();

// startup.cpp
#define SM_RUNNING (-1)
int StartStatusMonitor(HINSTANCE instance, LPCSTR commandLine);
int RunStatusMonitorLoop();
// Handles every message waiting, without waiting; FALSE once WM_QUIT came, with its code.
BOOL PumpStatusMonitor(int* exitCode);
void EndStatusMonitor();
int StatusMonitorMain(HINSTANCE instance, LPCSTR commandLine);

// status_dialog.cpp
INT_PTR CALLBACK GeneralDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void CloseStatusMonitor(DWORD button);

// small_dialogs.cpp
INT_PTR CALLBACK AboutDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DeleteJobDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
HWND OpenAboutDialog(HWND owner);
HWND OpenDeleteJobQuestion(HWND owner);

// button_skins.cpp: one state and one tracking flag per button, for the program's life.
#define BUTTON_NORMAL 0
#define BUTTON_RELEASED 1  // drawn as normal
#define BUTTON_HOVER 2
#define BUTTON_PRESSED 3
struct BUTTON_STATE {
  DWORD State;
  DWORD Tracking;
};
void InstallButtonSkins(HWND dialog);
BUTTON_STATE* ButtonState(int control);
WORD ButtonPicture(int control, UINT itemState);
BOOL DrawSkinnedButton(const DRAWITEMSTRUCT* item, BOOL update);
void ResetButtonStates();

// dialog_background.cpp
struct DIALOG_BACKGROUND {
  HDC Memory;
  HBITMAP Bitmap;
  HGDIOBJ Old;
  int Width, Height;  // the client size it is stretched to
  int BitmapWidth, BitmapHeight;
};
DIALOG_BACKGROUND* LoadDialogBackground(HWND dialog, WORD bitmap, int width, int height);
BOOL EraseDialogBackground(HWND dialog, HDC hdc);
void ReleaseDialogBackground(HWND dialog);
BOOL HandleSkinnedDialogMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR* result);

// info_page.cpp
BOOL PrintInformationPage();  // FALSE only when no device context was made
int FormatPageTime(char* text);  // at least 128 bytes; the length, the text terminated
BOOL GetDriverVersionString();
