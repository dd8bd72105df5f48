// The Background page (dialog 513): a text watermark from the watermark list or a bitmap
// overlay from the overlay list, on every page or the first only.
#include <cstring>

#include "background_page.h"

#include "page_preview.h"

// A string resource, loaded as the name given to the list loader for the "(none)" entry.
#define NO_WATERMARK_STRING 2027
#define KIND_TEXT 0
#define KIND_BITMAP 1

namespace {

// Declared ahead because BackgroundConduct names it before its definition.
void InitBackgroundPage(HWND page, PUIDATA ui, BOOL firstTime);

// The watermark list is saved first, then the page's choices go into the devmode, then the overlay
// list is saved.
void StoreBackgroundPage(HWND page, PUIDATA ui) {
  SaveWatermarkList();
  CaptureBackgroundSettings(page, ui);
  SaveOverlayList(UiStateOf(ui)->OverlayList);
}

// The page id, then the init, capture and store callbacks for the shared page code; the last
// callback is absent.
const PAGE_CONDUCT BackgroundConduct = {PAGE_BACKGROUND, InitBackgroundPage, CaptureBackgroundSettings,
                                        StoreBackgroundPage, nullptr};

HWND WatermarkListBox(HWND page) { return GetDlgItem(page, IDC_WATERMARK_LIST); }

void RepaintPreview(HWND page) { InvalidateRect(GetDlgItem(page, IDC_WATERMARK_PREVIEW), nullptr, TRUE); }

void SelectWatermarkSlot(HWND page, int slot) {
  HWND list = WatermarkListBox(page);
  // List positions need not equal slots once items are re-added, so the entry is found through its
  // item data.
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(FindEntryOfSlot(list, FALSE, slot)), 0);
}

// The item of the list's selection; item 0 without one.
int SelectedWatermark(HWND page) {
  int slot = SelectedSlot(WatermarkListBox(page), FALSE);
  // A slot that is out of range or unused falls back to 0, the "(none)" item.
  return slot > 0 && slot < WATERMARK_SLOTS && WatermarkList[slot].Used ? slot : 0;
}

void ShowItemOfDevmode(HWND page, PUIDATA ui) {
  const DEVMODE_WATERMARK& block = ui->UiDevMode->dmPrivate.Watermark;
  // An empty name selects "(none)"; a block that matches no item also gives 0.
  int slot = block.WatermarkName[0] ? FindWatermarkItem(&block) : 0;
  SelectWatermarkSlot(page, slot);
  // EditedWatermark follows the shown item, so Remove acts on it.
  UiStateOf(ui)->EditedWatermark = WatermarkList[slot];
}

void ShowChoices(HWND page, PUIDATA ui) {
  const DEVMODE_PRIV& priv = ui->UiDevMode->dmPrivate;
  // Only 2 (first page only) checks the box; 0 and 1 leave it clear.
  CheckDlgButton(page, IDC_FIRST_PAGE_ONLY, priv.WatermarkPages == 2 ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(page, IDC_TEXT_WATERMARK, IDC_BITMAP_OVERLAY,
                   priv.BackgroundKind == KIND_TEXT ? IDC_TEXT_WATERMARK : IDC_BITMAP_OVERLAY);
}

void InitBackgroundPage(HWND page, PUIDATA ui, BOOL firstTime) {
  // Later activations only show the devmode again; the lists are loaded and filled once.
  if (!firstTime) {
    RefreshBackgroundPage(page, ui);
    return;
  }
  BeginInitialising(ui);
  PUISTATE state = UiStateOf(ui);
  LoadStringW(state->ResourceModule, NO_WATERMARK_STRING, state->NoWatermarkName, 10);
  LoadWatermarkList(state->NoWatermarkName);
  LastWatermark = static_cast<WORD>(WatermarkCount - 1);
  HWND list = WatermarkListBox(page);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (int slot = 0; slot < WatermarkCount; ++slot) {
    // Each entry carries its slot as item data; a failed insert is skipped.
    LRESULT entry = SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(slot), reinterpret_cast<LPARAM>(WatermarkList[slot].Name));
    if (entry >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(entry), slot);
  }
  ShowItemOfDevmode(page, ui);
  // ShowChoices must run before EnableBackgroundControls, which reads the radio buttons it sets.
  ShowChoices(page, ui);
  LoadOverlayList(page, ui);
  EnableBackgroundControls(page);
  FillPresetCombo(page, state->Presets);
  // Clears this page's flag in the presets once the combo is filled.
  state->Presets->PageFlags[PAGE_BACKGROUND] = 0;
  EndInitialising(ui);
}

