// DrawPagePreview: a small picture of the sheet as the settings will print it, in button
// 1029 of the Basic, Paper and Layout pages, and the maker's logo in button 1030.
#include "page_preview.h"

#include <initializer_list>

#include "paper_list.h"
#include "rv442ui.h"

namespace {

#define PREVIEW_CENTRE 75
#define PREVIEW_CAP 130

// Picture ids by layout, each row for the four PageOrder values (one page: the same four
// times), in the columns R and M, R only, M only, neither.
struct PICTURE_ROW {
  // GetPreviewLayout indexes this with the clamped PageOrder and a column chosen from Rotate180
  // and Mirror.
  UINT Ids[4][4];  // [order - 1][column]
};

// SAME4 repeats one set of columns for all four orders.
#define SAME4(a, b, c, d) {{a, b, c, d}, {a, b, c, d}, {a, b, c, d}, {a, b, c, d}}

const PICTURE_ROW PortraitPoster = {SAME4(557, 558, 1078, 1054)};
const PICTURE_ROW PortraitOne = {SAME4(545, 540, 1076, 1052)};
const PICTURE_ROW PortraitTwo = {{{538, 537, 1074, 1050}, {538, 537, 1074, 1050}, {536, 535, 1075, 1051}, {536, 535, 1075, 1051}}};
const PICTURE_ROW PortraitFour = {{{547, 546, 1070, 1046}, {542, 541, 1071, 1047}, {544, 543, 1072, 1048}, {548, 539, 1073, 1049}}};
const PICTURE_ROW PortraitNine = {{{549, 555, 1066, 1042}, {552, 551, 1067, 1043}, {554, 553, 1068, 1044}, {550, 556, 1069, 1045}}};
const PICTURE_ROW LandscapePoster = {SAME4(534, 533, 1079, 1055)};
const PICTURE_ROW LandscapeOne = {SAME4(532, 513, 1077, 1053)};
const PICTURE_ROW LandscapeTwo = {SAME4(515, 514, 1061, 1037)};
const PICTURE_ROW LandscapeFour = {{{523, 522, 1062, 1038}, {519, 518, 1063, 1039}, {521, 520, 1064, 1040}, {517, 516, 1065, 1041}}};
const PICTURE_ROW LandscapeNine = {{{531, 530, 1058, 1034}, {527, 526, 1057, 1033}, {529, 528, 1059, 1035}, {525, 524, 1060, 1036}}};

// Any page count other than 2, 4 or 9, such as 1 or an unexpected value, takes the one-page row.
// The poster row is used only when Poster is 1.
const PICTURE_ROW* PictureRow(BOOL portrait, DWORD pages, DWORD poster) {
  switch (pages) {
    case 2: return portrait ? &PortraitTwo : &LandscapeTwo;
    case 4: return portrait ? &PortraitFour : &LandscapeFour;
    case 9: return portrait ? &PortraitNine : &LandscapeNine;
    default:
      if (poster == 1) return portrait ? &PortraitPoster : &LandscapePoster;
      return portrait ? &PortraitOne : &LandscapeOne;
  }
}

DWORD RasterOp(const DEVMODE_PRIV& priv) {
  // Economy and Invert together give SRCINVERT. Economy alone ORs the picture onto the background,
  // and Invert alone copies the inverted picture.
  if (priv.Economy && priv.Invert) return SRCINVERT;
  if (priv.Economy) return SRCPAINT;
  if (priv.Invert) return NOTSRCCOPY;
  return SRCCOPY;
}

// The defined size of an id the preview does not know.
#define FALLBACK_WIDTH 2100
#define FALLBACK_LENGTH 2970

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void Outline(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y0);
  LineTo(dc, x1, y1);
  LineTo(dc, x0, y1);
  LineTo(dc, x0, y0);
}

void DrawLogo(HWND page, HMODULE module) {
  HWND logo = GetDlgItem(page, IDC_LOGO);
  if (!logo) return;
  // The button finishes any pending paint first, so that paint cannot cover the logo drawn next.
  UpdateWindow(logo);
  HDC dc = GetDC(logo);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(LOGO_BITMAP));
  HGDIOBJ old = SelectObject(mem, bitmap);
  // SRCAND combines the logo with the button face already drawn, over a fixed 117 by 20 area.
  BitBlt(dc, 0, 0, 117, 20, mem, 0, 0, SRCAND);
  SelectObject(mem, old);
  // The bitmap is deselected before it is deleted, because a GDI object still selected into a DC
  // cannot be deleted.
  DeleteObject(bitmap);
  DeleteDC(mem);
  ReleaseDC(logo, dc);
}

