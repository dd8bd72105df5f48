// DocumentProperties, AdvancedDocumentProperties and PrinterProperties: answered by the
// printer interface library (the configuration file) of the printer's driver. A library
// without the old-style entries can still say how big its device mode is.
#include <winplat/text/text.h>

#include <vector>

#include "interface_library.h"
#include "spooler_internal.h"

using namespace winplat::spooler;

LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                PDEVMODEW pDevModeInput, DWORD fMode) {
  InterfaceLibrary library(hPrinter, pDeviceName);
  if (!library.Loaded()) return -1;
  // The input is the caller's only with DM_IN_BUFFER; a library may merge whatever it is handed.
  if (!(fMode & DM_IN_BUFFER)) pDevModeInput = nullptr;
  if (auto entry = library.Entry<PFN_DrvDocumentProperties>("DrvDocumentProperties"))
    return entry(hWnd, library.Printer(), library.DeviceName(pDeviceName), pDevModeOutput, pDevModeInput, fMode);
  // Without the entry only the size question has an answer: the size of the driver's default.
  auto convert = library.Entry<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  if (fMode == 0 && convert) {
    LONG needed = 0;
    if (!convert(library.DeviceName(pDeviceName), nullptr, nullptr, &needed, CDM_DRIVER_DEFAULT) && needed > 0)
      return needed;
  }
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                        PDEVMODEW pDevModeInput) {
  InterfaceLibrary library(hPrinter, pDeviceName);
  if (!library.Loaded()) return 0;
  if (auto entry = library.Entry<PFN_DrvAdvancedDocumentProperties>("DrvAdvancedDocumentProperties"))
    return entry(hWnd, library.Printer(), library.DeviceName(pDeviceName), pDevModeOutput, pDevModeInput);
  SetLastError(ERROR_NOT_SUPPORTED);
  return 0;
}

BOOL WINAPI PrinterPropertiesW(HWND hWnd, HANDLE hPrinter) {
  if (!hPrinter) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  InterfaceLibrary library(hPrinter, nullptr);
  if (!library.Loaded()) return FALSE;
  if (auto entry = library.Entry<PFN_PrinterProperties>("PrinterProperties")) return entry(hWnd, hPrinter);
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}
