// The Paper page (dialog IDD_PAPER_PAGE): paper size with the custom sizes, source, media
// and manual duplex, with the size text, the source picture and the page preview.
#include "paper_page.h"

#include "page_preview.h"

namespace {

// Loaded into the state's unnamed-paper buffer on the page's first refresh, at most 9 characters
// plus the terminator.
#define UNNAMED_PAPER_STRING 2018
// Row 1 of UiPaperList is DMPAPER_A4, the entry chosen when a size conflict or lookup leaves no
// other.
#define ENTRY_A4 1
// Row 1 of UiSourceList holds value 4, which SourcePictureId maps to the manual picture.
#define SOURCE_ENTRY_MANUAL 1
#define MEDIA_ENTRY_PLAIN 0

PCUSTOMFORM_LIST ListOf(PUIDATA ui) { return &UiStateOf(ui)->CustomForms; }

// Returns CB_ERR (-1) when the combo has no selection; the Update functions check the range before
// indexing the tables.
int CurrentEntry(HWND page, int id) { return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0)); }

void SetEntry(HWND page, int id, int entry) { SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(entry), 0); }

void AddNames(HWND page, int id, HMODULE module, const UINT* strings, int count) {
  for (int i = 0; i < count; ++i) {
    WCHAR text[UI_LIST_TEXT_CHARS] = {};
    LoadStringW(module, strings[i], text, UI_LIST_TEXT_CHARS);
    SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

// Gives the index of the first row holding the value, or 0 when none does, so an unknown device
// mode value shows the first entry (for sources, value 7).
template <int N>
int ChoiceEntry(const UI_CHOICE (&choices)[N], int value) {
  for (int i = 0; i < N; ++i)
    if (choices[i].Value == value) return i;
  return 0;
}

template <int N>
void AddChoiceNames(HWND page, int id, HMODULE module, const UI_CHOICE (&choices)[N]) {
  UINT strings[N];
  for (int i = 0; i < N; ++i) strings[i] = choices[i].StringId;
  AddNames(page, id, module, strings, N);
}

// The same search as FindUiPaper, but it gives an entry index; -1 tells callers to look among the
// custom entries or fall back.
int PaperEntry(SHORT paperSize) {
  for (int i = 0; i < UI_PAPER_COUNT; ++i)
    if (UiPaperList[i].PaperSize == paperSize) return i;
  return -1;
}

// Only moves the controls to match the device mode; nothing is written back.
void SelectChoices(HWND page, const DEVMODEW& dm) {
  SetEntry(page, IDC_PAPER_SOURCE, ChoiceEntry(UiSourceList, dm.dmDefaultSource));
  SetEntry(page, IDC_MEDIA_TYPE, ChoiceEntry(UiMediaList, static_cast<int>(dm.dmMediaType)));
  CheckDlgButton(page, IDC_MANUAL_DUPLEX, dm.dmDuplex == DMDUP_MANUAL ? BST_CHECKED : BST_UNCHECKED);
}

// The refresh callback of PaperConduct: the first call loads the unnamed-paper name and builds
// every list, and later calls only reselect entries from the current device mode.
void PaperRefresh(HWND page, PUIDATA ui, BOOL firstTime) {
  if (!firstTime) {
    RefreshPaperPage(page, ui);
    return;
  }
  PUISTATE state = UiStateOf(ui);
  LoadStringW(state->ResourceModule, UNNAMED_PAPER_STRING, state->UnnamedPaperName, 10);
  InitPaperPage(ui, page, TRUE);
}

// Writes the page's choices into the device mode: a custom entry's form when one is chosen, then
// source and media.
void StorePaperPage(HWND page, PUIDATA ui) {
  DEVMODEW& dm = ui->UiDevMode->dmPublic;
  PCUSTOMFORM_LIST list = ListOf(ui);
  int entry = CurrentEntry(page, IDC_PAPER_SIZE);
  if (entry >= FIRST_CUSTOM_ENTRY) {
    int slot = EntrySlot(GetDlgItem(page, IDC_PAPER_SIZE), list, entry);
    if (slot >= 0) CopyCustomFormToDevmode(&list->Slots[slot].Form, &dm);
  }
  UpdateSourceFromCombo(page, &dm);
  UpdateMediaFromCombo(page, &dm);
}

// Returns 1 at the first check that reports a conflict, in this order, without running the rest;
// returns 0 when none does.
int CheckPaperPage(HWND page, PUIDATA ui) {
  int (*const checks[])(HWND, PUIDATA) = {CheckBookletPaper, CheckMainTrayPaper, CheckAutoTrayPaper, CheckTrayMedia,
                                          CheckDuplexPoster,  CheckBookletDuplex,  CheckDuplexAutoTray};
  for (auto check : checks)
    if (check(page, ui)) return 1;
  return 0;
}

const PAGE_CONDUCT PaperConduct = {PAGE_PAPER, PaperRefresh, nullptr, StorePaperPage, CheckPaperPage};

// A conflict with the chosen source: the manual tray takes its place.
void FallBackToManualTray(HWND page, DEVMODEW* dm) {
  SetEntry(page, IDC_PAPER_SOURCE, SOURCE_ENTRY_MANUAL);
  UpdateSourceFromCombo(page, dm);
}

// Stores the chosen size and then resolves conflicts: a booklet conflict forces A4, and either
// tray conflict moves the source to the manual tray. The last store rewrites the size and its text
// from the entry finally chosen.
void SizeCommand(HWND page, PUIDATA ui) {
  DEVMODEW* dm = &ui->UiDevMode->dmPublic;
  UpdatePaperSizeFromCombo(page, ui);
  if (CheckBookletPaper(page, ui)) {
    SetEntry(page, IDC_PAPER_SIZE, ENTRY_A4);
    UpdatePaperSizeFromCombo(page, ui);
  }
  if (CheckMainTrayPaper(page, ui)) FallBackToManualTray(page, dm);
  if (CheckAutoTrayPaper(page, ui)) FallBackToManualTray(page, dm);
  UpdatePaperSizeFromCombo(page, ui);
}

// Each check sees the source left by the one before, so after a fallback the later checks test the
// manual tray. The last update stores nothing unless the combo still differs from the device mode.
void SourceCommand(HWND page, PUIDATA ui) {
  DEVMODEW* dm = &ui->UiDevMode->dmPublic;
  UpdateSourceFromCombo(page, dm);
  int (*const checks[])(HWND, PUIDATA) = {CheckTrayMedia, CheckMainTrayPaper, CheckAutoTrayPaper, CheckDuplexAutoTray};
  for (auto check : checks)
    if (check(page, ui)) FallBackToManualTray(page, dm);
  UpdateSourceFromCombo(page, dm);
}

// A tray conflict moves the source to the manual tray; a duplex-transparency conflict resets media
// to entry 0 and stores it.
void MediaCommand(HWND page, PUIDATA ui) {
  DEVMODEW* dm = &ui->UiDevMode->dmPublic;
  UpdateMediaFromCombo(page, dm);
  if (CheckTrayMedia(page, ui)) FallBackToManualTray(page, dm);
  if (CheckDuplexTransparency(page, ui)) {
    SetEntry(page, IDC_MEDIA_TYPE, MEDIA_ENTRY_PLAIN);
    UpdateMediaFromCombo(page, dm);
  }
  UpdateMediaFromCombo(page, dm);
}

void SetManualDuplex(HWND page, DEVMODEW* dm, BOOL on) {
  CheckDlgButton(page, IDC_MANUAL_DUPLEX, on ? BST_CHECKED : BST_UNCHECKED);
  dm->dmDuplex = on ? DMDUP_MANUAL : 0;
}

// The checks run in order and later ones win: a poster conflict turns manual duplex off, a booklet
// conflict turns it back on, and transparency or auto-tray conflicts turn it off again.
void DuplexCommand(HWND page, PUIDATA ui) {
  DEVMODEW* dm = &ui->UiDevMode->dmPublic;
  dm->dmDuplex = IsDlgButtonChecked(page, IDC_MANUAL_DUPLEX) == BST_CHECKED ? DMDUP_MANUAL : 0;
  if (CheckDuplexPoster(page, ui)) SetManualDuplex(page, dm, FALSE);
  if (CheckBookletDuplex(page, ui)) SetManualDuplex(page, dm, TRUE);
  if (CheckDuplexTransparency(page, ui)) SetManualDuplex(page, dm, FALSE);
  if (CheckDuplexAutoTray(page, ui)) SetManualDuplex(page, dm, FALSE);
}

void CustomCommand(HWND page, PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  PCUSTOMFORM_LIST list = ListOf(ui);
  int before = CurrentEntry(page, IDC_PAPER_SIZE);
  // Holds the custom slot index of the current entry, negative for a standard one: with 13
  // standard rows, entry 14 gives 1. It is read back after the dialog closes.
  list->Selected = before - FIRST_CUSTOM_ENTRY;
  DialogBoxParamW(state->OwnModule, MAKEINTRESOURCEW(IDD_CUSTOM_PAPER), page, CustomPaperDlgProc, reinterpret_cast<LPARAM>(ui));
  ClearCustomSizeItems(page);
  AddCustomSizeItems(page, list, 0, nullptr);
  // A custom slot still selected wins, then the standard entry chosen before, then A4; if before
  // was -1 and no slot is selected, A4 is chosen.
  int entry = ENTRY_A4;
  if (list->Selected >= 0)
    entry = list->Selected + FIRST_CUSTOM_ENTRY;
  else if (before >= 0 && before < FIRST_CUSTOM_ENTRY)
    entry = before;
  SelectPaperSizeItem(page, list, entry);
  UpdatePaperSizeFromCombo(page, ui);
}

// One command; TRUE when it is a change.
BOOL PaperCommand(HWND page, PUIDATA ui, WORD id, WORD code) {
  // Kept to tell whether any step, such as a tray fallback after a size change, moved the source,
  // so that its picture is repainted.
  DEVMODEW& dm = ui->UiDevMode->dmPublic;
  short source = dm.dmDefaultSource;
  switch (id) {
    case IDC_PAPER_SIZE:
      if (code != CBN_SELCHANGE) return FALSE;
      SizeCommand(page, ui);
      break;
    case IDC_PAPER_SOURCE:
      if (code != CBN_SELCHANGE) return FALSE;
      SourceCommand(page, ui);
      InvalidateRect(GetDlgItem(page, IDC_SOURCE_PICTURE), nullptr, TRUE);
      break;
    case IDC_MEDIA_TYPE:
      if (code != CBN_SELCHANGE) return FALSE;
      MediaCommand(page, ui);
      break;
    case IDC_MANUAL_DUPLEX:
      DuplexCommand(page, ui);
      break;
    case IDC_PAPER_CUSTOM:
      CustomCommand(page, ui);
      break;
    default:
      return FALSE;
  }
  if (dm.dmDefaultSource != source) InvalidateRect(GetDlgItem(page, IDC_SOURCE_PICTURE), nullptr, TRUE);
  // Repaints the page without erasing, so WM_PAINT redraws the preview for the new settings.
  InvalidateRect(page, nullptr, FALSE);
  return TRUE;
}

}  // namespace

// The work is bracketed by Begin and EndInitialising. The first call adds the standard size,
// source and media names; every call clears and reloads the custom entries and then selects
// entries from the device mode.
void InitPaperPage(PUIDATA ui, HWND page, BOOL firstTime) {
  PUISTATE state = UiStateOf(ui);
  BeginInitialising(ui);
  const DEVMODEW& dm = ui->UiDevMode->dmPublic;
  if (firstTime) {
    UINT strings[UI_PAPER_COUNT];
    for (int i = 0; i < UI_PAPER_COUNT; ++i) strings[i] = UiPaperList[i].StringId;
    AddNames(page, IDC_PAPER_SIZE, state->ResourceModule, strings, UI_PAPER_COUNT);
  }
  int entry = PaperEntry(dm.dmPaperSize);
  // An unlisted size starts at entry 0; LoadCustomForms takes entry by address and can replace it
  // with a custom entry.
  if (entry < 0) entry = 0;
  ClearCustomSizeItems(page);
  LoadCustomForms(page, ui, &entry);
  SelectPaperSizeItem(page, ListOf(ui), entry);
  if (firstTime) {
    AddChoiceNames(page, IDC_PAPER_SOURCE, state->ResourceModule, UiSourceList);
    AddChoiceNames(page, IDC_MEDIA_TYPE, state->ResourceModule, UiMediaList);
  }
  SelectChoices(page, dm);
  // The preset combo is filled once from the shared state, so this page has no pending preset
  // changes.
  if (firstTime && state->Presets) {
    FillPresetCombo(page, state->Presets);
    state->Presets->PageFlags[PAGE_PAPER] = 0;
  }
  EndInitialising(ui);
}

void RefreshPaperPage(HWND page, PUIDATA ui) {
  BeginInitialising(ui);
  const DEVMODEW& dm = ui->UiDevMode->dmPublic;
  PCUSTOMFORM_LIST list = ListOf(ui);
  int entry = PaperEntry(dm.dmPaperSize);
  // Not a standard size: the custom entries are searched for a slot whose form carries this paper
  // id, and that slot becomes the list's selection.
  if (entry < 0) {
    HWND combo = GetDlgItem(page, IDC_PAPER_SIZE);
    int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = FIRST_CUSTOM_ENTRY; i < count && entry < 0; ++i) {
      int slot = EntrySlot(combo, list, i);
      if (slot >= 0 && static_cast<SHORT>(list->Slots[slot].Form.FormPaperId) == dm.dmPaperSize) {
        entry = i;
        list->Selected = i - FIRST_CUSTOM_ENTRY;
      }
    }
  }
  SelectPaperSizeItem(page, list, entry < 0 ? ENTRY_A4 : entry);
  SelectChoices(page, dm);
  EndInitialising(ui);
}

