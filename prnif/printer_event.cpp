// DrvUpgradePrinter and DrvPrinterEvent: nothing of this driver needs upgrading, and of the
// printer events only a cache refresh does any work.
#include "rv442pi.h"

BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo) {
  auto* info = reinterpret_cast<PDRIVER_UPGRADE_INFO_1>(pDriverUpgradeInfo);
  if (Level == 1 && info) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterW(info->pPrinterName, &printer, &defaults)) {
      ClosePrinter(printer);
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

typedef HANDLE(WINAPI* PFN_RevertToPrinterSelf)(void);
typedef BOOL(WINAPI* PFN_ImpersonatePrinterClient)(HANDLE);

BOOL WINAPI DrvPrinterEvent(LPWSTR, int DriverEvent, DWORD, LPARAM) {
  if (DriverEvent != PRINTER_EVENT_CACHE_REFRESH) return TRUE;
  HMODULE spoolss = LoadLibraryW(u"spoolss.dll");
  if (!spoolss) return FALSE;
  auto revert = reinterpret_cast<PFN_RevertToPrinterSelf>(reinterpret_cast<void*>(GetProcAddress(spoolss, "RevertToPrinterSelf")));
  auto impersonate = reinterpret_cast<PFN_ImpersonatePrinterClient>(
      reinterpret_cast<void*>(GetProcAddress(spoolss, "ImpersonatePrinterClient")));
  if (!revert || !impersonate) {
    FreeLibrary(spoolss);
    return FALSE;
  }
  if (HANDLE token = revert()) impersonate(token);
  FreeLibrary(spoolss);
  return TRUE;
}
