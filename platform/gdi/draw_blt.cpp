// Block transfers: PatBlt, BitBlt, StretchBlt, the DIB calls and single pixels.
#include <winplat/gdi/gdi_render.h>
#include <winplat/gdi/engine_raster.h>

#include <cmath>
#include <cstring>

using namespace winplat;
using namespace winplat::gdi;

namespace {

// Device corners of a logical box as mapped, not reordered, so callers can see a flip: with a
// negative viewport height the top comes out below the bottom.
RECTL DeviceBox(const DeviceContext& dc, int x, int y, int w, int h) {
  POINT a = dc.ToDevice(x, y), b = dc.ToDevice(x + w, y + h);
  return RECTL{a.x, a.y, b.x, b.y};  // may be mirrored
}

// Swaps corners so that left <= right and top <= bottom.
RECTL Ordered(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// What a source DC's bitmap stands for when drawn: a copy on printer DCs (the page is
// replayed later), the live bitmap otherwise; a monochrome bitmap takes the target DC's
// text and background colours.
struct Source {
  // The bitmap to draw; empty when the source DC has none.
  std::shared_ptr<BitmapObject> bitmap;
  // Two-entry palette that maps a monochrome bitmap's 0 bits to the text colour and its 1 bits to
  // the background colour; null otherwise.
  std::shared_ptr<engine::Palette> palette;
};

// Returns an empty Source for a DC that is not a memory DC or has no bitmap, which Blt treats as
// an error; DIB sections keep their own colours.
Source SourceOf(const DeviceContext& dest, const DeviceContext& src) {
  Source s;
  if (src.kind != DcKind::Memory || !src.state.bitmap) return s;
  s.bitmap = dest.kind == DcKind::Printer ? CopyBitmap(*src.state.bitmap) : src.state.bitmap;
  if (src.state.bitmap->bpp == 1 && !src.state.bitmap->dibSection) {
    ULONG two[2] = {dest.state.textColor, dest.state.bkColor};
    s.palette = engine::MakePalette(PAL_INDEXED, 2, two, 0, 0, 0);
  }
  return s;
}

// Common path of PatBlt, BitBlt and StretchBlt: the ROP3 code is bits 16 to 23 of rop, and the
// source DC is looked up only when that code reads a source, so hsrc is ignored otherwise; a
// zero-area destination succeeds without drawing.
bool Blt(HDC hdest, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs, DWORD rop, bool stretch) {
  auto dc = FindDc(hdest);
  if (!dc) return false;
  BYTE r3 = static_cast<BYTE>(rop >> 16);
  std::shared_ptr<DeviceContext> src;
  if (ROP3_USES_SOURCE(r3)) {
    src = FindDc(hsrc);
    if (!src) return false;
  }
  RECTL d = DeviceBox(*dc, x, y, w, h);
  if (d.left == d.right || d.top == d.bottom) return true;
  BrushDesc brush = DescribeBrush(*dc, dc->state.brush);
  POINT org = dc->state.brushOrg;
  engine::Region clip = EffectiveClip(*dc);
  if (!src) {
    // With no source this is a pattern fill over the ordered box with the DC's brush and brush
    // origin.
    return dc->Submit(BltOperation(Ordered(d), nullptr, POINTL{0, 0}, nullptr, brush, POINTL{org.x, org.y}, r3, clip));
  }
  Source s = SourceOf(*dc, *src);
  if (!s.bitmap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // BitBlt takes the source size from the destination's logical size, mapped through the source
  // DC's own transform.
  RECTL sr = DeviceBox(*src, xs, ys, stretch ? ws : w, stretch ? hs : h);
  // A flip counts only when exactly one side is reversed on an axis; when both are reversed they
  // cancel and are simply ordered.
  bool mirrored = (d.right < d.left) != (sr.right < sr.left) || (d.bottom < d.top) != (sr.bottom < sr.top);
  if (!mirrored) {
    d = Ordered(d);
    sr = Ordered(sr);
  } else {
    // The engine mirrors when the destination is reversed against an ordered source.
    if (sr.right < sr.left) {
      // The source is ordered and the destination swapped with it, moving the whole flip onto the
      // destination: source 10..0 with destination 0..10 becomes source 0..10 with destination
      // 10..0.
      std::swap(sr.left, sr.right);
      std::swap(d.left, d.right);
    }
    if (sr.bottom < sr.top) {
      std::swap(sr.top, sr.bottom);
      std::swap(d.top, d.bottom);
    }
  }
  return dc->Submit(StretchOperation(d, s.bitmap, sr, s.palette, dc->state.stretchMode, POINTL{org.x, org.y}, r3, brush,
                                     clip));
}

}  // namespace

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  BYTE r3 = static_cast<BYTE>(rop >> 16);
  // PatBlt has no source, so codes that read one are refused up front.
  if (ROP3_USES_SOURCE(r3)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Blt(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop, false);
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  return Blt(dest, x, y, w, h, src, xs, ys, w, h, rop, false);
}

BOOL WINAPI StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
  return Blt(dest, x, y, w, h, src, xs, ys, ws, hs, rop, true);
}

// Returns the source row count abs(hs) on success, and 0 on failure or when either size is zero.
int WINAPI StretchDIBits(HDC hdc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                         const BITMAPINFO* info, UINT usage, DWORD rop) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  auto bm = BitmapFromDib(info, bits, 0, usage);
  if (!bm) return 0;
  LONG height = bm->so->sizlBitmap.cy;
  // DIB source coordinates count from the bottom row for bottom-up DIBs.
  LONG top = info->bmiHeader.biHeight > 0 ? height - (ys + hs) : ys;
  RECTL sr{xs, top, xs + ws, top + hs};
  RECTL d = DeviceBox(*dc, x, y, w, h);
  if (d.left == d.right || d.top == d.bottom || ws == 0 || hs == 0) return 0;
  // A negative source width or height is moved onto the destination as a flip, as Blt does.
  if (sr.right < sr.left) {
    std::swap(sr.left, sr.right);
    std::swap(d.left, d.right);
  }
  if (sr.bottom < sr.top) {
    std::swap(sr.top, sr.bottom);
    std::swap(d.top, d.bottom);
  }
  BrushDesc brush = DescribeBrush(*dc, dc->state.brush);
  POINT org = dc->state.brushOrg;
  BYTE r3 = static_cast<BYTE>(rop >> 16);
  if (!dc->Submit(StretchOperation(d, bm, sr, nullptr, dc->state.stretchMode, POINTL{org.x, org.y}, r3, brush,
                                   EffectiveClip(*dc))))
    return 0;
  return std::abs(hs);
}

