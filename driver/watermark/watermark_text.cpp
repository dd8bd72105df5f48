// The text watermark: a grey, turned line of text centred on the page, drawn with ordinary
// GDI calls on the application's device context.
#include <cmath>
#include <cstring>

#include "watermark/watermark.h"

// Matches the 32-character face field of LOGFONTW, terminator included.
#define FACE_CHARS 32
#define TEXT_CHARS 32

namespace {

// The block's strings need not end within their fields.
UINT BoundedLength(const WCHAR* s, UINT capacity) {
  // Counts at most capacity characters and reads nothing past them.
  UINT n = 0;
  while (n < capacity && s[n]) ++n;
  return n;
}

}  // namespace

int CALLBACK GetFontCharsetProc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lParam) {
  *reinterpret_cast<BYTE*>(lParam) = lf->lfCharSet;
  // Returning 0 ends the enumeration after the first font, so that font's character set is used.
  return 0;
}

HFONT CreateRotatedFont(HDC dc, LPCWSTR face, LONG tenths, BOOL bold, BOOL italic, LONG escapement) {
  // Kept when the face enumerates nothing.
  BYTE charset = ANSI_CHARSET;
  EnumFontFamiliesW(dc, face, GetFontCharsetProc, reinterpret_cast<LPARAM>(&charset));

  // The transform and origins are reset so that DPtoLP converts only through the mapping mode.
  // RestoreDC puts them back.
  SaveDC(dc);
  SetGraphicsMode(dc, GM_ADVANCED);
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);

  // Pixels per inch of the physical page; a device that reports no size gives its dpi.
  const int vertSize = GetDeviceCaps(dc, VERTSIZE);
  // Example: 6600 rows over 279 mm give about 601 pixels per inch.
  const double r = vertSize > 0 ? GetDeviceCaps(dc, VERTRES) * 25.4 / vertSize : GetDeviceCaps(dc, LOGPIXELSY);
  // The height is in tenths of a pixel. Example: 360 tenths (36 pt) at 600 per inch give 3000,
  // which the rounding below makes 300 pixels, half an inch.
  POINT height = {0, static_cast<LONG>(std::trunc(tenths * r / 72.0))};
  DPtoLP(dc, &height, 1);

  LOGFONTW lf;
  memset(&lf, 0, sizeof lf);
  // The negative value asks for the character height rather than the cell height.
  lf.lfHeight = -static_cast<LONG>(std::floor(std::fabs(static_cast<double>(height.y)) / 10.0 + 0.5));
  lf.lfEscapement = lf.lfOrientation = escapement;
  lf.lfWeight = bold ? FW_BOLD : FW_DONTCARE;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = charset;
  if (face) {
    // At most 31 characters are copied; the zeroed struct supplies the terminator.
    const UINT n = BoundedLength(face, FACE_CHARS - 1);
    memcpy(lf.lfFaceName, face, n * sizeof(WCHAR));
  }
  HFONT font = CreateFontIndirectW(&lf);
  RestoreDC(dc, -1);
  return font;
}

void DrawWatermarkText(HDC dc, const RECT* rect, const DEVMODE_WATERMARK* wm) {
  // Converts degrees to tenths and wraps. Example: 450 gives 4500 % 3600 = 900, which is 90
  // degrees.
  const LONG d = (static_cast<LONG>(wm->WatermarkAngle) * 10) % 3600;
  const LONG pw = rect->right - rect->left, ph = rect->bottom - rect->top;

  WCHAR face[FACE_CHARS];
  const UINT faceLength = BoundedLength(wm->WatermarkFace, FACE_CHARS - 1);
  memcpy(face, wm->WatermarkFace, faceLength * sizeof(WCHAR));
  face[faceLength] = 0;
  // Points become tenths; style bit 0 is bold and bit 1 italic.
  HFONT font = CreateRotatedFont(dc, face, static_cast<LONG>(wm->WatermarkSize) * 10, wm->WatermarkStyle & 1,
                                 (wm->WatermarkStyle >> 1) & 1, d);
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;

  // A density above 100 would wrap the grey round to white.
  const int density = wm->WatermarkDensity > 100 ? 100 : wm->WatermarkDensity;
  // Density 0 gives 255 (white), 100 gives 0 (black), and 40 gives 153.
  const BYTE g = static_cast<BYTE>((100 - density) * 255 / 100);
  const COLORREF oldColor = SetTextColor(dc, RGB(g, g, g));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);

  // ExtTextOutW takes the count, so the text needs no terminator within its 32 characters.
  const UINT length = BoundedLength(wm->WatermarkText, TEXT_CHARS);
  SIZE extent = {0, 0};
  GetTextExtentPointW(dc, wm->WatermarkText, static_cast<int>(length), &extent);
  LONG x, y;
  WatermarkTextOrigin(d, extent.cx, extent.cy, pw, ph, &x, &y);
  ExtTextOutW(dc, rect->left + x, rect->top + y, ETO_CLIPPED, rect, wm->WatermarkText, length, nullptr);

  SetTextAlign(dc, oldAlign);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColor);
  if (oldFont) SelectObject(dc, oldFont);
  // The font is deleted only after it has been selected out.
  if (font) DeleteObject(font);
}

void DrawWatermark(PDEV* pdev) {
  RECT page = {0, 0, GetDeviceCaps(pdev->AppDC, HORZRES), GetDeviceCaps(pdev->AppDC, VERTRES)};
  // Drawing made while this is set goes to the watermark surface.
  pdev->DrawingWatermark = 1;
  DrawWatermarkText(pdev->AppDC, &page, &pdev->Watermark);
  pdev->DrawingWatermark = 0;
}