// A standard entry converts its row from 0.001 mm to the device mode's 0.1 mm: A4 gives 210000/100
// = 2100 by 297000/100 = 2970. A custom entry copies its slot's form. Returns 1 in every case,
// even when a custom entry has no slot and nothing changes.
int UpdatePaperSizeFromCombo(HWND page, PUIDATA ui) {
  DEVMODEW& dm = ui->UiDevMode->dmPublic;
  PCUSTOMFORM_LIST list = ListOf(ui);
  int entry = CurrentEntry(page, IDC_PAPER_SIZE);
  WCHAR text[SIZE_TEXT_CHARS] = {};
  if (entry >= 0 && entry < FIRST_CUSTOM_ENTRY) {
    const UI_PAPER& paper = UiPaperList[entry];
    dm.dmPaperSize = paper.PaperSize;
    dm.dmPaperWidth = static_cast<short>(paper.Width / 100);
    dm.dmPaperLength = static_cast<short>(paper.Length / 100);
    CopyStringZeroFill(dm.dmFormName, nullptr, CCHFORMNAME);
    // The renderer takes the size by its id only when the device mode says so.
    dm.dmFields = (dm.dmFields | DM_PAPERSIZE) & ~DM_FORMNAME;
    FormatPaperSizeText(text, paper.Width, paper.Length);
  } else {
    int slot = EntrySlot(GetDlgItem(page, IDC_PAPER_SIZE), list, entry);
    if (slot < 0) return 1;
    CopyCustomFormToDevmode(&list->Slots[slot].Form, &dm);
    FormatPaperSizeText(text, list->Slots[slot].Form.FormWidth, list->Slots[slot].Form.FormHeight);
  }
  SetDlgItemTextW(page, IDC_PAPER_SIZE_TEXT, text);
  return 1;
}

