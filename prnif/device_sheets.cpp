// The device (printer) property sheets: DrvDevicePropertySheets and PrinterProperties.
#include "rv442pi.h"

// One of the common property sheet UI's own printer icons.
#define DEVICE_SHEET_ICON 0xFA52

LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  auto* header = pPSUIInfo ? reinterpret_cast<PDEVICEPROPERTYHEADER>(pPSUIInfo->lParamInit) : nullptr;
  if (!header) {
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  PUIDATA ui = pPSUIInfo->Reason == PROPSHEETUI_REASON_INIT ? BuildUIData(header->hPrinter, nullptr)
                                                           : reinterpret_cast<PUIDATA>(pPSUIInfo->UserData);
  if (!IsValidUIData(ui)) {
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  switch (pPSUIInfo->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      ui->UiMode = UIMODE_DEVICE | (header->Flags & DPS_NOPERMISSION ? 0 : UIMODE_WRITABLE);
      ui->UiOutDevMode = nullptr;
      ui->UiInDevMode = nullptr;
      if (AddSheetPages(pPSUIInfo, ui) > 0) return 1;
      SetLastError(ERROR_INVALID_DATA);
      return -1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* info = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      if (!info) return -1;
      info->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      info->pTitle = header->pszPrinterName;
      info->hInst = g_hModule;
      info->IconID = DEVICE_SHEET_ICON;
      return 1;
    }
    default:
      return EndSheetReason(pPSUIInfo, lParam, ui);
  }
}

BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  // The sheet is titled with the printer's name.
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterAlloc(hPrinter, 2));
  if (!info) return FALSE;
  DEVICEPROPERTYHEADER header = {};
  header.cbSize = sizeof header;
  header.hPrinter = hPrinter;
  header.pszPrinterName = info->pPrinterName;
  // A probe: without the right to write printer data the sheets open read-only.
  DWORD permission = 1;
  if (SetPrinterDataW(hPrinter, const_cast<LPWSTR>(u"Permission"), REG_DWORD, reinterpret_cast<LPBYTE>(&permission),
                      sizeof permission) != ERROR_SUCCESS)
    header.Flags |= DPS_NOPERMISSION;
  DWORD result = 0;
  LONG r = CallCommonPropertySheetUI(hWnd, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result);
  GlobalFree(info);
  return r >= 0;
}
