// The conduct the four pages share: their UIDATA as the dialog's user value, change
// marking, the property-sheet notifications and help.
#include <win/htmlhelp.h>

#include "presets.h"
#include "rv442ui.h"

namespace {

// HTML Help is found and loaded on first use.
PFN_HtmlHelpW HtmlHelpEntry(void) {
  // Both statics last for the process and the library is never freed. If the load fails, library
  // stays null and every later call tries again.
  static HMODULE library = nullptr;
  static PFN_HtmlHelpW entry = nullptr;
  if (!library) {
    library = LoadLibraryW(u"hhctrl.ocx");
    if (library) entry = reinterpret_cast<PFN_HtmlHelpW>(reinterpret_cast<void*>(GetProcAddress(library, "HtmlHelpW")));
  }
  return entry;
}

}  // namespace

PUIDATA PageUIData(HWND page) {
  // DWLP_USER is set by PageInitDialog; until then, or when the value fails validation, the result
  // is null.
  auto* ui = reinterpret_cast<PUIDATA>(GetWindowLongPtrW(page, DWLP_USER));
  return IsValidUIData(ui) ? ui : nullptr;
}

void BeginInitialising(PUIDATA ui) {
  // While Initialising is set, PageCommandDone does not mark the preset as modified, so filling
  // controls is not taken as a user change.
  if (PUISTATE state = UiStateOf(ui)) state->Initialising = 1;
}

void EndInitialising(PUIDATA ui) {
  if (PUISTATE state = UiStateOf(ui)) state->Initialising = 0;
}

PUIDATA PageInitDialog(HWND page, LPARAM lParam, const PAGE_CONDUCT* conduct) {
  auto* record = reinterpret_cast<LPPROPSHEETPAGEW>(lParam);
  auto* ui = record ? reinterpret_cast<PUIDATA>(record->lParam) : nullptr;
  // A page without valid UIDATA and state never sets DWLP_USER, so each later handler returns
  // early through PageUIData.
  if (!IsValidUIData(ui) || !UiStateOf(ui)) return nullptr;
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(ui));
  // TRUE asks the refresh routine for the first-time fill of lists and ranges.
  if (conduct && conduct->Refresh) conduct->Refresh(page, ui, TRUE);
  return ui;
}

void PageCommandDone(HWND page, PUIDATA ui, BOOL change, BOOL presetChange) {
  PUISTATE state = UiStateOf(ui);
  if (!state) return;
  // A change made during initialising still sends PSM_CHANGED to the sheet but leaves the preset
  // unmarked. presetChange alone also sends it without marking.
  if (change && !state->Initialising) MarkPresetModified(page, ui);
  if (change || presetChange)
    SendMessageW(reinterpret_cast<HWND>(GetWindowLongPtrW(page, GWLP_HWNDPARENT)), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

INT_PTR PageOnNotify(HWND page, const NMHDR* hdr, const PAGE_CONDUCT* conduct) {
  PUIDATA ui = PageUIData(page);
  if (!hdr || !ui || !UiStateOf(ui)) return FALSE;
  switch (hdr->code) {
    case PSN_SETACTIVE:
      RefreshPresetControls(page, ui, conduct->PageIndex, conduct->Refresh);
      return TRUE;
    case PSN_KILLACTIVE: {
      // The controls are stored into the device mode before the combo state is saved and the
      // conflicts are checked, so the check sees the current values. A result of 1 keeps the page
      // active.
      if (conduct->Store) conduct->Store(page, ui);
      SavePresetComboState(page, ui, conduct->PageIndex);
      int conflict = conduct->Check ? conduct->Check(page, ui) : 0;
      SetWindowLongPtrW(page, DWLP_MSGRESULT, conflict ? 1 : 0);
      return TRUE;
    }
    case PSN_APPLY:
      // A nonzero lParam means the sheet is closing with OK. UiApply is then left to FinalRelease
      // when the last page is released, while Apply calls it at once.
      if (reinterpret_cast<const PSHNOTIFY*>(hdr)->lParam) {
        ui->UiResult = UIRESULT_OK;
      } else {
        ui->UiResult = UIRESULT_APPLY;
        if (ui->UiApply) ui->UiApply(ui);
      }
      return TRUE;
    case PSN_RESET:
      // Cancel clears the result, so FinalRelease does not apply.
      ui->UiResult = UIRESULT_NONE;
      return TRUE;
    case PSN_HELP:
      if (PFN_HtmlHelpW help = HtmlHelpEntry()) help(page, HelpFilePath, HH_DISPLAY_TOPIC, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void PageContextHelp(HWND page, const HELPINFO* info) {
  // The popup shown is the one for the control id under the help request.
  if (info) WinHelpW(page, HelpFilePath, HELP_CONTEXTPOPUP, static_cast<ULONG_PTR>(info->iCtrlId));
}

INT_PTR PageDialogDefault(HWND page, UINT msg, WPARAM wParam, LPARAM lParam, const PAGE_CONDUCT* conduct) {
  switch (msg) {
    case WM_INITDIALOG:
      PageInitDialog(page, lParam, conduct);
      return TRUE;
    case WM_COMMAND: {
      PUIDATA ui = PageUIData(page);
      if (!ui || !UiStateOf(ui)) return 0;
      int id = LOWORD(wParam);
      if (id == IDC_LOGO) {
        ShowAboutBox(page, ui);
      } else if (id == IDC_PRESET_BUTTON || id == IDC_PRESET_COMBO) {
        // A loaded preset refreshes the controls without the first-time fill, and it notifies the
        // sheet without marking the preset modified.
        BOOL loaded = HandlePresetCommand(page, id, wParam, lParam, ui, conduct->Capture) == PRESET_LOADED;
        if (loaded && conduct->Refresh) conduct->Refresh(page, ui, FALSE);
        PageCommandDone(page, ui, FALSE, loaded);
        InvalidateRect(page, nullptr, FALSE);
      }
      return 0;
    }
    case WM_NOTIFY:
      return PageOnNotify(page, reinterpret_cast<const NMHDR*>(lParam), conduct);
    case WM_HELP:
      PageContextHelp(page, reinterpret_cast<const HELPINFO*>(lParam));
      return 0;
    default:
      return FALSE;
  }
}

void RefreshPresetsOnly(HWND page, PUIDATA ui, BOOL firstTime) {
  BeginInitialising(ui);
  // The combo is filled only on the first call; later refreshes only toggle the initialising flag.
  if (firstTime) FillPresetCombo(page, UiStateOf(ui)->Presets);
  EndInitialising(ui);
}