// Runs the editor on EditedWatermark; TRUE after OK.
BOOL RunWatermarkEditor(HWND page, PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  // The editor receives ui as its init parameter, and only a dialog result of 1 counts as OK.
  return DialogBoxParamW(state->OwnModule, MAKEINTRESOURCEW(IDD_WATERMARK_EDITOR), page, WatermarkDlgProc,
                         reinterpret_cast<LPARAM>(ui)) == 1;
}

void NewWatermark(HWND page, PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  state->WatermarkIsNew = 1;
  // A new item starts from slot 0's values under the name "Watermark".
  state->EditedWatermark = WatermarkList[0];
  CopyStringZeroFill(state->EditedWatermark.Name, u"Watermark", WATERMARK_CHARS);
  if (RunWatermarkEditor(page, ui)) {
    AddWatermarkItem(page, &state->EditedWatermark);
    // Edit and Remove follow what is selected now: a full list keeps "(none)" selected.
    EnableWatermarkButtons(page, SelectedWatermark(page) != 0);
  }
  // Repainted whether or not the editor was confirmed.
  RepaintPreview(page);
}

void EditWatermark(HWND page, PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  int slot = SelectedWatermark(page);
  if (slot == 0) return;  // "(none)" is not edited
  state->WatermarkIsNew = 0;
  state->EditedWatermark = WatermarkList[slot];
  if (RunWatermarkEditor(page, ui)) {
    WATERMARK& item = WatermarkList[slot];
    // The list link and Used are kept over the edited copy, which may carry other values.
    INT next = item.Next;
    item = state->EditedWatermark;
    item.Used = 1;
    item.Next = next;
    HWND list = WatermarkListBox(page);
    // The entry is deleted and added again so a changed name shows. Item data and the selection
    // follow its new position.
    SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(FindEntryOfSlot(list, FALSE, slot)), 0);
    LRESULT entry = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.Name));
    if (entry >= 0) {
      SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(entry), slot);
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    }
  }
  RepaintPreview(page);
}

