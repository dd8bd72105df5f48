// Polygon fill in 28.4 fixed point (alternate and winding) and EngFillPath.
#include <winplat/gdi/engine_raster.h>

#include <algorithm>
#include <climits>

namespace winplat::engine {

namespace {

// Each edge is stored top-down, and dir keeps the original direction: +1 when the polygon went
// toward larger y.
struct Edge {
  int64_t x0, y0, x1, y1;  // y0 < y1
  int dir;
  LONG firstRow, lastRow;  // scan lines whose sample point y * 16 lies in [y0, y1)
};

// C++ division truncates toward zero, which is already the ceiling for negative n, so only
// positive remainders round up. CeilDiv(17,16) is 2 and CeilDiv(-17,16) is -1.
int64_t CeilDiv(__int128 n, __int128 d) {  // d > 0
  __int128 q = n / d;
  if (n % d != 0 && n > 0) ++q;
  return static_cast<int64_t>(q);
}

LONG ClampLong(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2)); }

}  // namespace

// Each polygon is closed from its last point back to its first, and horizontal edges are skipped.
// Row y samples at Y = 16 * y, so an edge with y0 = 8 and y1 = 40 covers rows 1 and 2 (samples 16
// and 32) but not row 3 (sample 48).
void FillPolygons(const std::vector<FixPolygon>& polys, bool winding, const Region& clip, SpanPainter& painter) {
  if (clip.Empty()) return;
  std::vector<Edge> edges;
  for (const FixPolygon& poly : polys) {
    size_t n = poly.points.size();
    for (size_t i = 0; i < n; ++i) {
      POINTFIX a = poly.points[i], b = poly.points[(i + 1) % n];
      if (a.y == b.y) continue;
      Edge e;
      e.dir = a.y < b.y ? 1 : -1;
      if (a.y > b.y) std::swap(a, b);
      e.x0 = a.x, e.y0 = a.y, e.x1 = b.x, e.y1 = b.y;
      e.firstRow = ClampLong(CeilDiv(e.y0, 16));
      e.lastRow = ClampLong(CeilDiv(e.y1, 16) - 1);
      e.firstRow = std::max(e.firstRow, clip.bounds.top);
      e.lastRow = std::min(e.lastRow, clip.bounds.bottom - 1);
      if (e.firstRow <= e.lastRow) edges.push_back(e);
    }
  }
  if (edges.empty()) return;
  // Sorting by first row lets edges join the active list in order through the next index.
  std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.firstRow < q.firstRow; });
  struct Crossing {
    LONG px;  // first pixel whose sample point is at or right of the crossing
    int dir;
  };
  std::vector<const Edge*> active;
  std::vector<Crossing> xs;
  size_t next = 0;
  LONG y = edges.front().firstRow;
  LONG left = clip.bounds.left, right = clip.bounds.right;
  while (next < edges.size() || !active.empty()) {
    // When no edges are active, y jumps straight to the next edge's first row and skips the empty
    // scan lines.
    if (active.empty() && next < edges.size()) y = std::max(y, edges[next].firstRow);
    while (next < edges.size() && edges[next].firstRow <= y) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->lastRow < y; }),
                 active.end());
    if (y >= clip.bounds.bottom) break;
    if (!active.empty()) {
      xs.clear();
      int64_t Y = int64_t(y) * 16;
      for (const Edge* e : active) {
        // Crossing x = x0 + (Y - y0) * dx / dy; the pixel centre 16 * px is inside from ceil(x / 16).
        __int128 dy = e->y1 - e->y0;
        __int128 num = __int128(e->x0) * dy + __int128(Y - e->y0) * (e->x1 - e->x0);
        // For an edge from (0,0) to (32,32) on row 1, num = 16 * 32 = 512 and the divisor is 512,
        // so px = 1. That pixel's centre, 16, lies exactly on the crossing and counts as inside.
        xs.push_back(Crossing{ClampLong(CeilDiv(num, dy * 16)), e->dir});
      }
      // Between consecutive crossings, alternate mode fills when the crossing count is odd, and
      // winding mode fills when the sum of dir values is nonzero. Each span is cut to the clip
      // bounds, and the painter applies the full region.
      std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) { return p.px < q.px; });
      int wind = 0;
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        wind += winding ? xs[i].dir : 1;
        bool inside = winding ? wind != 0 : (wind & 1);
        LONG x0 = std::max(xs[i].px, left), x1 = std::min(xs[i + 1].px, right);
        if (inside && x0 < x1) painter.ClippedSpan(clip, y, x0, x1);
      }
    }
    ++y;
  }
}

// Pixel bounds of a path's points, widened by margin pixels.
RECTL FixBounds(const std::vector<Polyline>& lines, LONG margin) {
  int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
  for (const Polyline& pl : lines)
    for (POINTFIX p : pl.points) {
      l = std::min<int64_t>(l, p.x), t = std::min<int64_t>(t, p.y);
      r = std::max<int64_t>(r, p.x), b = std::max<int64_t>(b, p.y);
    }
  if (l > r) return RECTL{0, 0, 0, 0};
  // Arithmetic right shift floors for negative values too. The +1 makes right and bottom
  // exclusive, and the margin widens the box on all sides.
  return RECTL{ClampLong((l >> 4) - margin), ClampLong((t >> 4) - margin), ClampLong((r >> 4) + 1 + margin),
               ClampLong((b >> 4) + 1 + margin)};
}

BOOL FillPathCore(SURFOBJ* pso, const std::vector<Polyline>& lines, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* org,
                  MIX mix, bool winding) {
  Bitmap bm;
  if (!BitmapOf(pso, &bm)) return FALSE;
  uint8_t fg, bg;
  MixToRops(mix, &fg, &bg);
  const EngineBrush* brush = nullptr;
  // A brush is realised only when one of the two ROPs reads a pattern. If that fails, the call
  // returns FALSE with an error set.
  if (ROP3_USES_PATTERN(fg) || ROP3_USES_PATTERN(bg)) {
    brush = RealizeEngineBrush(pbo, pso);
    if (!brush) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  RECTL limit;
  // Nothing visible counts as success, whether the path misses the surface or the clip leaves
  // nothing.
  if (!IntersectRect(&limit, FixBounds(lines, 1), bm.Bounds())) return TRUE;
  Region clip = EffectiveClip(pco, limit);
  if (clip.Empty()) return TRUE;
  std::vector<FixPolygon> polys;
  // Polylines with fewer than 3 points enclose no area and are dropped.
  for (const Polyline& pl : lines)
    if (pl.points.size() >= 3) polys.push_back(FixPolygon{pl.points});
  SpanPainter painter(bm, brush, org ? *org : POINTL{0, 0}, fg, bg, clip.bounds.left, clip.bounds.right);
  FillPolygons(polys, winding, clip, painter);
  return TRUE;
}

}  // namespace winplat::engine

using namespace winplat::engine;

ENGAPI BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                                 FLONG flOptions) {
  std::vector<Polyline> lines;
  if (!pso || !FlattenPath(ppo, &lines)) return FALSE;
  // Winding fill is used only when FP_WINDINGMODE is set. A null surface or a path that fails to
  // flatten returns FALSE.
  return FillPathCore(pso, lines, pco, pbo, pptlBrushOrg, mix, flOptions & FP_WINDINGMODE);
}
