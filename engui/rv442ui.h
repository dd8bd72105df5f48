// rv442ui, the property pages (RV442ui.dll): its exports, module-wide values and the
// routines every page shares.
#pragma once

#include <win/windows.h>

#include "presets.h"
#include "resource_ids.h"
#include "ui_data.h"
#include "ui_state.h"

#define UIAPI extern "C" __attribute__((visibility("default")))

UIAPI int WINAPI UI_PropSheets(PUIDATA ui);
UIAPI BOOL WINAPI DllInitialize(HINSTANCE hModule, DWORD ulReason, PVOID pContext);

#define HELP_PATH_CHARS 256
#define MESSAGE_CAPTION_CHARS 64
#define MESSAGE_TEXT_CHARS 256

extern HINSTANCE g_hUiModule;
extern WCHAR HelpFilePath[HELP_PATH_CHARS];

UINT CALLBACK PageCallback(HWND hwnd, UINT uMsg, LPPROPSHEETPAGEW ppsp);
// Frees the page state once the last page is released; applies first when the sheet ended
// with OK or Apply.
void FinalRelease(PUIDATA ui);

int ShowResMessageBox(HWND owner, HMODULE module, UINT captionId, UINT textId, UINT style);
int GetDlgItemIntClamped(HWND dialog, int id, int minimum, int maximum);
BOOL GetDriverDirectory(LPWSTR buffer, DWORD size);

INT_PTR CALLBACK SheetAboutDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void ShowAboutBox(HWND page, PUIDATA ui);

// The settings-conflict checks: 1 after telling the user of a conflict, else 0.
int CheckBookletPaper(HWND owner, PUIDATA ui);
int CheckMainTrayPaper(HWND owner, PUIDATA ui);
int CheckAutoTrayPaper(HWND owner, PUIDATA ui);
int CheckDuplexAutoTray(HWND owner, PUIDATA ui);
int CheckDuplexPoster(HWND owner, PUIDATA ui);
int CheckBookletDuplex(HWND owner, PUIDATA ui);
int CheckDuplexTransparency(HWND owner, PUIDATA ui);
int CheckTrayMedia(HWND owner, PUIDATA ui);

// ---- The conduct the four pages share ----------------------------------------------------------

// What a page adds to the shared conduct.
typedef struct _PAGE_CONDUCT {
  int PageIndex;
  // Fills the controls from the device mode (first time: also lists, ranges and presets).
  PAGE_REFRESH Refresh;
  // Stores values held only in controls before a preset is saved; none for most pages.
  PRESET_CAPTURE Capture;
  // Leaving the page: its controls' values into the device mode.
  void (*Store)(HWND page, PUIDATA ui);
  // Leaving the page: 1 when a conflict keeps it active (the first one found is told).
  int (*Check)(HWND page, PUIDATA ui);
} PAGE_CONDUCT;

// The page's UIDATA (its dialog user value), or null before WM_INITDIALOG.
PUIDATA PageUIData(HWND page);
// WM_INITDIALOG: keeps the page record's UIDATA and fills the page the first time.
PUIDATA PageInitDialog(HWND page, LPARAM lParam, const PAGE_CONDUCT* conduct);
// After a command: the unnamed-preset mark for a change (not while filling), and the
// sheet told of any change or preset load.
void PageCommandDone(HWND page, PUIDATA ui, BOOL change, BOOL presetChange);
// The property-sheet notifications; the result is the dialog procedure's.
INT_PTR PageOnNotify(HWND page, const NMHDR* hdr, const PAGE_CONDUCT* conduct);
// WM_HELP: the control's pop-up help.
void PageContextHelp(HWND page, const HELPINFO* info);
// Everything of the shared conduct for a message the page's own procedure leaves alone:
// WM_INITDIALOG, the presets controls, the logo's About box, WM_NOTIFY and WM_HELP.
INT_PTR PageDialogDefault(HWND page, UINT msg, WPARAM wParam, LPARAM lParam, const PAGE_CONDUCT* conduct);
// The refresh of a page that so far shows only the presets controls.
void RefreshPresetsOnly(HWND page, PUIDATA ui, BOOL firstTime);
// Sets or clears Initialising around a page's filling of its controls.
void BeginInitialising(PUIDATA ui);
void EndInitialising(PUIDATA ui);
