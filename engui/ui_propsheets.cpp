// UI_PropSheets: hangs the page state on UIDATA, loads the resource library, prepares the
// presets and offers the pages to the common property sheet UI.
#include <cstring>

#include "presets.h"
#include "rv442ui.h"

HINSTANCE g_hUiModule = nullptr;
WCHAR HelpFilePath[HELP_PATH_CHARS];

namespace {

PROPSHEETPAGEW PageRecords[PAGE_COUNT];

struct PAGE_ENTRY {
  WORD TemplateId;
  DLGPROC Proc;
};

}  // namespace

INT_PTR CALLBACK BasicPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PaperPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LayoutPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BackgroundPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

const PAGE_ENTRY DocumentPages[PAGE_COUNT] = {
    {IDD_BASIC_PAGE, BasicPageProc},
    {IDD_PAPER_PAGE, PaperPageProc},
    {IDD_LAYOUT_PAGE, LayoutPageProc},
    {IDD_BACKGROUND_PAGE, BackgroundPageProc},
};

// The help file beside the driver; left empty when the system folder leaves no room for it.
void BuildHelpFilePath(void) {
  static const WCHAR suffix[] = u"\\spool\\drivers\\w32x86\\3\\RV442ui.chm";
  HelpFilePath[0] = 0;
  UINT length = GetSystemDirectoryW(HelpFilePath, HELP_PATH_CHARS);
  if (length == 0 || length + lstrlenW(suffix) >= HELP_PATH_CHARS) {
    HelpFilePath[0] = 0;
    return;
  }
  lstrcatW(HelpFilePath, suffix);
}

// What UI_PropSheets made before a failure that leaves no page behind to release it.
void FreeUnusedState(PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  if (!state) return;
  if (state->CustomForms.Slots) GlobalFree(state->CustomForms.Slots);
  FreePresetList(state);
  if (state->ResourceModule) FreeLibrary(state->ResourceModule);
  GlobalFree(state);
  ui->UiState = nullptr;
}

}  // namespace

int WINAPI UI_PropSheets(PUIDATA ui) {
  if (!IsValidUIData(ui) || !ui->UiComPropSheetFn) return 0;
  auto* state = static_cast<PUISTATE>(GlobalLock(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(UISTATE))));
  if (!state) return 0;
  ui->UiState = state;
  state->OwnModule = g_hUiModule;
  state->CustomForms.Slots =
      static_cast<PCUSTOMFORM_SLOT>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, CUSTOMFORM_SLOTS * sizeof(CUSTOMFORM_SLOT)));
  if (!state->CustomForms.Slots) {
    FreeUnusedState(ui);
    return 0;
  }
  state->CustomForms.Capacity = CUSTOMFORM_SLOTS;
  state->CustomForms.Head = -1;
  state->CustomForms.Selected = -1;
  BuildHelpFilePath();
  state->ResourceModule = LoadResourceLibrary();
  if (!state->ResourceModule) {
    FreeUnusedState(ui);
    return -1;
  }
  if (!InitPresetList(ui)) {
    FreeUnusedState(ui);
    return 0;
  }

  memset(PageRecords, 0, sizeof PageRecords);
  const bool device = (ui->UiMode & UIMODE_DEVICE) != 0;
  const int count = device ? 1 : PAGE_COUNT;
  for (int i = 0; i < count; ++i) {
    PROPSHEETPAGEW& page = PageRecords[i];
    page.dwSize = sizeof(PROPSHEETPAGEW);
    page.dwFlags = PSP_HASHELP | PSP_USECALLBACK;
    page.hInstance = g_hUiModule;
    page.lParam = reinterpret_cast<LPARAM>(ui);
    page.pfnCallback = PageCallback;
    // rv442ui has no device-settings page: that record names no template and no procedure.
    if (!device) {
      page.pszTemplate = MAKEINTRESOURCEW(DocumentPages[i].TemplateId);
      page.pfnDlgProc = DocumentPages[i].Proc;
    }
  }
  for (int i = 0; i < count; ++i) {
    if (ui->UiComPropSheetFn(ui->UiComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&PageRecords[i]), 0))
      continue;
    // Pages already taken free the state at their release; with none taken it goes now.
    if (i == 0) FreeUnusedState(ui);
    return 0;
  }
  return 1;
}