// Returns 1 only when the stored source changes; no selection, an out-of-range entry or the same
// value leave the device mode as it is and return 0.
int UpdateSourceFromCombo(HWND page, DEVMODEW* dm) {
  int entry = CurrentEntry(page, IDC_PAPER_SOURCE);
  if (entry < 0 || entry >= UI_SOURCE_COUNT) return 0;
  short value = UiSourceList[entry].Value;
  if (dm->dmDefaultSource == value) return 0;
  dm->dmDefaultSource = value;
  return 1;
}

int UpdateMediaFromCombo(HWND page, DEVMODEW* dm) {
  int entry = CurrentEntry(page, IDC_MEDIA_TYPE);
  if (entry < 0 || entry >= UI_MEDIA_COUNT) return 0;
  DWORD value = static_cast<DWORD>(UiMediaList[entry].Value);
  if (dm->dmMediaType == value) return 0;
  dm->dmMediaType = value;
  return 1;
}

UINT SourcePictureId(short source) {
  switch (source) {
    case 4: return SOURCE_PICTURE_MANUAL;
    case 7: return SOURCE_PICTURE_AUTO;
    case 14: return SOURCE_PICTURE_MAIN;
    default: return 0;
  }
}

// Loads the picture on each paint, stretches it over the whole item rectangle and combines it with
// SRCAND, so its dark parts darken what is already drawn.
void DrawSourcePicture(PUIDATA ui, const DRAWITEMSTRUCT* item) {
  PUISTATE state = UiStateOf(ui);
  if (!state || !item) return;
  UINT id = SourcePictureId(ui->UiDevMode->dmPublic.dmDefaultSource);
  if (!id) return;
  HBITMAP bitmap = LoadBitmapW(state->OwnModule, MAKEINTRESOURCEW(id));
  if (!bitmap) return;
  BITMAP info = {};
  GetObjectW(bitmap, sizeof info, &info);
  HDC mem = CreateCompatibleDC(item->hDC);
  HGDIOBJ old = SelectObject(mem, bitmap);
  const RECT& r = item->rcItem;
  StretchBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, info.bmWidth, info.bmHeight, SRCAND);
  // The bitmap is selected out before the DC and the bitmap are deleted, because a bitmap still
  // selected into a DC cannot be deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bitmap);
}

INT_PTR PaperPageOnNotify(HWND page, const NMHDR* hdr) { return PageOnNotify(page, hdr, &PaperConduct); }

INT_PTR CALLBACK PaperPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND: {
      PUIDATA ui = PageUIData(hwnd);
      WORD id = LOWORD(wParam);
      // The logo and the preset controls, and any command that arrives before the page has its
      // data, go to the shared default handler.
      if (!ui || !UiStateOf(ui) || id == IDC_LOGO || id == IDC_PRESET_BUTTON || id == IDC_PRESET_COMBO)
        return PageDialogDefault(hwnd, msg, wParam, lParam, &PaperConduct);
      PageCommandDone(hwnd, ui, PaperCommand(hwnd, ui, id, HIWORD(wParam)), FALSE);
      return 0;
    }
    case WM_NOTIFY:
      return PaperPageOnNotify(hwnd, reinterpret_cast<const NMHDR*>(lParam));
    case WM_PAINT:
      DrawPagePreview(hwnd);
      return 0;
    case WM_DRAWITEM:
      if (wParam == IDC_SOURCE_PICTURE) DrawSourcePicture(PageUIData(hwnd), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    default:
      return PageDialogDefault(hwnd, msg, wParam, lParam, &PaperConduct);
  }
}
