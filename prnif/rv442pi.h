// The printer interface library's exports and the helpers behind device capabilities.
#pragma once

#include <win/windows.h>

#include <win/compstui.h>

#include "forms.h"
#include "ui_data.h"

#define PIAPI extern "C" __attribute__((visibility("default")))

PIAPI DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                         DEVMODEW* pDevMode);
PIAPI BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo);
PIAPI BOOL WINAPI DllInitialize(HINSTANCE hModule, DWORD ulReason, PVOID pContext);
PIAPI int WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                 PVOID pvOut);

PIAPI LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
PIAPI LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
PIAPI BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter);
PIAPI LONG WINAPI DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                        PDEVMODEW pdmInput, DWORD fMode);
PIAPI LONG WINAPI DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                                PDEVMODEW pdmInput);
PIAPI BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded,
                                    DWORD fMode);
PIAPI BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo);
PIAPI BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, int DriverEvent, DWORD Flags, LPARAM lParam);

// This library's module, kept at process attach (the device sheet's header names it).
extern HINSTANCE g_hModule;

// The property pages' export, bound from RV442ui.dll in this library's folder when the
// library starts; null when that library cannot be loaded.
PFN_UI_PropSheets BoundUiPropSheets(void);
void BindPropertyPages(void);
void UnbindPropertyPages(void);

PUIDATA BuildUIData(HANDLE hPrinter, const DEVMODEW* pdmIn);
void DestroyUIData(PUIDATA ui);
void InstallUICallbacks(PUIDATA ui);
BOOL WINAPI ApplySettingsCallback(PUIDATA ui);
// INIT of both sheets: the callbacks installed and rv442ui's pages offered; 1 when added.
LONG AddSheetPages(PPROPSHEETUI_INFO info, PUIDATA ui);
// DESTROY (the heap goes), SET_RESULT (kept as the sheet's result) and any other reason (-1).
LONG EndSheetReason(PPROPSHEETUI_INFO info, LPARAM lParam, PUIDATA ui);
LONG DocumentPropertiesNoUI(PDOCUMENTPROPERTYHEADER header);
LONG CallDocumentPropertySheets(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput, PDEVMODEW pdmInput,
                                DWORD fMode);
LONG CallCommonPropertySheetUI(HWND hWnd, PFNPROPSHEETUI pfnSheet, LPARAM lParam, LPDWORD pResult);
// The caller's buffer is given as the header's device mode; it is known to hold cbOut bytes
// (0: its own dmSize and dmDriverExtra are trusted, as the spooler's callers give it).
BOOL CopyDevmodeToCaller(const DRIVER_DEVMODE* work, const DEVMODEW* pdmIn, DEVMODEW* pdmOut, DWORD cbOut);

#define PRINTER_DATA_DEVICE 0
#define DEVICE_DATA_SIZE 20
PBYTE ReadPrinterDataBlock(HANDLE hPrinter, LPDWORD pSize, DWORD index);
BOOL WritePrinterDataBlock(HANDLE hPrinter, const BYTE* data, DWORD size, DWORD index);
void GetDeviceData(const DRIVER_DEVMODE* dm, DWORD* out);
void LoadDeviceData(HANDLE hPrinter, DRIVER_DEVMODE* dm);
LPBYTE GetPrinterAlloc(HANDLE hPrinter, DWORD level);
LPBYTE GetPrinterDriverAlloc(HANDLE hPrinter, DWORD level);

#define BIN_NAME_CHARS 24
#define PAPER_NAME_CHARS 64

DWORD GetFormCapabilities(const FORM_ENTRY* list, DWORD count, LPWSTR names, LPWORD ids, LPPOINT sizes);
DWORD GetPaperExtent(WORD capability);
DWORD GetBinIds(LPWORD ids);
DWORD GetBinNames(LPWSTR names);
DWORD GetResolutionList(LPLONG resolutions);
