// DrvConvertDevMode: conversions between versions, and the driver's default device mode.
#include "rv442pi.h"

BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode) {
  int r = ConvertDevModeCommon(pPrinterName, pdmIn, pdmOut, pcbNeeded, fMode, &DevmodeSizes);
  if (fMode != CDM_DRIVER_DEFAULT || r != CONVERT_NOT_HANDLED) return r == TRUE;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(pPrinterName, &printer, nullptr)) return FALSE;
  auto* info = reinterpret_cast<DRIVER_INFO_2W*>(GetPrinterDriverAlloc(printer, 2));
  BOOL ok = FALSE;
  if (info) {
    SetDefaultDevmode(reinterpret_cast<DRIVER_DEVMODE*>(pdmOut), info->pName);
    ok = TRUE;
    GlobalFree(info);
  }
  ClosePrinter(printer);
  return ok;
}
