// UIDATA: built in a private heap for each opening of the sheets (and each non-UI call),
// with the working device mode merged from the defaults, the printer's device mode and the
// caller's; destroyed with that heap.
#include "rv442pi.h"

PUIDATA BuildUIData(HANDLE hPrinter, const DEVMODEW* pdmIn) {
  HANDLE heap = HeapCreate(0, 8192, 0);
  if (!heap) return nullptr;
  auto* ui = static_cast<PUIDATA>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(UIDATA)));
  if (!ui) {
    HeapDestroy(heap);
    return nullptr;
  }
  ui->UiPrinter = hPrinter;
  ui->UiHeap = heap;
  ui->UiSelf = ui->UiSelfTail = ui;
  ui->UiTag = UIDATA_TAG;
  ui->UiSize = sizeof(UIDATA);
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterAlloc(hPrinter, 2));
  if (!info) {
    HeapDestroy(heap);
    return nullptr;
  }
  SetDefaultDevmode(&ui->UiWorkDevMode, info->pDriverName);
  MergeDevmode(&ui->UiWorkDevMode, info->pDevMode);
  MergeDevmode(&ui->UiWorkDevMode, pdmIn);
  GlobalFree(info);
  ValidatePaper(ui->UiPrinter, &ui->UiWorkDevMode);
  LoadDeviceData(hPrinter, &ui->UiWorkDevMode);
  return ui;
}

void DestroyUIData(PUIDATA ui) {
  if (IsValidUIData(ui)) HeapDestroy(ui->UiHeap);
}

void InstallUICallbacks(PUIDATA ui) {
  ui->UiDevMode = &ui->UiWorkDevMode;
  ui->UiApply = ApplySettingsCallback;
  ui->UiEnumForms = EnumCustomForms;
  ui->UiAddForm = AddCustomForm;
  ui->UiDeleteForm = DeleteCustomForm;
  ui->UiSetForm = SetCustomForm;
}

BOOL WINAPI ApplySettingsCallback(PUIDATA ui) {
  if (!IsValidUIData(ui)) return FALSE;
  if (ui->UiMode & UIMODE_DEVICE) {
    if (ui->UiMode & UIMODE_WRITABLE) {
      DWORD words[DEVICE_DATA_SIZE / sizeof(DWORD)];
      GetDeviceData(&ui->UiWorkDevMode, words);
      WritePrinterDataBlock(ui->UiPrinter, reinterpret_cast<const BYTE*>(words), DEVICE_DATA_SIZE, PRINTER_DATA_DEVICE);
    }
    PRINTER_INFO_7W info = {nullptr, DSPRINT_UPDATE};
    SetPrinterW(ui->UiPrinter, 7, reinterpret_cast<LPBYTE>(&info), 0);
    return TRUE;
  }
  // INIT took the output only when the caller's buffer holds what will be written.
  if ((ui->UiMode & UIMODE_WRITABLE) && ui->UiOutDevMode)
    CopyDevmodeOut(&ui->UiWorkDevMode.dmPublic, ui->UiInDevMode, ui->UiOutDevMode);
  if (ui->UiResult != UIRESULT_NONE && ui->UiComPropSheetFn)
    ui->UiComPropSheetFn(ui->UiComPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
  return TRUE;
}

LONG AddSheetPages(PPROPSHEETUI_INFO info, PUIDATA ui) {
  ui->UiComPropSheetFn = info->pfnComPropSheet;
  ui->UiComPropSheet = info->hComPropSheet;
  InstallUICallbacks(ui);
  PFN_UI_PropSheets propSheets = BoundUiPropSheets();
  int added = propSheets ? propSheets(ui) : 0;
  // Pages the sheet has taken point into the heap: it goes at DESTROY, which follows every
  // INIT, after the pages' releases.
  info->UserData = reinterpret_cast<ULONG_PTR>(ui);
  info->Result = 0;
  return added > 0 ? 1 : -1;
}

LONG EndSheetReason(PPROPSHEETUI_INFO info, LPARAM lParam, PUIDATA ui) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_DESTROY:
      info->UserData = 0;
      DestroyUIData(ui);
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
      if (lParam) info->Result = static_cast<ULONG_PTR>(reinterpret_cast<PSETRESULT_INFO>(lParam)->Result);
      return 1;
    default:
      return -1;
  }
}
