// The settings-conflict checks the pages run. Each tells the user of its conflict and
// answers 1; none changes the device mode.
#include <initializer_list>

#include "rv442ui.h"

namespace {

#define CONFLICT_CAPTION 2008

#define SOURCE_MANUAL 4
#define SOURCE_AUTO 7
#define SOURCE_MAIN 14

// Shows the warning from the page state's resource module under the shared conflict caption, with
// a null module when no state is hung on the UIDATA. It always answers 1, so that a check can
// return its result directly.
int Report(HWND owner, PUIDATA ui, UINT textId) {
  PUISTATE state = UiStateOf(ui);
  ShowResMessageBox(owner, state ? state->ResourceModule : nullptr, CONFLICT_CAPTION, textId, MB_ICONWARNING);
  return 1;
}

// Both read the sheet's working device mode. The checks only read it and never write it.
const DEVMODEW& Public(PUIDATA ui) { return ui->UiDevMode->dmPublic; }
const DEVMODE_PRIV& Private(PUIDATA ui) { return ui->UiDevMode->dmPrivate; }

// A linear search of the listed values. An empty list answers false.
bool IsOneOf(int value, std::initializer_list<int> list) {
  for (int v : list)
    if (v == value) return true;
  return false;
}

}  // namespace

int CheckBookletPaper(HWND owner, PUIDATA ui) {
  if (Private(ui).Booklet && !IsOneOf(Public(ui).dmPaperSize, {DMPAPER_LETTER, DMPAPER_A4, 262})) return Report(owner, ui, 2019);
  return 0;
}

int CheckMainTrayPaper(HWND owner, PUIDATA ui) {
  int paper = static_cast<short>(Public(ui).dmPaperSize);
  // On the main tray, any paper code above 256 is a conflict, and so is each of the three listed
  // codes.
  if (Public(ui).dmDefaultSource == SOURCE_MAIN && (paper > 256 || IsOneOf(paper, {43, 69, 91}))) return Report(owner, ui, 2020);
  return 0;
}

int CheckAutoTrayPaper(HWND owner, PUIDATA ui) {
  // On the automatic tray, only the listed paper codes are accepted. Any other code is a conflict.
  if (Public(ui).dmDefaultSource == SOURCE_AUTO && !IsOneOf(Public(ui).dmPaperSize, {1, 9, 5, 8, 11, 12, 13}))
    return Report(owner, ui, 2020);
  return 0;
}

int CheckDuplexAutoTray(HWND owner, PUIDATA ui) {
  if (Public(ui).dmDuplex == DMDUP_MANUAL && Public(ui).dmDefaultSource == SOURCE_AUTO) return Report(owner, ui, 2028);
  return 0;
}

int CheckDuplexPoster(HWND owner, PUIDATA ui) {
  if (Public(ui).dmDuplex == DMDUP_MANUAL && Private(ui).Poster == 1) return Report(owner, ui, 2022);
  return 0;
}

int CheckBookletDuplex(HWND owner, PUIDATA ui) {
  // A booklet needs manual duplex: any other duplex value, including none, is a conflict.
  if (Private(ui).Booklet && Public(ui).dmDuplex != DMDUP_MANUAL) return Report(owner, ui, 2023);
  return 0;
}

int CheckDuplexTransparency(HWND owner, PUIDATA ui) {
  if (Public(ui).dmDuplex == DMDUP_MANUAL && Public(ui).dmMediaType == 2) return Report(owner, ui, 2025);
  return 0;
}

int CheckTrayMedia(HWND owner, PUIDATA ui) {
  // Both the automatic and main trays accept only the three listed media types.
  if (IsOneOf(Public(ui).dmDefaultSource, {SOURCE_AUTO, SOURCE_MAIN}) && !IsOneOf(static_cast<int>(Public(ui).dmMediaType), {1, 260, 261}))
    return Report(owner, ui, 2026);
  return 0;
}