// One command; TRUE when it counts as a change.
BOOL BackgroundCommand(HWND page, PUIDATA ui, WORD id, WORD code) {
  PUISTATE state = UiStateOf(ui);
  DEVMODE_PRIV& priv = ui->UiDevMode->dmPrivate;
  switch (id) {
    case IDC_WATERMARK_LIST: {
      if (code != LBN_SELCHANGE) return FALSE;
      int slot = SelectedWatermark(page);
      state->EditedWatermark = WatermarkList[slot];
      EnableWatermarkButtons(page, slot != 0);
      RepaintPreview(page);
      return TRUE;
    }
    case IDC_WATERMARK_NEW:
      if (code != BN_CLICKED) return FALSE;
      NewWatermark(page, ui);
      return TRUE;
    case IDC_WATERMARK_EDIT:
      if (code != BN_CLICKED) return FALSE;
      EditWatermark(page, ui);
      return TRUE;
    case IDC_WATERMARK_REMOVE:
      if (code != BN_CLICKED) return FALSE;
      // Removes the item held in EditedWatermark, which follows the list's selection.
      RemoveWatermarkItem(page, &state->EditedWatermark);
      return TRUE;
    case IDC_FIRST_PAGE_ONLY:
      if (code != BN_CLICKED) return FALSE;
      // Unchecking gives 1 (every page); this box never sets 0.
      priv.WatermarkPages = IsDlgButtonChecked(page, IDC_FIRST_PAGE_ONLY) == BST_CHECKED ? 2 : 1;
      return TRUE;
    case IDC_TEXT_WATERMARK:
    case IDC_BITMAP_OVERLAY: {
      if (code != BN_CLICKED) return FALSE;
      DWORD kind = IsDlgButtonChecked(page, IDC_TEXT_WATERMARK) == BST_CHECKED ? KIND_TEXT : KIND_BITMAP;
      // Clicking the radio button that is already on repaints the preview but is not a change.
      BOOL changed = kind != priv.BackgroundKind;
      if (changed) {
        priv.BackgroundKind = kind;
        EnableBackgroundControls(page);
      }
      RepaintPreview(page);
      return changed;
    }
    case IDC_OVERLAY_LIST: {
      // Delete is refreshed on any notification and enabled only for a slot above 0. Only a
      // selection change counts.
      EnableWindow(GetDlgItem(page, IDC_OVERLAY_DELETE), SelectedSlot(GetDlgItem(page, IDC_OVERLAY_LIST), TRUE) > 0);
      return code == CBN_SELCHANGE;
    }
    case IDC_OVERLAY_SPECIFY:
      if (code != BN_CLICKED) return FALSE;
      BrowseOverlayFile(page, state->OverlayList);
      return TRUE;
    case IDC_OVERLAY_DELETE:
      if (code != BN_CLICKED) return FALSE;
      RemoveOverlayItem(page, state->OverlayList);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void RefreshBackgroundPage(HWND page, PUIDATA ui) {
  BeginInitialising(ui);
  // Choices come first because EnableBackgroundControls reads the radio buttons.
  ShowChoices(page, ui);
  ShowItemOfDevmode(page, ui);
  RepaintPreview(page);
  SelectOverlayOfPath(page, ui);
  EnableBackgroundControls(page);
  EndInitialising(ui);
}

void EnableWatermarkButtons(HWND page, BOOL enable) {
  EnableWindow(GetDlgItem(page, IDC_WATERMARK_REMOVE), enable);
  EnableWindow(GetDlgItem(page, IDC_WATERMARK_EDIT), enable);
}

void EnableBackgroundControls(HWND page) {
  BOOL text = IsDlgButtonChecked(page, IDC_TEXT_WATERMARK) == BST_CHECKED;
  HWND overlays = GetDlgItem(page, IDC_OVERLAY_LIST);
  EnableWindow(WatermarkListBox(page), text);
  // A full list takes no new item: New would make one only to drop it.
  EnableWindow(GetDlgItem(page, IDC_WATERMARK_NEW), text && WatermarkCount < WATERMARK_SLOTS);
  EnableWindow(overlays, !text);
  EnableWindow(GetDlgItem(page, IDC_OVERLAY_SPECIFY), !text);
  if (text) {
    EnableWatermarkButtons(page, SelectedWatermark(page) != 0);
    // In text mode the overlay combo returns to its slot 0 entry, with Delete off.
    SendMessageW(overlays, CB_SETCURSEL, static_cast<WPARAM>(FindEntryOfSlot(overlays, TRUE, 0)), 0);
    EnableWindow(GetDlgItem(page, IDC_OVERLAY_DELETE), FALSE);
  } else {
    EnableWatermarkButtons(page, FALSE);
    EnableWindow(GetDlgItem(page, IDC_OVERLAY_DELETE), SelectedSlot(overlays, TRUE) > 0);
    // In bitmap mode the watermark list returns to "(none)" and EditedWatermark with it, so
    // capture then stores an empty name.
    SelectWatermarkSlot(page, 0);
    if (PUISTATE state = UiStateOf(PageUIData(page))) state->EditedWatermark = WatermarkList[0];
  }
}

// Slot 0 is never matched. The first slot equal in all seven fields wins, and 0 means none.
int FindWatermarkItem(const DEVMODE_WATERMARK* block) {
  // The block's strings need not end within their fields.
  WCHAR name[WATERMARK_CHARS], text[WATERMARK_CHARS], face[WATERMARK_CHARS];
  CopyStringZeroFill(name, block->WatermarkName, WATERMARK_CHARS);
  CopyStringZeroFill(text, block->WatermarkText, WATERMARK_CHARS);
  CopyStringZeroFill(face, block->WatermarkFace, WATERMARK_CHARS);
  for (int slot = 1; slot < WATERMARK_SLOTS; ++slot) {
    const WATERMARK& item = WatermarkList[slot];
    if (item.Used && lstrcmpW(item.Name, name) == 0 && lstrcmpW(item.Text, text) == 0 &&
        lstrcmpW(item.FaceName, face) == 0 && item.GreyPercent == block->WatermarkDensity &&
        item.PointSize == block->WatermarkSize && item.Style == block->WatermarkStyle && item.Angle == block->WatermarkAngle)
      return slot;
  }
  return 0;
}

void StoreSelectedWatermark(HWND page, PDEVMODE_WATERMARK block) {
  int slot = SelectedWatermark(page);
  // "(none)" empties only the name and text; face, density, size, style and angle keep their
  // values.
  if (slot == 0) {
    block->WatermarkName[0] = 0;
    block->WatermarkText[0] = 0;
    return;
  }
  const WATERMARK& item = WatermarkList[slot];
  CopyStringZeroFill(block->WatermarkName, item.Name, WATERMARK_CHARS);
  CopyStringZeroFill(block->WatermarkText, item.Text, WATERMARK_CHARS);
  CopyStringZeroFill(block->WatermarkFace, item.FaceName, WATERMARK_CHARS);
  block->WatermarkDensity = item.GreyPercent;
  block->WatermarkSize = item.PointSize;
  block->WatermarkStyle = item.Style;
  block->WatermarkAngle = item.Angle;
}

void CaptureBackgroundSettings(HWND page, PUIDATA ui) {
  DEVMODE_PRIV& priv = ui->UiDevMode->dmPrivate;
  StoreSelectedWatermark(page, &priv.Watermark);
  const POVERLAY_ENTRY list = UiStateOf(ui)->OverlayList;
  int slot = SelectedSlot(GetDlgItem(page, IDC_OVERLAY_LIST), TRUE);
  // Only a used slot in range stores its path; otherwise the path is emptied.
  if (slot > 0 && slot < OVERLAY_SLOTS && list[slot].Used) {
    CopyStringZeroFill(priv.OverlayPath, list[slot].FullPath, MAX_PATH);
  } else {
    priv.OverlayPath[0] = 0;
  }
}

void BrowseOverlayFile(HWND page, POVERLAY_ENTRY list) {
  WCHAR path[MAX_PATH] = {}, title[OVERLAY_TITLE_CHARS] = {}, folder[MAX_PATH] = {};
  // The size is passed in bytes. An empty folder leaves the dialog at its own starting folder.
  GetDriverDirectory(folder, sizeof folder);
  OPENFILENAMEW ofn;
  memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = page;
  // The literal's own terminator after the last \0 ends the filter list with the two zeros it
  // needs.
  ofn.lpstrFilter = u"BMP File\0*.BMP\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = OVERLAY_TITLE_CHARS;
  ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
  // The chosen file must exist, and OFN_NOCHANGEDIR keeps the process's current folder.
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
              OFN_LONGNAMES;
  // Cancel adds nothing.
  if (GetOpenFileNameW(&ofn)) AddOverlayItem(page, path, title, list);
}

void DrawLogoButton(PUIDATA ui, const DRAWITEMSTRUCT* item) {
  PUISTATE state = UiStateOf(ui);
  if (!state || !item) return;
  HDC mem = CreateCompatibleDC(item->hDC);
  HBITMAP bitmap = LoadBitmapW(state->OwnModule, MAKEINTRESOURCEW(LOGO_BITMAP));
  HGDIOBJ old = SelectObject(mem, bitmap);
  // A fixed 117 by 20 area; SRCAND keeps the button face showing where the bitmap is white.
  BitBlt(item->hDC, 0, 0, 117, 20, mem, 0, 0, SRCAND);
  SelectObject(mem, old);
  // The bitmap is deleted only after it has been selected out of the memory DC.
  DeleteObject(bitmap);
  DeleteDC(mem);
}

INT_PTR BackgroundPageOnNotify(HWND page, const NMHDR* hdr) { return PageOnNotify(page, hdr, &BackgroundConduct); }

INT_PTR CALLBACK BackgroundPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND: {
      PUIDATA ui = PageUIData(hwnd);
      WORD id = LOWORD(wParam);
      // Missing state and the logo and preset controls go to the shared handler; every other
      // command is this page's own.
      if (!ui || !UiStateOf(ui) || id == IDC_LOGO || id == IDC_PRESET_BUTTON || id == IDC_PRESET_COMBO)
        return PageDialogDefault(hwnd, msg, wParam, lParam, &BackgroundConduct);
      PageCommandDone(hwnd, ui, BackgroundCommand(hwnd, ui, id, HIWORD(wParam)), FALSE);
      return TRUE;
    }
    case WM_NOTIFY:
      return BackgroundPageOnNotify(hwnd, reinterpret_cast<const NMHDR*>(lParam));
    case WM_DRAWITEM: {
      PUIDATA ui = PageUIData(hwnd);
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // The preview and the logo are drawn here; any other item still reports the message as
      // handled.
      if (wParam == IDC_WATERMARK_PREVIEW) DrawWatermarkPreviewItem(ui, item);
      else if (wParam == IDC_LOGO) DrawLogoButton(ui, item);
      return TRUE;
    }
    default:
      return PageDialogDefault(hwnd, msg, wParam, lParam, &BackgroundConduct);
  }
}
