// The watermark preview of the Background page and the watermark editor: the paper drawn at
// its size relative to an A3 sheet, and the text turned and greyed on it at 1/9.15 of its
// printed size.
#include <cstring>

#include <cmath>

#include "background_page.h"
#include "page_preview.h"
#include "watermark_origin.h"

#define PREVIEW_PI 3.14159
#define PREVIEW_SCALE 9.15
#define A3_WIDTH 2970
#define A3_LENGTH 4200
#define A4_WIDTH 2100
#define A4_LENGTH 2970

int CALLBACK GetPreviewCharsetProc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lParam) {
  *reinterpret_cast<BYTE*>(lParam) = lf->lfCharSet;
  return 0;
}

HFONT CreateWatermarkFont(HDC dc, LPCWSTR face, int height, WORD style, int escapement) {
  WCHAR name[WATERMARK_CHARS];
  CopyStringZeroFill(name, face, WATERMARK_CHARS);
  BYTE charset = 0;
  EnumFontFamiliesW(dc, name, GetPreviewCharsetProc, reinterpret_cast<LPARAM>(&charset));

  SaveDC(dc);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  // The screen's physical resolution; one that reports no size gives its logical one.
  int vertSize = GetDeviceCaps(dc, VERTSIZE);
  double perInch = vertSize > 0 ? GetDeviceCaps(dc, VERTRES) * 25.4 / vertSize : GetDeviceCaps(dc, LOGPIXELSY);
  POINT p = {0, static_cast<LONG>(height * perInch / 72.0)};
  DPtoLP(dc, &p, 1);

  LOGFONTW lf;
  memset(&lf, 0, sizeof lf);
  lf.lfHeight = -static_cast<LONG>(std::fabs(static_cast<double>(p.y)) / 10.0 + 0.5);
  lf.lfEscapement = escapement;
  lf.lfWeight = (style & 1) ? FW_BOLD : 0;
  lf.lfItalic = (style & 2) ? 1 : 0;
  lf.lfCharSet = charset;
  memcpy(lf.lfFaceName, name, sizeof name);
  HFONT font = CreateFontIndirectW(&lf);
  RestoreDC(dc, -1);
  return font;
}

int PreviewEscapement(const WATERMARK* item, int w, int h) {
  switch (item->PositionKind) {
    case WATERMARK_HORIZONTAL:
      return 0;
    case WATERMARK_VERTICAL:
      return 900;
    case WATERMARK_DIAGONAL:
      return w > 0 ? static_cast<int>(std::atan(static_cast<double>(h) / w) * 1800 / PREVIEW_PI) : 900;
    default:
      // Kinds above 3 come only from hand-edited files: they turn by the angle, as printing does.
      return (item->Angle * 10) % 3600;
  }
}

void DrawWatermarkPreview(HDC dc, const RECT* rect, const WATERMARK* item) {
  int w = rect->right - rect->left, h = rect->bottom - rect->top;
  int height = static_cast<int>(item->PointSize * 10 / PREVIEW_SCALE);
  int e = PreviewEscapement(item, w, h);
  HFONT font = CreateWatermarkFont(dc, item->FaceName, height, item->Style, e);
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  int grey = item->GreyPercent > 100 ? 100 : item->GreyPercent;
  BYTE g = static_cast<BYTE>((100 - grey) * 255 / 100);
  COLORREF oldColor = SetTextColor(dc, RGB(g, g, g));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);

  WCHAR text[WATERMARK_CHARS];
  CopyStringZeroFill(text, item->Text, WATERMARK_CHARS);
  int length = lstrlenW(text);
  SIZE extent = {0, 0};
  GetTextExtentPointW(dc, text, length, &extent);
  LONG x = 0, y = 0;
  WatermarkTextOrigin(e, extent.cx, extent.cy, w, h, &x, &y);
  ExtTextOutW(dc, rect->left + x, rect->top + y, ETO_CLIPPED, rect, text, static_cast<UINT>(length), nullptr);

  SetTextAlign(dc, oldAlign);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColor);
  if (oldFont) SelectObject(dc, oldFont);
  if (font) DeleteObject(font);
}

void FitPaperPreviewRect(PUIDATA ui, RECT* rect) {
  const DEVMODEW& dm = ui->UiDevMode->dmPublic;
  int W = 0, L = 0;
  GetDevmodePaperSize(&dm, &W, &L);
  // A device mode without a usable size (paper 0 with no width or length) shows A4.
  if (W <= 0 || L <= 0) W = A4_WIDTH, L = A4_LENGTH;
  int RW = A3_WIDTH, RL = A3_LENGTH;
  if (L > A3_LENGTH) RW = W, RL = L;
  if (dm.dmOrientation == DMORIENT_LANDSCAPE) {
    int t = W;
    W = L, L = t;
    t = RW;
    RW = RL, RL = t;
  }
  int cw = rect->right - rect->left, ch = rect->bottom - rect->top;
  if (cw <= 0 || ch <= 0) return;
  int nw, nh;
  int t = ch * RW / RL;
  if (t <= cw) {
    nw = t * W / RW;
    nh = ch * L / RL;
  } else {
    nh = (cw * RL / RW) * L / RL;
    nw = cw * W / RW;
  }
  rect->left += (cw - nw) / 2;
  rect->right -= (cw - nw) / 2;
  rect->top += (ch - nh) / 2;
  rect->bottom -= (ch - nh) / 2;
}

void DrawWatermarkPreviewItem(PUIDATA ui, const DRAWITEMSTRUCT* item) {
  PUISTATE state = UiStateOf(ui);
  if (!state || !item) return;
  RECT rc;
  GetClientRect(item->hwndItem, &rc);
  FitPaperPreviewRect(ui, &rc);
  Rectangle(item->hDC, rc.left, rc.top, rc.right, rc.bottom);
  InflateRect(&rc, -1, -1);
  DrawWatermarkPreview(item->hDC, &rc, &state->EditedWatermark);
}
