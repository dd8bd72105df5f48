// The watermark editor (dialog 505): text, TrueType face, style, size, angle and density of
// EditedWatermark, with the preview of the Background page.
#include <cwctype>

#include "background_page.h"

// The style strings sit at four consecutive ids and are inserted in index order, so a list entry's
// index equals the Style value it stands for.
#define STYLE_STRING_FIRST 1150
#define STYLE_COUNT 4
// Entry i carries (i + 1) * 20 as item data, giving densities of 20, 40, 60, 80 and 100 percent.
#define DENSITY_STRING_FIRST 1230
#define DENSITY_COUNT 5
#define EMPTY_TEXT_MESSAGE 2004
#define EDITOR_CAPTION 2005

namespace {

// The editor's starting state, put back by Cancel.
WATERMARK EditorStart;

// One listed face. Charset becomes the font combo's item data.
typedef struct _TRUETYPE_FACE {
  WCHAR FaceName[LF_FACESIZE];
  DWORD Charset;
} TRUETYPE_FACE;

// Capacity is the count from the first enumeration pass. The collect pass stops there, so it
// cannot outrun a buffer sized before the fonts could change.
typedef struct _FACE_SCRATCH {
  TRUETYPE_FACE* Faces;
  int Count;
  int Capacity;
} FACE_SCRATCH;

// Null until WM_INITDIALOG stores the pointer, or once the page state is gone; WM_COMMAND then
// ignores the message.
PUIDATA EditorUIData(HWND dialog) {
  auto* ui = reinterpret_cast<PUIDATA>(GetWindowLongPtrW(dialog, DWLP_USER));
  return IsValidUIData(ui) && UiStateOf(ui) ? ui : nullptr;
}

void RepaintEditorPreview(HWND dialog) { InvalidateRect(GetDlgItem(dialog, IDC_WM_PREVIEW), nullptr, TRUE); }

// Two enumeration passes: count the TrueType families, allocate count + 1 records, then collect
// them. When the allocation fails, the list stays empty and nothing is selected.
void FillFontList(HWND dialog, const WATERMARK* item) {
  HDC dc = GetDC(dialog);
  int counted = 0;
  EnumFontFamiliesW(dc, nullptr, CountTrueTypeFontsProc, reinterpret_cast<LPARAM>(&counted));
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(TRUETYPE_FACE) * static_cast<SIZE_T>(counted + 1));
  FACE_SCRATCH scratch = {static_cast<TRUETYPE_FACE*>(block), 0, counted};
  if (scratch.Faces) EnumFontFamiliesW(dc, nullptr, CollectTrueTypeFontsProc, reinterpret_cast<LPARAM>(&scratch));
  ReleaseDC(dialog, dc);

  HWND list = GetDlgItem(dialog, IDC_WM_FONT);
  int chosen = 0;
  for (int i = 0; i < scratch.Count; ++i) {
    SendMessageW(list, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(scratch.Faces[i].FaceName));
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(i), scratch.Faces[i].Charset);
    // The first face matching the item's face by case-insensitive comparison is chosen. With no
    // match, entry 0 (the first face listed) is selected.
    if (lstrcmpiW(scratch.Faces[i].FaceName, item->FaceName) == 0 && chosen == 0) chosen = i;
  }
  if (scratch.Count) SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  if (block) GlobalFree(block);
}

