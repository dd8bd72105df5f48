// PageCallback: counts the pages whose dialogs were made; the release that brings the count
// to zero frees the page state, applying once more when the sheet ended with OK or Apply.
#include "presets.h"
#include "rv442ui.h"

void FinalRelease(PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  if (!state) return;
  if (state->CustomForms.Slots) GlobalFree(state->CustomForms.Slots);
  state->CustomForms.Slots = nullptr;
  FreePresetList(state);
  if (ui->UiResult != UIRESULT_NONE && ui->UiApply) ui->UiApply(ui);
  if (state->ResourceModule) FreeLibrary(state->ResourceModule);
  state->ResourceModule = nullptr;
  GlobalFree(state);
  ui->UiState = nullptr;
}

UINT CALLBACK PageCallback(HWND, UINT uMsg, LPPROPSHEETPAGEW ppsp) {
  PUIDATA ui = ppsp ? reinterpret_cast<PUIDATA>(ppsp->lParam) : nullptr;
  if (!IsValidUIData(ui)) return 0;
  switch (uMsg) {
    case PSPCB_CREATE:
      ++ui->UiPageCount;
      return 1;
    case PSPCB_RELEASE:
      if (--ui->UiPageCount > 0) return 1;
      FinalRelease(ui);
      return 1;
    default:
      return 0;
  }
}