// N-up borders: the inner rectangle and its dividers.
void DrawBorders(HDC dc, const DRIVER_DEVMODE* dm, BOOL portrait, int w, int h) {
  DWORD pages = dm->dmPrivate.PagesPerSheet;
  DWORD style = dm->dmPrivate.BorderStyle;
  // Only styles 1 (solid) and 2 (dash) with 2, 4 or 9 pages draw anything.
  if ((style != 1 && style != 2) || (pages != 2 && pages != 4 && pages != 9)) return;
  HPEN pen = CreatePen(style == 1 ? PS_SOLID : PS_DASH, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  // The inner rectangle is inset 3 px from the target. For w = 64, x0 = 75 - 32 + 3 = 46 and width
  // = 56, so its right edge is at 102.
  int x0 = PREVIEW_CENTRE - w / 2 + 3;
  // 2-up insets 2 px from the top and uses h - 6 for the height; the other layouts inset 3 and use
  // h - 8.
  int y0 = PREVIEW_CENTRE - h / 2 + (pages == 2 ? 2 : 3);
  int width = w - 8, height = pages == 2 ? h - 6 : h - 8;
  Outline(dc, x0, y0, x0 + width, y0 + height);
  if (pages == 2 && portrait) Line(dc, PREVIEW_CENTRE, y0, PREVIEW_CENTRE, y0 + height);
  if (pages == 2 && !portrait) Line(dc, x0, PREVIEW_CENTRE, x0 + width, PREVIEW_CENTRE);
  if (pages == 4) {
    Line(dc, PREVIEW_CENTRE, y0, PREVIEW_CENTRE, y0 + height);
    Line(dc, x0, PREVIEW_CENTRE, x0 + width, PREVIEW_CENTRE);
  }
  if (pages == 9) {
    // The 9-up dividers sit at the centre ± width/6. With width 56 they fall at 66 and 84, which
    // splits the rectangle into thirds.
    for (int x : {PREVIEW_CENTRE - width / 6, PREVIEW_CENTRE + width / 6}) Line(dc, x, y0, x, y0 + height);
    for (int y : {PREVIEW_CENTRE - height / 6, PREVIEW_CENTRE + height / 6}) Line(dc, x0, y, x0 + width, y);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

void GetDevmodePaperSize(const DEVMODEW* dm, int* width, int* length) {
  SHORT id = dm->dmPaperSize;
  // 0 names no paper: like 256, the size the device mode carries.
  if (id == 0 || id == DMPAPER_USER || id >= 266) {
    *width = dm->dmPaperWidth;
    *length = dm->dmPaperLength;
    return;
  }
  const UI_PAPER* paper = FindUiPaper(id);
  *width = paper ? static_cast<int>(paper->Width / 100) : FALLBACK_WIDTH;
  *length = paper ? static_cast<int>(paper->Length / 100) : FALLBACK_LENGTH;
}

void GetPreviewLayout(const DRIVER_DEVMODE* dm, PREVIEW_LAYOUT* layout) {
  const DEVMODE_PRIV& priv = dm->dmPrivate;
  int paperW = 0, paperL = 0;
  GetDevmodePaperSize(&dm->dmPublic, &paperW, &paperL);
  // Each side is divided by 33 and capped at 130 px. For example, 2100 gives 63 and 2970 gives 90;
  // negative sizes clamp to 0.
  int a = paperW / 33 < PREVIEW_CAP ? paperW / 33 : PREVIEW_CAP;
  int b = paperL / 33 < PREVIEW_CAP ? paperL / 33 : PREVIEW_CAP;
  if (a < 0) a = 0;
  if (b < 0) b = 0;
  BOOL portrait = dm->dmPublic.dmOrientation == DMORIENT_PORTRAIT;
  BOOL two = priv.PagesPerSheet == 2;
  // A portrait sheet shape for portrait single pages and landscape 2-up, else landscape.
  BOOL tall = portrait != two;
  // portrait != two acts as an XOR. Landscape 2-up is therefore tall, and portrait 2-up is wide.
  int w = tall ? a : b, h = tall ? b : a;
  // Odd sides are rounded up to even, so halving them for TargetX and the outline is exact. For
  // example, 63 becomes 64, and TargetX is 75 - 32 = 43.
  w += w & 1;
  h += h & 1;
  layout->PictureWidth = tall ? 64 : 90;
  layout->PictureHeight = tall ? 90 : 64;
  layout->TargetX = PREVIEW_CENTRE - w / 2;
  layout->TargetY = PREVIEW_CENTRE - h / 2;
  layout->TargetWidth = w;
  layout->TargetHeight = h;
  layout->Rop = RasterOp(priv);
  // A PageOrder outside 1..4 falls back to 1, which keeps the row index within 0..3.
  DWORD order = priv.PageOrder >= 1 && priv.PageOrder <= 4 ? priv.PageOrder : 1;
  int column = priv.Rotate180 ? (priv.Mirror ? 0 : 1) : (priv.Mirror ? 2 : 3);
  layout->PictureId = PictureRow(portrait, priv.PagesPerSheet, priv.Poster)->Ids[order - 1][column];
}

BOOL DrawPagePreview(HWND page) {
  PUIDATA ui = PageUIData(page);
  PUISTATE state = UiStateOf(ui);
  // The result is TRUE on every path. The logo is drawn before the preview button is looked up.
  if (!ui || !state) return TRUE;
  const DRIVER_DEVMODE* dm = ui->UiDevMode;
  DrawLogo(page, state->OwnModule);

  PREVIEW_LAYOUT layout;
  GetPreviewLayout(dm, &layout);
  HWND button = GetDlgItem(page, IDC_PAGE_PREVIEW);
  if (!button) return TRUE;
  UpdateWindow(button);
  HDC dc = GetDC(button);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP picture = LoadBitmapW(state->OwnModule, MAKEINTRESOURCEW(layout.PictureId));
  HGDIOBJ oldPicture = SelectObject(mem, picture);
  int x = layout.TargetX, y = layout.TargetY, w = layout.TargetWidth, h = layout.TargetHeight;
  int pw = layout.PictureWidth, ph = layout.PictureHeight;
  int scale = dm->dmPublic.dmScale;
  BOOL onePage = dm->dmPrivate.PagesPerSheet != 2 && dm->dmPrivate.PagesPerSheet != 4 && dm->dmPrivate.PagesPerSheet != 9;
  // The whole picture is stretched over the target for n-up, for poster, at 100%, and for a scale
  // of 0 or less; that last case keeps the divisions below from using a zero scale.
  if (!onePage || dm->dmPrivate.Poster == 1 || scale == 100 || scale <= 0) {
    StretchBlt(dc, x, y, w, h, mem, 0, 0, pw, ph, layout.Rop);
  } else if (scale > 100) {
    // Zoomed in: the top-left part of the picture fills the page.
    StretchBlt(dc, x, y, w, h, mem, 0, 0, pw * 100 / scale, ph * 100 / scale, layout.Rop);
  } else if (layout.Rop == SRCCOPY) {
    // Below 100% the target is whitened first, then the picture fills only the top-left fraction.
    // At scale 50 and w 64 that is 32 px.
    PatBlt(dc, x, y, w, h, WHITENESS);
    StretchBlt(dc, x, y, w * scale / 100, h * scale / 100, mem, 0, 0, pw, ph, SRCCOPY);
  } else {
    // For the other raster ops, the shrunk picture is built on a white offscreen bitmap. Only the
    // picture is inverted, so the white margin is not inverted, and the whole bitmap is then ORed
    // onto the screen for Economy or copied otherwise.
    HDC shrunk = CreateCompatibleDC(dc);
    HBITMAP white = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ oldWhite = SelectObject(shrunk, white);
    PatBlt(shrunk, 0, 0, w, h, WHITENESS);
    StretchBlt(shrunk, 0, 0, w * scale / 100, h * scale / 100, mem, 0, 0, pw, ph,
               dm->dmPrivate.Invert ? NOTSRCCOPY : SRCCOPY);
    BitBlt(dc, x, y, w, h, shrunk, 0, 0, dm->dmPrivate.Economy ? SRCPAINT : SRCCOPY);
    SelectObject(shrunk, oldWhite);
    DeleteObject(white);
    DeleteDC(shrunk);
  }
  // The outline spans exactly w by h pixels around the centre and is drawn over the picture.
  Outline(dc, PREVIEW_CENTRE - w / 2, PREVIEW_CENTRE - h / 2, PREVIEW_CENTRE - 1 + w / 2, PREVIEW_CENTRE - 1 + h / 2);
  DrawBorders(dc, dm, dm->dmPublic.dmOrientation == DMORIENT_PORTRAIT, w, h);
  // The old bitmap is reselected so the picture can be deleted.
  SelectObject(mem, oldPicture);
  DeleteObject(picture);
  DeleteDC(mem);
  ReleaseDC(button, dc);
  return TRUE;
}
