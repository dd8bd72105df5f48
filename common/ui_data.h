// UIDATA: the settings record the printer interface library builds for each opening of the
// property sheets and hands to the property pages. It lives in a private heap of its own
// and is valid only while both self pointers hold its address.
#pragma once

#include <win/compstui.h>

#include "devmode.h"
#include "forms.h"

#define UIDATA_TAG 500

#define UIMODE_WRITABLE 0x100
#define UIMODE_DOCUMENT 0x200
#define UIMODE_DEVICE 0x400

#define UIRESULT_NONE 0
#define UIRESULT_OK 1
#define UIRESULT_APPLY 2

typedef struct _UIDATA UIDATA, *PUIDATA;

typedef BOOL(WINAPI* PFN_UI_APPLY)(PUIDATA uiData);
typedef BOOL(WINAPI* PFN_UI_ENUMFORMS)(HANDLE hPrinter, PCUSTOMFORM forms, DWORD cbBuf, LPDWORD pcbNeeded,
                                       LPDWORD pcReturned);
typedef BOOL(WINAPI* PFN_UI_ADDFORM)(HANDLE hPrinter, PCUSTOMFORM form, LPWORD paperId);
typedef BOOL(WINAPI* PFN_UI_DELETEFORM)(HANDLE hPrinter, LPWSTR formName);
typedef BOOL(WINAPI* PFN_UI_SETFORM)(HANDLE hPrinter, PCUSTOMFORM form);

struct _UIDATA {
  PUIDATA UiSelf;
  DWORD UiSize;
  DWORD UiTag;
  PDRIVER_DEVMODE UiDevMode;
  PFN_UI_APPLY UiApply;
  DWORD UiResult;
  PFN_UI_ENUMFORMS UiEnumForms;
  PFN_UI_ADDFORM UiAddForm;
  PFN_UI_DELETEFORM UiDeleteForm;
  PFN_UI_SETFORM UiSetForm;
  LONG UiPageCount;  // signed: releases of pages never created take it below zero
  PVOID UiState;
  PFNCOMPROPSHEET UiComPropSheetFn;
  HANDLE UiComPropSheet;
  PDEVMODEW UiOutDevMode;
  DWORD UiMode;
  DRIVER_DEVMODE UiWorkDevMode;
  HANDLE UiPrinter;
  HANDLE UiHeap;
  PDEVMODEW UiInDevMode;
  PUIDATA UiSelfTail;
};

inline BOOL IsValidUIData(const UIDATA* ui) {
  return ui && ui->UiSelf == ui && ui->UiSelfTail == ui && ui->UiTag == UIDATA_TAG && ui->UiSize == sizeof(UIDATA);
}

// rv442ui's export: 1 when its pages were added, 0 on failure, -1 when the resource library
// cannot be loaded.
typedef int(WINAPI* PFN_UI_PropSheets)(PUIDATA uiData);
