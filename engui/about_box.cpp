// The About box, opened from the logo button of every page.
#include "rv442ui.h"

INT_PTR CALLBACK SheetAboutDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) EndDialog(hwnd, IDOK);
      return TRUE;
    default:
      return FALSE;
  }
}

void ShowAboutBox(HWND page, PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  DialogBoxParamW(state ? state->OwnModule : g_hUiModule, MAKEINTRESOURCEW(IDD_ABOUT), page, SheetAboutDlgProc, 0);
}