void FillEditor(HWND dialog, PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  const WATERMARK item = state->EditedWatermark;
  // One character fewer than Text holds, which leaves room for the terminator.
  SendDlgItemMessageW(dialog, IDC_WM_TEXT, EM_LIMITTEXT, WATERMARK_CHARS - 1, 0);
  SetDlgItemTextW(dialog, IDC_WM_TEXT, item.Text);
  FillFontList(dialog, &item);

  HWND styles = GetDlgItem(dialog, IDC_WM_STYLE);
  for (int i = 0; i < STYLE_COUNT; ++i) {
    WCHAR text[32] = {};
    LoadStringW(state->ResourceModule, STYLE_STRING_FIRST + i, text, 32);
    SendMessageW(styles, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
  }
  // The low four bits of Style pick the entry. A value of 4 to 15 is past the four entries, so no
  // style is shown selected.
  SendMessageW(styles, CB_SETCURSEL, item.Style & 0xF, 0);

  // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, so the spin
  // runs from 12 to 288.
  SendDlgItemMessageW(dialog, IDC_WM_SIZE_SPIN, UDM_SETRANGE, 0, MAKELPARAM(WATERMARK_SIZE_MAX, WATERMARK_SIZE_MIN));
  SendDlgItemMessageW(dialog, IDC_WM_SIZE, EM_LIMITTEXT, 3, 0);
  SetDlgItemInt(dialog, IDC_WM_SIZE, item.PointSize, FALSE);
  SendDlgItemMessageW(dialog, IDC_WM_ANGLE_SPIN, UDM_SETRANGE, 0, MAKELPARAM(WATERMARK_ANGLE_MAX, 0));
  SendDlgItemMessageW(dialog, IDC_WM_ANGLE, EM_LIMITTEXT, 3, 0);
  SetDlgItemInt(dialog, IDC_WM_ANGLE, item.Angle, FALSE);

  HWND densities = GetDlgItem(dialog, IDC_WM_DENSITY);
  // Without a match, the second entry (40 percent) is selected. For example, GreyPercent 25, the
  // no-watermark item's value, matches no multiple of 20 and shows 40.
  int chosen = 1;
  for (int i = 0; i < DENSITY_COUNT; ++i) {
    WCHAR text[32] = {};
    LoadStringW(state->ResourceModule, DENSITY_STRING_FIRST + i, text, 32);
    LRESULT entry = SendMessageW(densities, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(densities, CB_SETITEMDATA, static_cast<WPARAM>(entry), (i + 1) * 20);
    if ((i + 1) * 20 == item.GreyPercent) chosen = i;
  }
  SendMessageW(densities, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

// One command; TRUE when it changed the edited watermark (the preview is repainted).
BOOL EditorCommand(HWND dialog, PUIDATA ui, WORD id, WORD code) {
  PUISTATE state = UiStateOf(ui);
  WATERMARK& item = state->EditedWatermark;
  switch (id) {
    case IDC_WM_TEXT:
      if (code != EN_CHANGE) return FALSE;
      GetDlgItemTextW(dialog, IDC_WM_TEXT, item.Text, WATERMARK_CHARS);
      return TRUE;
    case IDC_WM_FONT: {
      if (code != CBN_SELCHANGE) return FALSE;
      HWND list = GetDlgItem(dialog, IDC_WM_FONT);
      LRESULT entry = SendMessageW(list, CB_GETCURSEL, 0, 0);
      // A face name too long for FaceName is ignored, and the previous face stays.
      if (entry < 0 || SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(entry), 0) >= WATERMARK_CHARS) return FALSE;
      SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(item.FaceName));
      return TRUE;
    }
    case IDC_WM_STYLE: {
      if (code != CBN_SELCHANGE) return FALSE;
      LRESULT entry = SendDlgItemMessageW(dialog, IDC_WM_STYLE, CB_GETCURSEL, 0, 0);
      if (entry < 0) return FALSE;
      item.Style = static_cast<WORD>(entry);
      return TRUE;
    }
    case IDC_WM_SIZE:
      // On leaving the field, the size is clamped to 12 to 288. While the user types, the raw
      // number is used unclamped, so a partial entry such as 1 on the way to 144 is not forced up
      // to 12 mid-typing.
      if (code == EN_KILLFOCUS) {
        item.PointSize = static_cast<WORD>(GetDlgItemIntClamped(dialog, IDC_WM_SIZE, WATERMARK_SIZE_MIN, WATERMARK_SIZE_MAX));
        return FALSE;
      }
      if (code != EN_CHANGE) return FALSE;
      item.PointSize = static_cast<WORD>(GetDlgItemInt(dialog, IDC_WM_SIZE, nullptr, FALSE));
      return TRUE;
    case IDC_WM_ANGLE:
      if (code != EN_CHANGE) return FALSE;
      // The angle, unlike the size, is clamped to 0 to 360 at every change.
      item.Angle = static_cast<WORD>(GetDlgItemIntClamped(dialog, IDC_WM_ANGLE, 0, WATERMARK_ANGLE_MAX));
      return TRUE;
    case IDC_WM_DENSITY: {
      if (code != CBN_SELCHANGE) return FALSE;
      HWND list = GetDlgItem(dialog, IDC_WM_DENSITY);
      LRESULT entry = SendMessageW(list, CB_GETCURSEL, 0, 0);
      if (entry < 0) return FALSE;
      item.GreyPercent = static_cast<WORD>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(entry), 0));
      return TRUE;
    }
    case IDOK:
      // A size typed and confirmed with Enter never lost the focus: it is clamped here.
      item.PointSize = static_cast<WORD>(GetDlgItemIntClamped(dialog, IDC_WM_SIZE, WATERMARK_SIZE_MIN, WATERMARK_SIZE_MAX));
      // WM_INITDIALOG sets WatermarkIsNew, so the name is taken from the text and checked unless
      // the flag was cleared in between.
      if (state->WatermarkIsNew) {
        CopyStringZeroFill(item.Name, item.Text, WATERMARK_CHARS);
        if (!CheckWatermarkText(ui, dialog, &item)) {
          SetFocus(GetDlgItem(dialog, IDC_WM_TEXT));
          // A rejected text keeps the dialog open, with the focus on the text.
          return FALSE;
        }
      }
      EndDialog(dialog, 1);
      return FALSE;
    case IDCANCEL:
      // Puts back the copy taken at WM_INITDIALOG, dropping every live edit the preview showed.
      state->WatermarkIsNew = 0;
      item = EditorStart;
      EndDialog(dialog, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int CALLBACK CountTrueTypeFontsProc(const LOGFONTW*, const TEXTMETRICW*, DWORD fontType, LPARAM lParam) {
  if (fontType & TRUETYPE_FONTTYPE) ++*reinterpret_cast<int*>(lParam);
  return 1;
}

int CALLBACK CollectTrueTypeFontsProc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD fontType, LPARAM lParam) {
  auto* scratch = reinterpret_cast<FACE_SCRATCH*>(lParam);
  if (!(fontType & TRUETYPE_FONTTYPE)) return 1;
  // Returning 0 stops the enumeration once more faces arrive than were counted.
  if (scratch->Count >= scratch->Capacity) return 0;
  TRUETYPE_FACE& face = scratch->Faces[scratch->Count++];
  CopyStringZeroFill(face.FaceName, lf->lfFaceName, LF_FACESIZE);
  face.Charset = lf->lfCharSet;
  return 1;
}

BOOL CheckWatermarkText(PUIDATA ui, HWND window, const WATERMARK* item) {
  // The name is a line of the list file: a line break cannot be stored in it. Nor can a
  // watermark take the name of no watermark.
  if (!std::iswspace(static_cast<wint_t>(item->Name[0])) && !HoldsLineBreak(item->Name) &&
      !NamesNoWatermark(item->Name, UiStateOf(ui)->NoWatermarkName))
    return TRUE;
  // Every rejection (leading blank, line break or the no-watermark name) gives the same warning
  // and answers FALSE.
  ShowResMessageBox(window, UiStateOf(ui)->ResourceModule, EDITOR_CAPTION, EMPTY_TEXT_MESSAGE, MB_ICONWARNING);
  return FALSE;
}

INT_PTR CALLBACK WatermarkDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* ui = reinterpret_cast<PUIDATA>(lParam);
      // Without valid data or page state, the dialog ends with 0, as Cancel does, before anything
      // is stored.
      if (!IsValidUIData(ui) || !UiStateOf(ui)) {
        EndDialog(hwnd, 0);
        return TRUE;
      }
      SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
      PUISTATE state = UiStateOf(ui);
      // The snapshot Cancel restores. It is taken before any control can change EditedWatermark.
      EditorStart = state->EditedWatermark;
      state->WatermarkIsNew = 1;
      FillEditor(hwnd, ui);
      return TRUE;
    }
    case WM_COMMAND: {
      PUIDATA ui = EditorUIData(hwnd);
      // The preview is repainted only when the command changed the edited watermark.
      if (ui && EditorCommand(hwnd, ui, LOWORD(wParam), HIWORD(wParam))) RepaintEditorPreview(hwnd);
      return TRUE;
    }
    case WM_DRAWITEM:
      if (wParam == IDC_WM_PREVIEW) DrawWatermarkPreviewItem(EditorUIData(hwnd), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    default:
      return FALSE;
  }
}