// Draws at 1:1 scale from the mapped origin with a fixed ROP3 code; the bits hold only the band of
// rows given by startScan and scanLines.
int WINAPI SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT startScan, UINT scanLines,
                             const void* bits, const BITMAPINFO* info, UINT usage) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  if (!info || !bits || scanLines == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The bits hold scanLines rows starting at startScan: describe just those rows.
  size_t bitsBytes = 0, header = 0;
  if (!DibSizes(info->bmiHeader, &bitsBytes, &header)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<BYTE> part(header);
  std::memcpy(part.data(), info, header);
  auto* ph = reinterpret_cast<BITMAPINFOHEADER*>(part.data());
  bool bottomUp = ph->biHeight > 0;
  LONG fullHeight = std::abs(ph->biHeight);
  // Rows actually present: scanLines capped at the rows left from startScan, e.g. full height 100,
  // startScan 90 and scanLines 20 give 10; with none left it returns 0.
  UINT lines = std::min<UINT>(scanLines, fullHeight > static_cast<LONG>(startScan) ? fullHeight - startScan : 0);
  if (!lines) return 0;
  // The copied header claims only the band's rows, so BitmapFromDib reads no more rows than the
  // bits hold.
  ph->biHeight = bottomUp ? static_cast<LONG>(lines) : -static_cast<LONG>(lines);
  auto bm = BitmapFromDib(reinterpret_cast<BITMAPINFO*>(part.data()), bits, 0, usage);
  if (!bm) return 0;
  // Source rows of the band in full-DIB terms: scan s is row (fullHeight - 1 - s) from the top.
  LONG bandTop = bottomUp ? fullHeight - static_cast<LONG>(startScan + lines) : static_cast<LONG>(startScan);
  LONG srcTop = bottomUp ? fullHeight - (ys + static_cast<LONG>(h)) : ys;
  // The request in full-DIB top-down rows, shifted into the band's own rows.
  RECTL sr{xs, srcTop - bandTop, xs + static_cast<LONG>(w), srcTop - bandTop + static_cast<LONG>(h)};
  POINT p = dc->ToDevice(x, y);
  // The destination is w by h device pixels from the mapped origin; the mapping's scale is not
  // applied.
  RECTL d{p.x, p.y, p.x + static_cast<LONG>(w), p.y + static_cast<LONG>(h)};
  // Only the rows the band holds are drawn.
  LONG cut0 = std::max<LONG>(0, -sr.top), cut1 = std::max<LONG>(0, sr.bottom - static_cast<LONG>(lines));
  sr.top += cut0;
  d.top += cut0;
  sr.bottom -= cut1;
  d.bottom -= cut1;
  // When nothing of the request lies in the band, nothing is drawn but the band's row count is
  // still returned.
  if (sr.top >= sr.bottom || sr.left >= sr.right) return static_cast<int>(lines);
  engine::Region clip = EffectiveClip(*dc);
  if (!dc->Submit(BltOperation(d, bm, POINTL{sr.left, sr.top}, nullptr, BrushDesc{}, POINTL{0, 0}, 0xCC, clip)))
    return 0;
  return static_cast<int>(lines);
}

// Fills one device pixel with a solid brush of the colour under a fixed ROP3 code, dropping the
// colour's top byte; returns CLR_INVALID when the pixel is clipped away or the submit fails,
// otherwise the colour written.
COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  auto dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  POINT p = dc->ToDevice(x, y);
  RECTL r{p.x, p.y, p.x + 1, p.y + 1};
  BrushDesc b;
  b.hollow = false;
  b.spec.color = color & 0xFFFFFF;
  engine::Region clip = engine::IntersectRegion(EffectiveClip(*dc), r);
  if (clip.Empty()) return CLR_INVALID;
  if (!dc->Submit(BltOperation(r, nullptr, POINTL{0, 0}, nullptr, b, POINTL{0, 0}, 0xF0, clip))) return CLR_INVALID;
  return color & 0xFFFFFF;
}

// Reads only memory DCs with a bitmap; the pixel must lie on the bitmap and inside the clip, and
// its raw value goes through the bitmap's palette to RGB.
COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  auto dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  if (dc->kind != DcKind::Memory || !dc->state.bitmap) return CLR_INVALID;
  POINT p = dc->ToDevice(x, y);
  SURFOBJ* so = dc->state.bitmap->so;
  if (p.x < 0 || p.y < 0 || p.x >= so->sizlBitmap.cx || p.y >= so->sizlBitmap.cy) return CLR_INVALID;
  engine::Region clip = EffectiveClip(*dc);
  int i = clip.BandAt(p.y);
  bool inside = false;
  if (i >= 0)
    for (auto& s : clip.bands[i].spans) inside |= p.x >= s.first && p.x < s.second;
  if (!inside) return CLR_INVALID;
  // lDelta is the signed byte step between rows, so this row address serves both top-down and
  // bottom-up layouts.
  const uint8_t* row = static_cast<const uint8_t*>(so->pvScan0) + static_cast<ptrdiff_t>(p.y) * so->lDelta;
  uint32_t v = engine::GetPixel(row, p.x, dc->state.bitmap->bpp);
  return dc->state.bitmap->palette->ToRgb(v);
}
