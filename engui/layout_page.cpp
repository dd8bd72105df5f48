// The Layout page (dialog 506): pages per sheet or poster, border, page order, booklet, the
// scale edit and scroll bar, density and the four effects, kept consistent by the enabling
// rules and refused when they exclude each other.
#include "layout_page.h"

#include "page_preview.h"
#include "rv442ui.h"

namespace {

// Scale runs from 25 to 400 with a page step of 10 and 100 as normal. Density runs from 0 to 4
// with 2 as its default. PAPER_16K is compared against dmPaperSize.
#define SCALE_MIN 25
#define SCALE_MAX 400
#define SCALE_NORMAL 100
#define SCALE_PAGE_STEP 10
#define DENSITY_MIN 0
#define DENSITY_MAX 4
#define DENSITY_NORMAL 2
#define PAPER_16K 262

// String resource ids for the warnings shown by ShowConflict and BookletClicked.
#define STR_CONFLICT_CAPTION 2008
#define STR_MANUAL_DUPLEX_FIRST 2009
#define STR_EXCLUSIVE_LAYOUTS 2010
#define STR_NUP_SCALE 2011
#define STR_BOOKLET_SCALE 2012
#define STR_BOOKLET_PAPER 2019

// StringId is the text loaded into the combo. Value is the number that goes into the device mode.
typedef struct _LIST_ENTRY_TEXT {
  UINT StringId;
  DWORD Value;
} LIST_ENTRY_TEXT;

// The poster entry comes last in the pages list; its value is not a page count.
#define POSTER_VALUE 0
// FillList adds the entries in array order, and SelectedValue uses the combo index directly as the
// array index.
const LIST_ENTRY_TEXT PagesEntries[] = {{1193, 1}, {1194, 2}, {1195, 4}, {1196, 9}, {1161, POSTER_VALUE}};
const LIST_ENTRY_TEXT BorderEntries[] = {{1227, 0}, {1228, 1}, {1229, 2}};
const LIST_ENTRY_TEXT OrderEntries[] = {{1197, 1}, {1198, 2}, {1199, 3}, {1200, 4}};
// The index of the poster entry and of the single-page entry in PagesEntries.
#define POSTER_ENTRY 4
#define ONE_PAGE_ENTRY 0

template <size_t N>
void FillList(HWND page, int id, HMODULE rc, const LIST_ENTRY_TEXT (&entries)[N]) {
  for (const LIST_ENTRY_TEXT& e : entries) {
    WCHAR text[50] = {};
    // A text longer than 49 characters is cut to fit the buffer.
    LoadStringW(rc, e.StringId, text, 50);
    SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

// The entry holding the value, else the first.
template <size_t N>
int EntryOf(const LIST_ENTRY_TEXT (&entries)[N], DWORD value) {
  // For example, a PageOrder of 3 gives entry 2, while an unlisted value such as 7 gives entry 0.
  for (size_t i = 0; i < N; ++i)
    if (entries[i].Value == value) return static_cast<int>(i);
  return 0;
}

// The value of the selected entry; FALSE when nothing valid is selected.
template <size_t N>
BOOL SelectedValue(HWND page, int id, const LIST_ENTRY_TEXT (&entries)[N], int* entry, DWORD* value) {
  LRESULT sel = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
  // CB_ERR (-1) or an index past the array counts as no selection.
  if (sel < 0 || sel >= static_cast<LRESULT>(N)) return FALSE;
  *entry = static_cast<int>(sel);
  *value = entries[sel].Value;
  return TRUE;
}

// The selected entry's value into a field; 1 when the field changed.
template <size_t N>
int TakeListValue(HWND page, int id, const LIST_ENTRY_TEXT (&entries)[N], DWORD* field) {
  int entry = 0;
  DWORD value = 0;
  // An unchanged value returns 0, so the caller sees no change.
  if (!SelectedValue(page, id, entries, &entry, &value) || *field == value) return 0;
  *field = value;
  return 1;
}

BOOL Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void Repaint(HWND page) { InvalidateRect(page, nullptr, FALSE); }

// Enables or disables a control only when its state differs.
void SetEnabled(HWND page, int id, BOOL enabled) {
  HWND control = GetDlgItem(page, id);
  // The negations compare truth values, so any nonzero enabled value counts as equal to TRUE.
  if (control && !IsWindowEnabled(control) != !enabled) EnableWindow(control, enabled);
}

void ScaleOn(HWND page) {
  // Both the arrows and the window itself are enabled.
  EnableScrollBar(GetDlgItem(page, IDC_SCALE_BAR), SB_CTL, ESB_ENABLE_BOTH);
  SetEnabled(page, IDC_SCALE_BAR, TRUE);
  SetEnabled(page, IDC_SCALE, TRUE);
}

// The scale goes back to 100 before it is locked, so that nothing but 100 prints with it off.
void ScaleOff(HWND page, DRIVER_DEVMODE* dm) {
  // The reset to 100 happens only while the edit is still enabled, so a second ScaleOff in a row
  // rewrites nothing.
  if (IsWindowEnabled(GetDlgItem(page, IDC_SCALE))) {
    dm->dmPublic.dmScale = SCALE_NORMAL;
    SetDlgItemInt(page, IDC_SCALE, SCALE_NORMAL, FALSE);
    SetScrollPos(GetDlgItem(page, IDC_SCALE_BAR), SB_CTL, SCALE_NORMAL, TRUE);
  }
  EnableScrollBar(GetDlgItem(page, IDC_SCALE_BAR), SB_CTL, ESB_DISABLE_BOTH);
  SetEnabled(page, IDC_SCALE_BAR, FALSE);
  SetEnabled(page, IDC_SCALE, FALSE);
}

short ClampScale(int scale) {
  // For example, 10 becomes 25, 500 becomes 400, and 150 stays 150.
  return static_cast<short>(scale < SCALE_MIN ? SCALE_MIN : scale > SCALE_MAX ? SCALE_MAX : scale);
}

int ShowConflict(HWND page, PUIDATA ui, UINT message) {
  ShowResMessageBox(page, UiStateOf(ui)->ResourceModule, STR_CONFLICT_CAPTION, message, MB_ICONWARNING);
  // It returns 1 so that the conflict checks can return its result directly.
  return 1;
}

// The scale edit's text changed (typed, pasted, or written by the page).
BOOL ScaleEdited(HWND page, PUIDATA ui) {
  DRIVER_DEVMODE* dm = ui->UiDevMode;
  int typed = static_cast<int>(GetDlgItemInt(page, IDC_SCALE, nullptr, TRUE));
  WCHAR text[8] = {};
  GetDlgItemTextW(page, IDC_SCALE, text, 8);
  // Writing the number back comes here again with the new text, which does the rest.
  if (typed > SCALE_MAX) {
    SetDlgItemInt(page, IDC_SCALE, SCALE_MAX, FALSE);
    return FALSE;
  }
  // A second character means a leading zero on a longer number. For example, "050" becomes "50",
  // while a lone "0" goes on to the clamp.
  if (text[0] == u'0' && text[1]) {
    SetDlgItemInt(page, IDC_SCALE, static_cast<UINT>(typed), TRUE);
    return FALSE;
  }
  // The edit keeps a number below the range while it is typed; the device mode does not.
  dm->dmPublic.dmScale = ClampScale(static_cast<int>(GetDlgItemInt(page, IDC_SCALE, nullptr, FALSE)));
  CheckLayoutConflicts(page, ui);
  Repaint(page);
  return TRUE;
}

BOOL ScaleLeft(HWND page) {
  // When focus leaves, the scroll thumb follows the clamped value. For example, 7 typed puts the
  // thumb at 25.
  int scale = GetDlgItemIntClamped(page, IDC_SCALE, SCALE_MIN, SCALE_MAX);
  SetScrollPos(GetDlgItem(page, IDC_SCALE_BAR), SB_CTL, scale, TRUE);
  return TRUE;
}

// An empty or unreadable density edit keeps the density the device mode has.
BOOL DensityEdited(HWND page, PUIDATA ui) {
  BOOL number = FALSE;
  GetDlgItemInt(page, IDC_DENSITY, &number, TRUE);
  // The flag is FALSE for empty or non-numeric text.
  if (!number) return FALSE;
  // The stored density is clamped to 0 to 4. For example, 9 stores 4.
  DWORD density = static_cast<DWORD>(GetDlgItemIntClamped(page, IDC_DENSITY, DENSITY_MIN, DENSITY_MAX));
  DEVMODE_PRIV& priv = ui->UiDevMode->dmPrivate;
  if (density == priv.Density) return FALSE;
  priv.Density = density;
  return TRUE;
}

void DensityLeft(HWND page, PUIDATA ui) {
  BOOL number = FALSE;
  GetDlgItemInt(page, IDC_DENSITY, &number, TRUE);
  // An empty or unreadable edit shows the stored density again when focus leaves.
  if (!number) SetDlgItemInt(page, IDC_DENSITY, ui->UiDevMode->dmPrivate.Density, FALSE);
}

BOOL BookletClicked(HWND page, PUIDATA ui) {
  DRIVER_DEVMODE* dm = ui->UiDevMode;
  short paper = dm->dmPublic.dmPaperSize;
  BOOL manualDuplex = dm->dmPublic.dmDuplex == DMDUP_MANUAL;
  // A booklet needs manual duplex and Letter, A4 or 16K paper. If either is missing, the box is
  // unchecked and the field cleared, with one warning for each unmet condition, so both warnings
  // can appear.
  BOOL bookletPaper = paper == DMPAPER_LETTER || paper == DMPAPER_A4 || paper == PAPER_16K;
  if (manualDuplex && bookletPaper) {
    dm->dmPrivate.Booklet = Checked(page, IDC_BOOKLET) ? 1 : 0;
    // With the box checked, the second pass of EnableLayoutControls locks the pages and order
    // lists and holds the scale at 100.
    EnableLayoutControls(page, dm);
    return TRUE;
  }
  CheckDlgButton(page, IDC_BOOKLET, BST_UNCHECKED);
  dm->dmPrivate.Booklet = 0;
  if (!manualDuplex) ShowConflict(page, ui, STR_MANUAL_DUPLEX_FIRST);
  if (!bookletPaper) ShowConflict(page, ui, STR_BOOKLET_PAPER);
  return FALSE;
}

BOOL PagesChosen(HWND page, PUIDATA ui) {
  DRIVER_DEVMODE* dm = ui->UiDevMode;
  // The enabling runs first because ScaleOff may put the scale back to 100 once several pages are
  // chosen. Only then is the selection read into the device mode.
  EnableLayoutControls(page, dm);
  UpdatePagesFromCombo(page, dm);
  // A nonzero result means the poster was refused. The combo then goes back to one page, the scale
  // and booklet are enabled again, and the selection is read again as one page.
  if (CheckDuplexPoster(page, ui)) {
    SendDlgItemMessageW(page, IDC_PAGES_PER_SHEET, CB_SETCURSEL, ONE_PAGE_ENTRY, 0);
    ScaleOn(page);
    SetEnabled(page, IDC_BOOKLET, TRUE);
    UpdatePagesFromCombo(page, dm);
  }
  return TRUE;
}

DWORD CheckState(HWND page, int id) { return Checked(page, id) ? 1 : 0; }

// One command; TRUE when it counts as a change.
BOOL LayoutCommand(HWND page, PUIDATA ui, WORD id, WORD code) {
  DRIVER_DEVMODE* dm = ui->UiDevMode;
  DEVMODE_PRIV& priv = dm->dmPrivate;
  switch (id) {
    case IDC_PAGES_PER_SHEET: {
      // The preview is redrawn whether or not the selection changed.
      BOOL change = code == CBN_SELCHANGE && PagesChosen(page, ui);
      Repaint(page);
      return change;
    }
    case IDC_BORDER:
      if (code == CBN_SELCHANGE) {
        EnableLayoutControls(page, dm);
        // The border and order lists redraw the preview, but their commands report no change to
        // PageCommandDone.
        UpdateBorderFromCombo(page, dm);
      }
      Repaint(page);
      return FALSE;
    case IDC_PAGE_ORDER:
      if (code == CBN_SELCHANGE) UpdateOrderFromCombo(page, dm);
      Repaint(page);
      return FALSE;
    case IDC_BOOKLET:
      return code == BN_CLICKED && BookletClicked(page, ui);
    case IDC_INVERT:
    case IDC_ECONOMY:
    case IDC_MIRROR:
    case IDC_ROTATE180: {
      if (code != BN_CLICKED) return FALSE;
      DWORD state = CheckState(page, id);
      // The reference picks the field by control id, and the box's state, 1 or 0, is written into
      // it.
      DWORD& field = id == IDC_INVERT ? priv.Invert : id == IDC_ECONOMY ? priv.Economy : id == IDC_MIRROR ? priv.Mirror : priv.Rotate180;
      field = state;
      Repaint(page);
      return TRUE;
    }
    case IDC_SCALE:
      if (code == EN_CHANGE) return ScaleEdited(page, ui);
      if (code == EN_KILLFOCUS) return ScaleLeft(page);
      return FALSE;
    case IDC_DENSITY:
      if (code == EN_CHANGE) return DensityEdited(page, ui);
      if (code == EN_KILLFOCUS) DensityLeft(page, ui);
      return FALSE;
    default:
      return FALSE;
  }
}

// This table carries the capture and conflict routines, which PageOnNotify and PageDialogDefault
// reach through it.
const PAGE_CONDUCT LayoutConduct = {PAGE_LAYOUT, InitLayoutPage, CaptureLayoutSettings, nullptr, CheckLayoutConflicts};

}  // namespace

// fill is nonzero on the first call. The lists, ranges and text limits are set up once, and the
// selections are set from the device mode on every call.
void InitLayoutPage(HWND page, PUIDATA ui, BOOL fill) {
  BeginInitialising(ui);
  DRIVER_DEVMODE* dm = ui->UiDevMode;
  DEVMODEW& pub = dm->dmPublic;
  DEVMODE_PRIV& priv = dm->dmPrivate;
  HMODULE rc = UiStateOf(ui)->ResourceModule;
  if (fill) {
    FillList(page, IDC_PAGES_PER_SHEET, rc, PagesEntries);
    FillList(page, IDC_BORDER, rc, BorderEntries);
    FillList(page, IDC_PAGE_ORDER, rc, OrderEntries);
  }
  // Poster 1 takes precedence over the page count. A count of 0 without poster shows one page, and
  // any unlisted count falls to entry 0.
  int pagesEntry = priv.Poster == 1 ? POSTER_ENTRY : EntryOf(PagesEntries, priv.PagesPerSheet == POSTER_VALUE ? 1 : priv.PagesPerSheet);
  SendDlgItemMessageW(page, IDC_PAGES_PER_SHEET, CB_SETCURSEL, static_cast<WPARAM>(pagesEntry), 0);
  SendDlgItemMessageW(page, IDC_BORDER, CB_SETCURSEL, static_cast<WPARAM>(EntryOf(BorderEntries, priv.BorderStyle)), 0);
  SendDlgItemMessageW(page, IDC_PAGE_ORDER, CB_SETCURSEL, static_cast<WPARAM>(EntryOf(OrderEntries, priv.PageOrder)), 0);
  CheckDlgButton(page, IDC_BOOKLET, priv.Booklet ? BST_CHECKED : BST_UNCHECKED);

  // An out-of-range scale is shown as 100, but the device mode is not changed here.
  int scale = pub.dmScale >= SCALE_MIN && pub.dmScale <= SCALE_MAX ? pub.dmScale : SCALE_NORMAL;
  HWND bar = GetDlgItem(page, IDC_SCALE_BAR);
  if (fill) {
    // Three characters hold the largest scale, 400.
    SendDlgItemMessageW(page, IDC_SCALE, EM_LIMITTEXT, 3, 0);
    SetScrollRange(bar, SB_CTL, SCALE_MIN, SCALE_MAX, FALSE);
  }
  SetDlgItemInt(page, IDC_SCALE, static_cast<UINT>(scale), FALSE);
  SetScrollPos(bar, SB_CTL, scale, TRUE);

  CheckDlgButton(page, IDC_ROTATE180, priv.Rotate180 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, IDC_INVERT, priv.Invert ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, IDC_ECONOMY, priv.Economy ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, IDC_MIRROR, priv.Mirror ? BST_CHECKED : BST_UNCHECKED);

  if (fill) {
    SendDlgItemMessageW(page, IDC_DENSITY_SPIN, UDM_SETRANGE, 0, MAKELPARAM(DENSITY_MAX, DENSITY_MIN));
    SendDlgItemMessageW(page, IDC_DENSITY, EM_LIMITTEXT, 2, 0);
  }
  // Because the field is unsigned, any stored density above 4 shows as 2.
  DWORD density = priv.Density <= DENSITY_MAX ? priv.Density : DENSITY_NORMAL;
  SetDlgItemInt(page, IDC_DENSITY, density, FALSE);

  // This runs after all values are set, because it reads the pages selection and the booklet box.
  EnableLayoutControls(page, dm);
  if (fill) {
    PPRESET_STATE presets = UiStateOf(ui)->Presets;
    FillPresetCombo(page, presets);
    if (presets) presets->PageFlags[PAGE_LAYOUT] = 0;
  }
  EndInitialising(ui);
}

void EnableLayoutControls(HWND page, DRIVER_DEVMODE* dm) {
  LRESULT selection = SendDlgItemMessageW(page, IDC_PAGES_PER_SHEET, CB_GETCURSEL, 0, 0);
  // No selection (CB_ERR) is treated as one page.
  BOOL onePage = selection == ONE_PAGE_ENTRY || selection < 0;
  BOOL poster = selection == POSTER_ENTRY;
  // First pass: by the pages selection alone.
  SetEnabled(page, IDC_PAGES_PER_SHEET, TRUE);
  SetEnabled(page, IDC_PAGE_ORDER, !onePage && !poster);
  SetEnabled(page, IDC_BORDER, !onePage && !poster);
  if (onePage) {
    ScaleOn(page);
    SetEnabled(page, IDC_BOOKLET, TRUE);
  } else {
    // With several pages or a poster, the scale is locked at 100 and the booklet is cleared and
    // disabled.
    ScaleOff(page, dm);
    // The box and the field go together: a booklet the page no longer offers is not printed.
    CheckDlgButton(page, IDC_BOOKLET, BST_UNCHECKED);
    dm->dmPrivate.Booklet = 0;
    SetEnabled(page, IDC_BOOKLET, FALSE);
  }
  // Second pass: by the booklet box.
  if (Checked(page, IDC_BOOKLET)) {
    SetEnabled(page, IDC_PAGES_PER_SHEET, FALSE);
    SetEnabled(page, IDC_PAGE_ORDER, FALSE);
    SetEnabled(page, IDC_BORDER, TRUE);
    ScaleOff(page, dm);
    SetEnabled(page, IDC_BOOKLET, TRUE);
  }
}

int UpdatePagesFromCombo(HWND page, DRIVER_DEVMODE* dm) {
  int entry = 0;
  DWORD value = 0;
  if (!SelectedValue(page, IDC_PAGES_PER_SHEET, PagesEntries, &entry, &value)) return 0;
  DEVMODE_PRIV& priv = dm->dmPrivate;
  // A poster is stored as one page with Poster set to 1. For example, the poster entry gives 1 and
  // 1, while the 4-page entry gives 4 and 0.
  DWORD pages = entry == POSTER_ENTRY ? 1 : value, poster = entry == POSTER_ENTRY ? 1 : 0;
  if (priv.PagesPerSheet == pages && priv.Poster == poster) return 0;
  priv.PagesPerSheet = pages;
  priv.Poster = poster;
  return 1;
}

int UpdateOrderFromCombo(HWND page, DRIVER_DEVMODE* dm) {
  return TakeListValue(page, IDC_PAGE_ORDER, OrderEntries, &dm->dmPrivate.PageOrder);
}

int UpdateBorderFromCombo(HWND page, DRIVER_DEVMODE* dm) {
  return TakeListValue(page, IDC_BORDER, BorderEntries, &dm->dmPrivate.BorderStyle);
}

void ReadScaleEdit(HWND page, DRIVER_DEVMODE* dm) {
  // The read is signed, so text of "-" or empty clamps to 25.
  dm->dmPublic.dmScale = ClampScale(static_cast<int>(GetDlgItemInt(page, IDC_SCALE, nullptr, TRUE)));
}

void CaptureLayoutSettings(HWND page, PUIDATA ui) { ReadScaleEdit(page, ui->UiDevMode); }

// The checks run in a fixed order, and the first failure shows one warning and returns 1; 0 means
// no conflict. For example, 4 pages with scale 150 gives STR_NUP_SCALE.
int CheckLayoutConflicts(HWND page, PUIDATA ui) {
  const DEVMODEW& pub = ui->UiDevMode->dmPublic;
  const DEVMODE_PRIV& priv = ui->UiDevMode->dmPrivate;
  if (priv.PagesPerSheet != 1) {
    if (priv.Booklet || priv.Poster == 1) return ShowConflict(page, ui, STR_EXCLUSIVE_LAYOUTS);
    if (pub.dmScale != SCALE_NORMAL) return ShowConflict(page, ui, STR_NUP_SCALE);
  }
  // A poster stores a page count of 1, so the block above does not catch it.
  if (priv.Poster == 1) {
    if (priv.Booklet) return ShowConflict(page, ui, STR_EXCLUSIVE_LAYOUTS);
    // A nonzero result from the duplex check returns 1 at once, without a second message here.
    if (CheckDuplexPoster(page, ui)) return 1;
    if (pub.dmScale != SCALE_NORMAL) return ShowConflict(page, ui, STR_NUP_SCALE);
  }
  if (priv.Booklet) {
    if (pub.dmScale != SCALE_NORMAL) return ShowConflict(page, ui, STR_BOOKLET_SCALE);
    if (CheckBookletDuplex(page, ui)) return 1;
    if (CheckBookletPaper(page, ui)) return 1;
  }
  return 0;
}

// A line step is 1 and a page step is 10. Thumb tracking takes the given position, and any other
// code, such as SB_THUMBPOSITION, keeps the current one. For example, SB_PAGELEFT at 30 gives 20,
// and at 28 it clamps to 25.
void OnScaleScroll(HWND page, UINT code, int position) {
  HWND bar = GetDlgItem(page, IDC_SCALE_BAR);
  int pos = GetScrollPos(bar, SB_CTL);
  switch (code) {
    case SB_LINELEFT: pos -= 1; break;
    case SB_LINERIGHT: pos += 1; break;
    case SB_PAGELEFT: pos -= SCALE_PAGE_STEP; break;
    case SB_PAGERIGHT: pos += SCALE_PAGE_STEP; break;
    case SB_LEFT: pos = SCALE_MIN; break;
    case SB_RIGHT: pos = SCALE_MAX; break;
    case SB_THUMBTRACK: pos = position; break;
    default: break;
  }
  pos = ClampScale(pos);
  // Writing the edit raises EN_CHANGE, and ScaleEdited then stores the value in the device mode.
  SetDlgItemInt(page, IDC_SCALE, static_cast<UINT>(pos), FALSE);
  SetScrollPos(bar, SB_CTL, pos, TRUE);
  SetFocus(bar);
}

INT_PTR LayoutPageOnNotify(HWND page, const NMHDR* hdr) { return PageOnNotify(page, hdr, &LayoutConduct); }

INT_PTR CALLBACK LayoutPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND: {
      PUIDATA ui = PageUIData(hwnd);
      WORD id = LOWORD(wParam);
      if (!ui || !UiStateOf(ui) || id == IDC_LOGO || id == IDC_PRESET_BUTTON || id == IDC_PRESET_COMBO)
        return PageDialogDefault(hwnd, msg, wParam, lParam, &LayoutConduct);
      PageCommandDone(hwnd, ui, LayoutCommand(hwnd, ui, id, HIWORD(wParam)), FALSE);
      return 0;
    }
    case WM_HSCROLL:
      // Only the scale bar is handled, and only once the page has UI data. The short cast keeps
      // the 16-bit thumb position signed.
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(hwnd, IDC_SCALE_BAR) && PageUIData(hwnd))
        OnScaleScroll(hwnd, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return 0;
    case WM_NOTIFY:
      return LayoutPageOnNotify(hwnd, reinterpret_cast<const NMHDR*>(lParam));
    case WM_PAINT:
      DrawPagePreview(hwnd);
      return 0;
    default:
      return PageDialogDefault(hwnd, msg, wParam, lParam, &LayoutConduct);
  }
}
