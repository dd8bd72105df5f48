// The Basic page (dialog 500): orientation, copies, collation, reverse order and resolution,
// the collate picture and the page preview.
#include "basic_page.h"

#include "page_preview.h"
#include "rv442ui.h"

namespace {

// The copies range 1 to 99 is used in four places: the spin range, the clamp in StoreBasicPage,
// the undo check in BasicCommand and the reset in InitBasicPage. The two-character text limit
// matches its largest value.
#define COPIES_MIN 1
#define COPIES_MAX 99

// These are bitmap resource ids for LoadBitmapW. CollatePictureIds picks one mask and one picture
// from them, and DrawCollatePicture draws that mask and then that picture.
#define COLLATE_MASK 4003
#define UNCOLLATE_MASK 4004
#define COLLATE_REVERSE_PICTURE 4001
#define COLLATE_PICTURE 4010
#define UNCOLLATE_REVERSE_PICTURE 4002
#define UNCOLLATE_PICTURE 4005

// Set while the copies edit takes back an entry (the sheet's one thread).
BOOL UndoingCopies = FALSE;

// Any state where neither 300 nor 1200 is checked gives 600, including no button checked at all.
short ChosenResolution(HWND page) {
  if (IsDlgButtonChecked(page, IDC_RES_300) == BST_CHECKED) return 300;
  if (IsDlgButtonChecked(page, IDC_RES_1200) == BST_CHECKED) return 1200;
  return 600;
}

// Whatever the page shows, the colour is always forced to monochrome here.
void StoreBasicPage(HWND page, PUIDATA ui) {
  DEVMODEW& dm = ui->UiDevMode->dmPublic;
  // Whatever was pasted in, the device mode takes a count within the range.
  dm.dmCopies = static_cast<short>(GetDlgItemIntClamped(page, IDC_COPIES, COPIES_MIN, COPIES_MAX));
  dm.dmColor = DMCOLOR_MONOCHROME;
  // Both fields get the same dpi. For example, with 1200 checked, dmPrintQuality and dmYResolution
  // are both 1200.
  dm.dmPrintQuality = dm.dmYResolution = ChosenResolution(page);
}

// The same table goes to PageOnNotify and PageDialogDefault, so both reach this page's init and
// store routines.
const PAGE_CONDUCT BasicConduct = {PAGE_BASIC, InitBasicPage, nullptr, StoreBasicPage, nullptr};

// One command; TRUE when it wrote a setting into the device mode.
BOOL BasicCommand(HWND page, PUIDATA ui, WORD id, WORD code) {
  DEVMODEW& dm = ui->UiDevMode->dmPublic;
  DEVMODE_PRIV& priv = ui->UiDevMode->dmPrivate;
  switch (id) {
    case IDC_PORTRAIT:
    case IDC_LANDSCAPE:
      dm.dmOrientation = id == IDC_PORTRAIT ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
      // The page preview is painted in WM_PAINT through DrawPagePreview, so invalidating the whole
      // page redraws it with the new orientation, without erasing the background.
      InvalidateRect(page, nullptr, FALSE);
      return TRUE;
    case IDC_COPIES: {
      // The undo below sends its own update; putting the old number back changes nothing.
      if (code != EN_UPDATE || UndoingCopies) return FALSE;
      // With no success flag, empty or non-numeric text reads as 0. The signed read turns "-5"
      // into -5. Both fall below COPIES_MIN and are undone.
      int copies = static_cast<int>(GetDlgItemInt(page, IDC_COPIES, nullptr, TRUE));
      // No number, 0 or one out of range (pasted) is taken back at once.
      if (copies < COPIES_MIN || copies > COPIES_MAX) {
        UndoingCopies = TRUE;
        // For example, pasting "0" over "3" gives 0, and the undo puts "3" back. The device mode
        // keeps 3.
        SendDlgItemMessageW(page, IDC_COPIES, EM_UNDO, 0, 0);
        UndoingCopies = FALSE;
        return FALSE;
      }
      dm.dmCopies = static_cast<short>(copies);
      return TRUE;
    }
    case IDC_COLLATE:
      dm.dmCollate = IsDlgButtonChecked(page, IDC_COLLATE) == BST_CHECKED ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
      InvalidateRect(GetDlgItem(page, IDC_COLLATE_PICTURE), nullptr, TRUE);
      return TRUE;
    case IDC_REVERSE:
      priv.ReverseOrder = IsDlgButtonChecked(page, IDC_REVERSE) == BST_CHECKED ? 1 : 0;
      InvalidateRect(GetDlgItem(page, IDC_COLLATE_PICTURE), nullptr, TRUE);
      return TRUE;
    case IDC_RES_300:
    case IDC_RES_600:
    case IDC_RES_1200: {
      short dpi = ChosenResolution(page);
      // Clicking the radio that is already chosen reports no change.
      if (dpi == dm.dmPrintQuality) return FALSE;
      dm.dmPrintQuality = dm.dmYResolution = dpi;
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

void InitBasicPage(HWND page, PUIDATA ui, BOOL firstTime) {
  BeginInitialising(ui);
  DEVMODEW& dm = ui->UiDevMode->dmPublic;
  CheckRadioButton(page, IDC_PORTRAIT, IDC_LANDSCAPE, dm.dmOrientation == DMORIENT_PORTRAIT ? IDC_PORTRAIT : IDC_LANDSCAPE);
  // A stored count outside 1 to 99 is reset to 1 before it is shown. Otherwise the edit would show
  // a number that the undo check would refuse.
  if (dm.dmCopies < COPIES_MIN || dm.dmCopies > COPIES_MAX) dm.dmCopies = 1;
  if (firstTime) {
    // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, so the spin
    // runs 1 to 99.
    SendDlgItemMessageW(page, IDC_COPIES_SPIN, UDM_SETRANGE, 0, MAKELPARAM(COPIES_MAX, COPIES_MIN));
    SendDlgItemMessageW(page, IDC_COPIES, EM_LIMITTEXT, 2, 0);
  }
  SetDlgItemInt(page, IDC_COPIES, static_cast<UINT>(dm.dmCopies), FALSE);
  CheckDlgButton(page, IDC_COLLATE, dm.dmCollate == DMCOLLATE_TRUE ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, IDC_REVERSE, ui->UiDevMode->dmPrivate.ReverseOrder == 1 ? BST_CHECKED : BST_UNCHECKED);
  // Any quality other than 300 or 1200 shows as 600, which matches the default of
  // ChosenResolution.
  int resolution = dm.dmPrintQuality == 300 ? IDC_RES_300 : dm.dmPrintQuality == 1200 ? IDC_RES_1200 : IDC_RES_600;
  CheckRadioButton(page, IDC_RES_300, IDC_RES_1200, resolution);
  if (firstTime) {
    PPRESET_STATE presets = UiStateOf(ui)->Presets;
    FillPresetCombo(page, presets);
    presets->PageFlags[PAGE_BASIC] = 0;
  }
  EndInitialising(ui);
}

// Collation picks the mask and reversal picks the picture. For example, collate off with reverse
// on gives mask 4004 and picture 4002; collate on without reverse gives 4003 and 4010.
void CollatePictureIds(const DRIVER_DEVMODE* dm, UINT* mask, UINT* picture) {
  BOOL reverse = dm->dmPrivate.ReverseOrder == 1;
  if (dm->dmPublic.dmCollate == DMCOLLATE_TRUE) {
    *mask = COLLATE_MASK;
    *picture = reverse ? COLLATE_REVERSE_PICTURE : COLLATE_PICTURE;
  } else {
    *mask = UNCOLLATE_MASK;
    *picture = reverse ? UNCOLLATE_REVERSE_PICTURE : UNCOLLATE_PICTURE;
  }
}

void DrawCollatePicture(PUIDATA ui, const DRAWITEMSTRUCT* item) {
  PUISTATE state = UiStateOf(ui);
  // Only whole-item redraws paint; selection and focus actions draw nothing.
  if (!state || !item || item->itemAction != ODA_DRAWENTIRE) return;
  UINT ids[2];
  CollatePictureIds(ui->UiDevMode, &ids[0], &ids[1]);
  HDC mem = CreateCompatibleDC(item->hDC);
  int w = item->rcItem.right - item->rcItem.left, h = item->rcItem.bottom - item->rcItem.top;
  // SRCAND first darkens the item through the mask, then SRCINVERT XORs the picture onto it. Both
  // are copied unstretched at the item's size from the origin.
  const DWORD rops[2] = {SRCAND, SRCINVERT};
  for (int i = 0; i < 2; ++i) {
    HBITMAP bitmap = LoadBitmapW(state->ResourceModule, MAKEINTRESOURCEW(ids[i]));
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(item->hDC, 0, 0, w, h, mem, 0, 0, rops[i]);
    // The old bitmap is selected back before DeleteObject, because a bitmap still selected into a
    // DC cannot be deleted.
    SelectObject(mem, old);
    DeleteObject(bitmap);
  }
  DeleteDC(mem);
}

INT_PTR BasicPageOnNotify(HWND page, const NMHDR* hdr) { return PageOnNotify(page, hdr, &BasicConduct); }

INT_PTR CALLBACK BasicPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND: {
      PUIDATA ui = PageUIData(hwnd);
      WORD id = LOWORD(wParam);
      // The logo, the preset controls and a page without state go to the shared handler. Every
      // other command goes through BasicCommand, and its change result goes to PageCommandDone.
      if (!ui || !UiStateOf(ui) || id == IDC_LOGO || id == IDC_PRESET_BUTTON || id == IDC_PRESET_COMBO)
        return PageDialogDefault(hwnd, msg, wParam, lParam, &BasicConduct);
      PageCommandDone(hwnd, ui, BasicCommand(hwnd, ui, id, HIWORD(wParam)), FALSE);
      return 0;
    }
    case WM_NOTIFY:
      return BasicPageOnNotify(hwnd, reinterpret_cast<const NMHDR*>(lParam));
    case WM_PAINT:
      DrawPagePreview(hwnd);
      return 0;
    case WM_DRAWITEM:
      // TRUE is returned for every owner-drawn item, though only the collate picture is drawn.
      if (wParam == IDC_COLLATE_PICTURE) DrawCollatePicture(PageUIData(hwnd), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    default:
      return PageDialogDefault(hwnd, msg, wParam, lParam, &BasicConduct);
  }
}
