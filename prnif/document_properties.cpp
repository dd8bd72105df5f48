// The old-style document entries, DrvDocumentProperties and DrvAdvancedDocumentProperties,
// and the common property sheet UI reached by name.
#include <win/compstui.h>

#include "rv442pi.h"

LONG CallCommonPropertySheetUI(HWND hWnd, PFNPROPSHEETUI pfnSheet, LPARAM lParam, LPDWORD pResult) {
  HMODULE library = LoadLibraryW(u"compstui.dll");
  if (!library) return ERR_CPSUI_GETLASTERROR;
  auto entry = reinterpret_cast<PFN_CommonPropertySheetUIW>(
      reinterpret_cast<void*>(GetProcAddress(library, "CommonPropertySheetUIW")));
  LONG r = entry ? entry(hWnd, pfnSheet, lParam, pResult) : ERR_CPSUI_GETLASTERROR;
  FreeLibrary(library);
  return r;
}

LONG CallDocumentPropertySheets(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput, PDEVMODEW pdmInput,
                                DWORD fMode) {
  DOCUMENTPROPERTYHEADER header = {};
  header.cbSize = sizeof header;
  header.hPrinter = hPrinter;
  header.pszPrinterName = pDeviceName;
  header.pdmIn = pdmInput;
  header.pdmOut = pdmOutput;
  // These entries' callers size the output as this library answered the size question.
  header.cbOut = pdmOutput ? DRIVER_DEVMODE_SIZE : 0;
  header.fMode = fMode;
  if (!(fMode & DM_PROMPT)) return DocumentPropertiesNoUI(&header);
  DWORD result = static_cast<DWORD>(-1);
  LONG r = CallCommonPropertySheetUI(hWnd, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result);
  return r < 0 ? r : static_cast<LONG>(result);
}

LONG WINAPI DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                  PDEVMODEW pdmInput, DWORD fMode) {
  if (fMode == 0 || !pdmOutput) return DRIVER_DEVMODE_SIZE;
  LONG r = CallDocumentPropertySheets(hWnd, hPrinter, pDeviceName, pdmOutput, pdmInput, fMode);
  if (r > 0) return IDOK;
  return r == 0 ? IDCANCEL : r;
}

LONG WINAPI DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                          PDEVMODEW pdmInput) {
  if (!pdmOutput) return DRIVER_DEVMODE_SIZE;
  return CallDocumentPropertySheets(hWnd, hPrinter, pDeviceName, pdmOutput, pdmInput, DM_COPY | DM_PROMPT | DM_ADVANCED) > 0
             ? 1
             : 0;
}
