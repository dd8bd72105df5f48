// Regions: rectangles, polygons and ellipses as engine y-x band regions, and combining them.
#include <winplat/gdi/gdi_dc.h>

#include <algorithm>
#include <cmath>

using namespace winplat;
using namespace winplat::gdi;

namespace winplat::gdi {

namespace {

using Spans = std::vector<std::pair<LONG, LONG>>;

// Returns the spans of the band that covers y, or none when y lies in no band. Callers sample at a
// strip's top edge, and that sample holds for the whole strip.
Spans SpansAt(const engine::Region& r, LONG y) {
  int i = r.BandAt(y);
  return i < 0 ? Spans{} : r.bands[i].spans;
}

// Combines the span lists of one scan line by the RGN_ mode. Any mode other than AND, OR or XOR
// acts as DIFF, meaning inside a and not inside b.
Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
  // Walk the sorted edges of both sets; a point is inside by the mode's rule.
  std::vector<LONG> xs;
  for (auto& s : a) xs.insert(xs.end(), {s.first, s.second});
  for (auto& s : b) xs.insert(xs.end(), {s.first, s.second});
  std::sort(xs.begin(), xs.end());
  // After duplicates are removed, each pair of neighbouring edges bounds an interval that lies
  // wholly inside or wholly outside each input, so testing its left end decides it. Example:
  // a=[0,4) and b=[2,6) under RGN_XOR give edges 0,2,4,6 and keep [0,2) and [4,6).
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  auto inside = [](const Spans& s, LONG x) {
    for (auto& p : s)
      if (x >= p.first && x < p.second) return true;
    return false;
  };
  Spans out;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    bool ia = inside(a, xs[i]), ib = inside(b, xs[i]);
    bool in = mode == RGN_AND ? (ia && ib) : mode == RGN_OR ? (ia || ib) : mode == RGN_XOR ? (ia != ib) : (ia && !ib);
    if (!in) continue;
    // A kept interval that touches the previous one extends it, so the output never holds touching
    // spans. Example: an OR of [0,2) and [2,5) yields the single span [0,5).
    if (!out.empty() && out.back().second == xs[i])
      out.back().second = xs[i + 1];
    else
      out.emplace_back(xs[i], xs[i + 1]);
  }
  return out;
}

}  // namespace

// Cuts the plane at every band edge of either region, combines the spans of each horizontal strip,
// and rebuilds bands from the strips with RegionFromRects.
engine::Region CombineRegions(const engine::Region& a, const engine::Region& b, int mode) {
  // RGN_COPY returns a unchanged and ignores b.
  if (mode == RGN_COPY) return a;
  std::vector<LONG> ys;
  for (auto* r : {&a, &b})
    for (auto& band : r->bands) ys.insert(ys.end(), {band.top, band.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<RECTL> rects;
  // The last edge only closes a strip. A strip lying in a gap of both regions samples no spans and
  // adds nothing.
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    for (auto& s : CombineSpans(SpansAt(a, ys[i]), SpansAt(b, ys[i]), mode))
      rects.push_back(RECTL{s.first, ys[i], s.second, ys[i + 1]});
  }
  return engine::RegionFromRects(rects.data(), rects.size());
}

// Moves every band and span by the offsets. The bounds are shifted only when the result is
// non-empty.
engine::Region TranslateRegion(const engine::Region& r, LONG dx, LONG dy) {
  engine::Region out = r;
  for (auto& band : out.bands) {
    band.top += dy;
    band.bottom += dy;
    for (auto& s : band.spans) {
      s.first += dx;
      s.second += dx;
    }
  }
  if (!out.Empty()) out.bounds = RECTL{r.bounds.left + dx, r.bounds.top + dy, r.bounds.right + dx, r.bounds.bottom + dy};
  return out;
}

// Scan-converts all figures together, one pixel row at a time, so overlaps between figures follow
// the same fill rule as a figure's own overlaps.
engine::Region PolygonRegion(const std::vector<std::vector<POINT>>& polygons, bool winding) {
  // Scan conversion sampling each pixel's centre.
  LONG top = INT32_MAX, bottom = INT32_MIN;
  for (auto& p : polygons)
    for (auto& pt : p) {
      top = std::min(top, pt.y);
      bottom = std::max(bottom, pt.y);
    }
  std::vector<RECTL> rects;
  // Rows run from the lowest vertex y to the highest, end exclusive. With no points, top stays
  // above bottom, no row is scanned, and the region is empty.
  for (LONG y = top; y < bottom; ++y) {
    double sy = y + 0.5;
    std::vector<std::pair<double, int>> cross;
    for (auto& p : polygons) {
      for (size_t i = 0; i < p.size(); ++i) {
        POINT a = p[i], b = p[(i + 1) % p.size()];
        // A horizontal edge never crosses a row centre, so it is skipped.
        if (a.y == b.y) continue;
        int dir = b.y > a.y ? 1 : -1;
        // dir keeps the edge's original direction for the winding count. The swap makes the
        // interpolation below always run from the lower end to the higher.
        if (dir < 0) std::swap(a, b);
        if (sy < a.y || sy >= b.y) continue;
        cross.emplace_back(a.x + (sy - a.y) * (b.x - a.x) / double(b.y - a.y), dir);
      }
    }
    std::sort(cross.begin(), cross.end());
    int count = 0;
    for (size_t i = 0; i + 1 < cross.size(); ++i) {
      // Alternate mode fills after odd crossing counts. Winding mode sums edge directions and
      // fills where the sum is non-zero. Example: two nested squares drawn the same way give sums
      // 1,2,1, so winding fills the hole while alternate leaves it empty.
      count += winding ? cross[i].second : 1;
      bool in = winding ? count != 0 : (count & 1);
      if (!in) continue;
      // Each crossing rounds to the first pixel whose centre is at or right of it: a crossing at
      // 2.5 starts at pixel 2, and one at 2.6 starts at pixel 3.
      LONG x0 = static_cast<LONG>(std::ceil(cross[i].first - 0.5)), x1 = static_cast<LONG>(std::ceil(cross[i + 1].first - 0.5));
      if (x1 > x0) rects.push_back(RECTL{x0, y, x1, y + 1});
    }
  }
  return engine::RegionFromRects(rects.data(), rects.size());
}

// Maps a region to the Win32 type codes: empty, one rectangle, or more than one.
int RegionComplexity(const engine::Region& r) {
  if (r.Empty()) return NULLREGION;
  return r.RectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Compares the rectangle lists in order, so regions are equal only when Rects lists identical
// rectangles in the same sequence.
bool SameRegion(const engine::Region& a, const engine::Region& b) {
  auto ra = a.Rects(), rb = b.Rects();
  if (ra.size() != rb.size()) return false;
  for (size_t i = 0; i < ra.size(); ++i)
    if (ra[i].left != rb[i].left || ra[i].top != rb[i].top || ra[i].right != rb[i].right ||
        ra[i].bottom != rb[i].bottom)
      return false;
  return true;
}

}  // namespace winplat::gdi

static HRGN NewRegion(engine::Region r) {
  auto o = std::make_shared<RegionObject>();
  o->region = std::move(r);
  return static_cast<HRGN>(AddObject(o));
}

// Orders the corners so that swapped coordinates describe the same rectangle.
static RECTL Normal(int l, int t, int r, int b) { return RECTL{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}; }

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
  RECTL r = Normal(left, top, right, bottom);
  // A zero-width or zero-height rectangle becomes an empty region.
  if (r.left == r.right || r.top == r.bottom) return NewRegion(engine::Region{});
  return NewRegion(engine::RegionFromRects(&r, 1));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// Each row takes the ellipse's width at its pixel centre, rounded to whole pixels. Example: bounds
// (0,0,4,4) give centre 2 and radius 2. Row 0 has dy=-0.75 and half≈1.32, so x0=1 and x1=3.
HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom) {
  RECTL r = Normal(left, top, right, bottom);
  double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0, rx = (r.right - r.left) / 2.0,
         ry = (r.bottom - r.top) / 2.0;
  std::vector<RECTL> rects;
  for (LONG y = r.top; y < r.bottom; ++y) {
    double dy = (y + 0.5 - cy) / ry;
    // Rows whose centre falls outside the ellipse are skipped.
    if (dy * dy > 1) continue;
    double half = rx * std::sqrt(1 - dy * dy);
    LONG x0 = static_cast<LONG>(std::lround(cx - half)), x1 = static_cast<LONG>(std::lround(cx + half));
    if (x1 > x0) rects.push_back(RECTL{x0, y, x1, y + 1});
  }
  return NewRegion(engine::RegionFromRects(rects.data(), rects.size()));
}

