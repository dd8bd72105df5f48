// Colours, modes, alignment, brush origin, current position and clipping of a DC.
#include <winplat/gdi/gdi_dc.h>

using namespace winplat;
using namespace winplat::gdi;

namespace winplat::gdi {

// Clip in device units cut to the page; with no clip region it is the whole page rectangle, e.g. a
// 200 by 100 bitmap gives 0,0 to 200,100.
engine::Region EffectiveClip(const DeviceContext& dc) {
  SIZE size = dc.PageSize();
  RECTL page{0, 0, size.cx, size.cy};
  if (!dc.state.clip) return engine::RegionFromRects(&page, 1);
  return engine::IntersectRegion(*dc.state.clip, page);
}

}  // namespace winplat::gdi

// Defines a Set/Get pair for one state field: Set returns the old value, or bad on an unknown
// handle or on a value failing check (with the error code set); Get returns bad on an unknown
// handle; check is written in terms of the parameter value.
#define ATTRIBUTE(Type, Name, member, bad, check)     \
  Type WINAPI Set##Name(HDC hdc, Type value) {          \
    auto dc = FindDc(hdc);                              \
    if (!dc) return bad;                                \
    if (!(check)) {                                     \
      SetLastError(ERROR_INVALID_PARAMETER);            \
      return bad;                                       \
    }                                                   \
    Type old = dc->state.member;                        \
    dc->state.member = value;                           \
    return old;                                         \
  }                                                     \
  Type WINAPI Get##Name(HDC hdc) {                      \
    auto dc = FindDc(hdc);                              \
    return dc ? dc->state.member : bad;                 \
  }

// A colour must have a zero top byte; any other value is refused rather than masked.
ATTRIBUTE(COLORREF, TextColor, textColor, CLR_INVALID, (value & 0xFF000000) == 0)
ATTRIBUTE(COLORREF, BkColor, bkColor, CLR_INVALID, (value & 0xFF000000) == 0)
ATTRIBUTE(int, BkMode, bkMode, 0, value == TRANSPARENT || value == OPAQUE)
ATTRIBUTE(int, ROP2, rop2, 0, value >= R2_BLACK && value <= R2_WHITE)
ATTRIBUTE(int, StretchBltMode, stretchMode, 0, value >= BLACKONWHITE && value <= HALFTONE)
ATTRIBUTE(int, PolyFillMode, polyFillMode, 0, value == ALTERNATE || value == WINDING)
ATTRIBUTE(int, ArcDirection, arcDirection, 0, value == AD_COUNTERCLOCKWISE || value == AD_CLOCKWISE)

UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  auto dc = FindDc(hdc);
  if (!dc) return GDI_ERROR;
  UINT old = dc->state.textAlign;
  // Bits outside TA_MASK are dropped silently instead of being refused.
  dc->state.textAlign = align & TA_MASK;
  return old;
}

UINT WINAPI GetTextAlign(HDC hdc) {
  auto dc = FindDc(hdc);
  return dc ? dc->state.textAlign : GDI_ERROR;
}

BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.brushOrg;
  // Stored as given; Blt and SubmitStroke pass this origin to the engine with each operation.
  dc->state.brushOrg = POINT{x, y};
  return TRUE;
}

BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT p) {
  auto dc = FindDc(hdc);
  if (!dc || !p) return FALSE;
  *p = dc->state.brushOrg;
  return TRUE;
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.position;
  // Only the logical position is stored; LineTo, PolylineTo and PolyBezierTo read it and move it.
  dc->state.position = POINT{x, y};
  return TRUE;
}

BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT p) {
  auto dc = FindDc(hdc);
  if (!dc || !p) return FALSE;
  *p = dc->state.position;
  return TRUE;
}

// ---- Clipping ---------------------------------------------------------------------------------
static int ClipResult(const DeviceContext& dc) { return RegionComplexity(EffectiveClip(dc)); }

// The page as one rectangle, the region a combine mode starts from when the DC has no clip yet.
static engine::Region WholeSurface(const DeviceContext& dc) {
  SIZE size = dc.PageSize();
  RECTL page{0, 0, size.cx, size.cy};
  return engine::RegionFromRects(&page, 1);
}

