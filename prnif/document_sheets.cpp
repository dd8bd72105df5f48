// The document property sheets: DrvDocumentPropertySheets for the common property sheet UI
// and its non-UI path.
#include "rv442pi.h"

namespace {

// What CopyDevmodeOut writes: the whole device mode, or the caller's older version of it.
DWORD OutputSize(const DEVMODEW* pdmIn) {
  if (!pdmIn || GetDevmodeVersion(pdmIn) == 0) return DRIVER_DEVMODE_SIZE;
  DWORD pub = pdmIn->dmSize < sizeof(DEVMODEW) ? pdmIn->dmSize : sizeof(DEVMODEW);
  DWORD priv = pdmIn->dmDriverExtra < DRIVER_PRIVATE_SIZE ? pdmIn->dmDriverExtra : DRIVER_PRIVATE_SIZE;
  return pub + priv;
}

bool WantsOutput(const DOCUMENTPROPERTYHEADER* h) { return (h->fMode & (DM_UPDATE | DM_COPY)) && h->pdmOut; }

}  // namespace

BOOL CopyDevmodeToCaller(const DRIVER_DEVMODE* work, const DEVMODEW* pdmIn, DEVMODEW* pdmOut, DWORD cbOut) {
  if (OutputSize(pdmIn) > cbOut) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return CopyDevmodeOut(&work->dmPublic, pdmIn, pdmOut);
}

LONG DocumentPropertiesNoUI(PDOCUMENTPROPERTYHEADER header) {
  // cbOut comes in as the size of the caller's buffer and goes back as the size needed.
  DWORD available = header->cbOut;
  header->cbOut = DRIVER_DEVMODE_SIZE;
  if (header->fMode == 0 || !header->pdmOut) return DRIVER_DEVMODE_SIZE;
  PUIDATA ui = BuildUIData(header->hPrinter, header->pdmIn);
  if (!ui) return -1;
  BOOL ok = TRUE;
  if (header->fMode & (DM_UPDATE | DM_COPY))
    ok = CopyDevmodeToCaller(&ui->UiWorkDevMode, header->pdmIn, header->pdmOut, available);
  DestroyUIData(ui);
  return ok ? 1 : -1;
}

LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  auto* header = reinterpret_cast<PDOCUMENTPROPERTYHEADER>(pPSUIInfo ? pPSUIInfo->lParamInit : lParam);
  if (!header) return -1;
  if (!pPSUIInfo) return DocumentPropertiesNoUI(header);
  PUIDATA ui = pPSUIInfo->Reason == PROPSHEETUI_REASON_INIT ? BuildUIData(header->hPrinter, header->pdmIn)
                                                           : reinterpret_cast<PUIDATA>(pPSUIInfo->UserData);
  if (!IsValidUIData(ui)) return -1;
  switch (pPSUIInfo->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      // The sheets write their result only into a buffer known to hold it.
      if (WantsOutput(header) && !(header->fMode & DM_NOPERMISSION) && OutputSize(header->pdmIn) <= header->cbOut) {
        ui->UiMode = UIMODE_DOCUMENT | UIMODE_WRITABLE;
        ui->UiOutDevMode = header->pdmOut;
      } else {
        ui->UiMode = UIMODE_DOCUMENT;
        ui->UiOutDevMode = nullptr;
      }
      ui->UiInDevMode = header->pdmIn;
      return AddSheetPages(pPSUIInfo, ui);
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      if (ui->UiResult != UIRESULT_NONE) pPSUIInfo->Result = CPSUI_OK;
      return EndSheetReason(pPSUIInfo, lParam, ui);
    default:
      return EndSheetReason(pPSUIInfo, lParam, ui);
  }
}