HRGN WINAPI CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  // Fewer than two points or an unknown fill mode fails, and no region object is created.
  if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return NewRegion(PolygonRegion({std::vector<POINT>(points, points + count)}, fillMode == WINDING));
}

int WINAPI CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  auto d = FindObject<RegionObject>(dest);
  auto a = FindObject<RegionObject>(src1);
  // An unknown destination or first source returns ERROR without setting a last error. Only a bad
  // mode, with both handles found, sets ERROR_INVALID_PARAMETER.
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) {
    if (d && a) SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  // RGN_COPY never looks up src2, so src2 may be any value.
  if (mode == RGN_COPY) {
    d->region = a->region;
    return RegionComplexity(d->region);
  }
  auto b = FindObject<RegionObject>(src2);
  if (!b) return ERROR;
  d->region = CombineRegions(a->region, b->region, mode);
  return RegionComplexity(d->region);
}

BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto r = FindObject<RegionObject>(region);
  if (!r) return FALSE;
  RECTL rc = Normal(left, top, right, bottom);
  r->region = rc.left == rc.right || rc.top == rc.bottom ? engine::Region{} : engine::RegionFromRects(&rc, 1);
  return TRUE;
}

int WINAPI OffsetRgn(HRGN region, int dx, int dy) {
  auto r = FindObject<RegionObject>(region);
  if (!r) return ERROR;
  r->region = TranslateRegion(r->region, dx, dy);
  return RegionComplexity(r->region);
}

// An empty region reports a zero rectangle instead of its stored bounds.
int WINAPI GetRgnBox(HRGN region, LPRECT rect) {
  auto r = FindObject<RegionObject>(region);
  if (!r || !rect) return ERROR;
  *rect = r->region.Empty() ? RECT{0, 0, 0, 0} : r->region.bounds;
  return RegionComplexity(r->region);
}

BOOL WINAPI PtInRegion(HRGN region, int x, int y) {
  auto r = FindObject<RegionObject>(region);
  if (!r) return FALSE;
  int i = r->region.BandAt(y);
  if (i < 0) return FALSE;
  // Spans are half-open, so a point on a span's right edge is outside.
  for (auto& s : r->region.bands[i].spans)
    if (x >= s.first && x < s.second) return TRUE;
  return FALSE;
}

BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
  auto ra = FindObject<RegionObject>(a);
  auto rb = FindObject<RegionObject>(b);
  if (!ra || !rb) return ERROR;
  return SameRegion(ra->region, rb->region);
}