// A null region with RGN_COPY removes the clip and with any other mode fails; on success the
// result is the complexity of the clip that results, cut to the page.
int WINAPI ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  if (!region) {
    if (mode != RGN_COPY) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
    }
    dc->state.clip.reset();
    return ClipResult(*dc);
  }
  auto r = FindObject<RegionObject>(region);
  if (!r) return ERROR;
  // The mode is checked only after the region lookup, so an unknown region returns ERROR before
  // the mode is looked at.
  if (mode < RGN_AND || mode > RGN_COPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  // The region is in device units and copied: later changes to it do not reach the DC.
  if (mode == RGN_COPY)
    dc->state.clip = r->region;
  else
    dc->state.clip = CombineRegions(dc->state.clip ? *dc->state.clip : WholeSurface(*dc), r->region, mode);
  return ClipResult(*dc);
}

int WINAPI SelectClipRgn(HDC hdc, HRGN region) { return ExtSelectClipRgn(hdc, region, RGN_COPY); }

// Logical corners are mapped to device units and ordered, so a flipping mapping still gives a
// proper rectangle; an empty or inverted box becomes an empty region, so intersecting with it
// leaves nothing visible and excluding it changes nothing.
static int ClipRect(HDC hdc, int left, int top, int right, int bottom, int mode) {
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  POINT a = dc->ToDevice(left, top), b = dc->ToDevice(right, bottom);
  RECTL r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  engine::Region rect = r.left < r.right && r.top < r.bottom ? engine::RegionFromRects(&r, 1) : engine::Region{};
  // A DC without a clip starts from the whole page, e.g. IntersectClipRect 10,10,50,50 on a 100 by
  // 100 page leaves a 40 by 40 square.
  dc->state.clip = CombineRegions(dc->state.clip ? *dc->state.clip : WholeSurface(*dc), rect, mode);
  return ClipResult(*dc);
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return ClipRect(hdc, left, top, right, bottom, RGN_AND);
}

int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return ClipRect(hdc, left, top, right, bottom, RGN_DIFF);
}

int WINAPI OffsetClipRgn(HDC hdc, int dx, int dy) {
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  if (dc->state.clip) {
    // The offset is logical: mapping both 0,0 and dx,dy and taking the difference turns it into a
    // device offset with only the scale (and any world rotation) applied, not the origins; without
    // a clip there is nothing to move.
    POINT o = dc->ToDevice(0, 0), d = dc->ToDevice(dx, dy);
    dc->state.clip = TranslateRegion(*dc->state.clip, d.x - o.x, d.y - o.y);
  }
  return ClipResult(*dc);
}

// Gives an empty rectangle and NULLREGION when nothing is visible; otherwise the bounds go back
// through DPtoLP and are reordered, since a mapping with negative extents flips them.
int WINAPI GetClipBox(HDC hdc, LPRECT rect) {
  auto dc = FindDc(hdc);
  if (!dc || !rect) return ERROR;
  engine::Region r = EffectiveClip(*dc);
  if (r.Empty()) {
    *rect = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  // The box in logical units.
  POINT p[2] = {{r.bounds.left, r.bounds.top}, {r.bounds.right, r.bounds.bottom}};
  DPtoLP(hdc, p, 2);
  *rect = RECT{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
  return RegionComplexity(r);
}

// Returns -1 for an unknown DC or region, 0 when no clip is set (the region is left as it was),
// and 1 after copying the clip, still in device units, into the region.
int WINAPI GetClipRgn(HDC hdc, HRGN region) {
  auto dc = FindDc(hdc);
  if (!dc) return -1;
  auto r = FindObject<RegionObject>(region);
  if (!r) return -1;
  if (!dc->state.clip) return 0;
  r->region = *dc->state.clip;
  return 1;
}

// The device point is tested against the band covering its row; spans are half-open, so a point on
// a span's right edge is outside.
BOOL WINAPI PtVisible(HDC hdc, int x, int y) {
  auto dc = FindDc(hdc);
  if (!dc) return -1;
  POINT p = dc->ToDevice(x, y);
  engine::Region r = EffectiveClip(*dc);
  int i = r.BandAt(p.y);
  if (i < 0) return FALSE;
  for (auto& s : r.bands[i].spans)
    if (p.x >= s.first && p.x < s.second) return TRUE;
  return FALSE;
}
