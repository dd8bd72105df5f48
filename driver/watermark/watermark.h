// Watermark text and overlay bitmaps: drawn through the application's device context into
// the watermark surface (the hooks send the drawing there while DrawingWatermark is set) and
// ANDed onto the band before the band is turned, inverted or mirrored.
#pragma once

#include "enable/pdev.h"
#include "watermark_origin.h"

// WatermarkPages / OverlayPages
#define BACKGROUND_ALL_BUT_FIRST 0
#define BACKGROUND_EVERY_PAGE 1
#define BACKGROUND_FIRST_ONLY 2

#define OVERLAY_SCALE_DEFAULT 100
#define OVERLAY_DEFAULT_DPI 72.0

typedef struct _OVERLAY_SETTINGS {
  LPCWSTR OverlayPath;
  DWORD OverlayPages;
  DWORD OverlayScale;
} OVERLAY_SETTINGS;

// The overlay file checked and laid out for drawing: a BITMAPINFO the platform takes (a
// 12-byte core header is rewritten as an info header), and where the pixels are.
typedef struct _OVERLAY_LAYOUT {
  struct {
    BITMAPINFOHEADER Header;
    RGBQUAD Colors[256];  // or the three bit-field masks
  } Info;
  const BYTE* Pixels;
  LONG Width;
  LONG Height;
  double Dpi;  // the bitmap's own resolution, 72 when the file gives none
} OVERLAY_LAYOUT;
static_assert(offsetof(OVERLAY_LAYOUT, Info) == 0 && sizeof(BITMAPINFOHEADER) == offsetof(BITMAPINFO, bmiColors));

// Draws the text watermark (text TRUE) or the overlay for the band GDI has just drawn and
// merges it onto the band. Nothing without a watermark surface.
void MergeWatermark(PDEV* pdev, BOOL text);
// Whether a page gets the watermark or overlay under the selection (0, 1 or 2).
BOOL WatermarkPageSelected(DWORD selection, DWORD pageCount);

// The overlay file, whole, in moveable memory; none when it cannot be read or is no bitmap
// that can be drawn.
HGLOBAL LoadOverlayBitmap(LPCWSTR path);
// Run-length coded overlays (BI_RLE8, BI_RLE4) as the plain bitmap file they code, in moveable
// memory; none when a code leaves the bitmap or the data.
BOOL IsRunLengthOverlay(const BYTE* file, SIZE_T size);
HGLOBAL ExpandRunLengthOverlay(const BYTE* file, SIZE_T size);
// Checks a BMP file's headers and pixel offset against its size and lays it out.
BOOL ReadOverlayLayout(const BYTE* file, SIZE_T size, OVERLAY_LAYOUT* out);
// The overlay centred on the page of dc at its physical size times OverlayScale.
void DrawOverlayBitmap(const PDEV* pdev, HDC dc, HGLOBAL overlay, const OVERLAY_SETTINGS* settings);

// The text watermark over the whole page of AppDC.
void DrawWatermark(PDEV* pdev);
// The watermark text centred in rect and turned by its angle.
void DrawWatermarkText(HDC dc, const RECT* rect, const DEVMODE_WATERMARK* wm);
// A font of the face's character set, the height in tenths of a point on the physical page.
HFONT CreateRotatedFont(HDC dc, LPCWSTR face, LONG tenths, BOOL bold, BOOL italic, LONG escapement);
int CALLBACK GetFontCharsetProc(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD fontType, LPARAM lParam);

