// Strokes: cosmetic one-pixel lines with GDI's end rules and styles, geometric wide lines
// as filled outlines with joins and caps, EngStrokeAndFillPath and EngLineTo.
#include <winplat/gdi/engine_raster.h>

#include <algorithm>
#include <cmath>

namespace winplat::engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Style state of a cosmetic line, in 1/denStyleStep style units.
struct CosmeticStyle {
  // Holds style state: alternate lights every other pixel, dashes alternate on and off, total is
  // their sum, startGap swaps which entries are on, pos is the running style position, and stepX
  // and stepY are what one pixel advances along each major axis.
  bool alternate = false;
  std::vector<int64_t> dashes;  // on, off, on, ... lengths in fractional units
  int64_t total = 0;
  bool startGap = false;
  int64_t pos = 0;
  int64_t stepX = 1, stepY = 1;

  // Alternate uses the pixel index, which restarts for each segment. Otherwise pos modulo total is
  // walked through the list. Example: {3,1} with p 6 gives q 2, which is on; p 7 gives q 3, which
  // is off.
  bool On(int64_t p, int64_t index) const {
    if (alternate) return (index & 1) == 0;
    if (dashes.empty() || total <= 0) return true;
    int64_t q = p % total;
    for (size_t i = 0; i < dashes.size(); ++i) {
      if (q < dashes[i]) return ((i & 1) == 0) != startGap;
      q -= dashes[i];
    }
    return true;
  }
};

// Draws the pixels of the cosmetic line from a to b (pixel coordinates), the last pixel
// excluded; on the minor axis a pixel halfway between two rows goes toward the start.
void CosmeticLine(POINTL a, POINTL b, const Region& clip, SpanPainter& painter, CosmeticStyle* style) {
  // Steps once per pixel along the major axis, n = max(|dx|, |dy|) times, rounding the minor
  // coordinate; the end pixel b is never drawn.
  int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  int64_t adx = std::abs(dx), ady = std::abs(dy);
  int64_t n = std::max(adx, ady);
  if (n == 0) return;
  bool xMajor = adx >= ady;
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  int64_t step = xMajor ? style->stepX : style->stepY;
  // Only the steps whose major coordinate falls inside the clip are walked.
  const RECTL& cb = clip.bounds;
  int64_t lo = 0, hi = n;  // [lo, hi)
  int64_t m0 = xMajor ? a.x : a.y, s = xMajor ? sx : sy;
  int64_t cmin = xMajor ? cb.left : cb.top, cmax = xMajor ? cb.right - 1 : cb.bottom - 1;
  // Step i lands at m0 + s*i on the major axis, so the clip turns into an index range. Example: m0
  // 10, s +1, clip [12,20) gives steps [2,10).
  if (s > 0) {
    lo = std::max<int64_t>(lo, cmin - m0);
    hi = std::min<int64_t>(hi, cmax - m0 + 1);
  } else {
    lo = std::max<int64_t>(lo, m0 - cmax);
    hi = std::min<int64_t>(hi, m0 - cmin + 1);
  }
  bool styled = style->alternate || !style->dashes.empty();
  int64_t basePos = style->pos;
  // The style advances by the whole segment even when clipping skips all of it, so the dash
  // pattern does not shift with the clip.
  style->pos += n * step;
  if (lo >= hi) return;
  LONG runY = 0, runX0 = 0, runX1 = 0;
  bool run = false;
  auto flush = [&] {
    if (run) painter.ClippedSpan(clip, runY, runX0, runX1);
    run = false;
  };
  for (int64_t i = lo; i < hi; ++i) {
    if (styled && !style->On(basePos + i * step, i)) {
      flush();
      continue;
    }
    // Rounds i*minor/major to nearest with halves going down, toward the start. Example: major 4,
    // minor 1 gives offset 0 at i 2 and offset 1 at i 3.
    int64_t off = (2 * i * minor + major - 1) / (2 * major);
    LONG x = static_cast<LONG>(xMajor ? a.x + sx * i : a.x + sx * off);
    LONG y = static_cast<LONG>(xMajor ? a.y + sy * off : a.y + sy * i);
    // Consecutive pixels on one row merge into a span, growing right or, for leftward lines, left.
    if (run && y == runY && x == runX1) {
      ++runX1;
    } else if (run && y == runY && x == runX0 - 1) {
      --runX0;
    } else {
      flush();
      run = true;
      runY = y, runX0 = x, runX1 = x + 1;
    }
  }
  flush();
}

// Rounds 28.4 to the nearest pixel with halves upward: 24 (1.5) gives 2 and -24 gives -1.
LONG Round4(FIX v) { return static_cast<LONG>((int64_t(v) + 8) >> 4); }

// With device style steps, dash lengths are scaled by denStyleStep and each pixel advances by
// xStyleStep or yStyleStep; otherwise lengths are in pixels and each step is 1. At most 64 entries
// are used, and negative lengths become 0.
CosmeticStyle StyleOf(const LINEATTRS* la, const SURFOBJ* pso) {
  CosmeticStyle st;
  if (auto d = SurfaceDevice(pso); d && d->gdiInfo.denStyleStep > 0) {
    st.stepX = std::max<LONG>(d->gdiInfo.xStyleStep, 1);
    st.stepY = std::max<LONG>(d->gdiInfo.yStyleStep, 1);
    st.total = 0;
    int64_t den = d->gdiInfo.denStyleStep;
    if (la && (la->fl & LA_STYLED) && la->pstyle)
      for (ULONG i = 0; i < la->cstyle && i < 64; ++i) st.dashes.push_back(std::max<LONG>(la->pstyle[i].l, 0) * den);
  } else if (la && (la->fl & LA_STYLED) && la->pstyle) {
    for (ULONG i = 0; i < la->cstyle && i < 64; ++i) st.dashes.push_back(std::max<LONG>(la->pstyle[i].l, 0));
  }
  // Example: {2,1,3} becomes {2,1,3,2,1,3}, so the second pass swaps on and off.
  if (st.dashes.size() % 2) {  // an odd list repeats once more so on and off alternate
    auto copy = st.dashes;
    st.dashes.insert(st.dashes.end(), copy.begin(), copy.end());
  }
  for (int64_t d : st.dashes) st.total += d;
  // All-zero lengths mean a solid line.
  if (st.total <= 0) st.dashes.clear();
  if (la) {
    st.alternate = la->fl & LA_ALTERNATE;
    st.startGap = la->fl & LA_STARTGAP;
    st.pos = std::max<LONG>(la->elStyleState.l, 0);
  }
  return st;
}

// ---- Geometric lines --------------------------------------------------------------------------
struct Pt {
  double x, y;
};

// Converts to 28.4 clamped to ±2^30 and drops pieces with fewer than 3 points. The shoelace area
// sign picks the orientation.
void AddPoly(std::vector<FixPolygon>* out, const std::vector<Pt>& pts) {
  if (pts.size() < 3) return;
  double area = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Pt &p = pts[i], &q = pts[(i + 1) % pts.size()];
    area += p.x * q.y - q.x * p.y;
  }
  FixPolygon poly;
  auto fix = [](double v) { return static_cast<FIX>(std::clamp(std::lround(v * 16), -(1L << 30), (1L << 30))); };
  for (const Pt& p : pts) poly.points.push_back(POINTFIX{fix(p.x), fix(p.y)});
  // One orientation for every piece, so the winding fill paints their union.
  if (area < 0) std::reverse(poly.points.begin(), poly.points.end());
  out->push_back(std::move(poly));
}

void AddCircle(std::vector<FixPolygon>* out, Pt c, double r) {
  // About one vertex per 1.5 pixels of circumference, from 8 to 256 vertices; r 3 gives 13.
  int n = std::clamp(static_cast<int>(std::ceil(2 * kPi * r / 1.5)), 8, 256);
  std::vector<Pt> pts;
  for (int i = 0; i < n; ++i) pts.push_back(Pt{c.x + r * std::cos(2 * kPi * i / n), c.y + r * std::sin(2 * kPi * i / n)});
  AddPoly(out, pts);
}

struct Geometry {
  double half;
  ULONG join, cap;
  double miterLimit;
};

// Covers the stroke with overlapping pieces: one rectangle per segment, a bevel or miter wedge or
// a circle at each join, and caps. The winding fill then paints their union.
void Outline(const std::vector<Pt>& pts, bool closed, const Geometry& g, std::vector<FixPolygon>* out) {
  std::vector<Pt> p;
  for (const Pt& q : pts)
    if (p.empty() || std::hypot(q.x - p.back().x, q.y - p.back().y) > 1e-9) p.push_back(q);
  if (closed && p.size() > 1 && std::hypot(p.front().x - p.back().x, p.front().y - p.back().y) <= 1e-9) p.pop_back();
  double h = g.half;
  // A lone point shows only with round or square caps; a flat cap draws nothing.
  if (p.size() == 1) {
    if (g.cap == ENDCAP_ROUND) AddCircle(out, p[0], h);
    if (g.cap == ENDCAP_SQUARE) AddPoly(out, {{p[0].x - h, p[0].y - h}, {p[0].x + h, p[0].y - h}, {p[0].x + h, p[0].y + h}, {p[0].x - h, p[0].y + h}});
    return;
  }
  size_t segs = closed ? p.size() : p.size() - 1;
  auto dir = [&](size_t i) {
    const Pt &a = p[i % p.size()], &b = p[(i + 1) % p.size()];
    double len = std::hypot(b.x - a.x, b.y - a.y);
    return Pt{(b.x - a.x) / len, (b.y - a.y) / len};
  };
  for (size_t i = 0; i < segs; ++i) {
    Pt a = p[i], b = p[(i + 1) % p.size()], d = dir(i);
    Pt n{-d.y * h, d.x * h};
    double ea = 0, eb = 0;
    // Square caps extend the first and last segment by half the width.
    if (!closed && g.cap == ENDCAP_SQUARE) {
      if (i == 0) ea = h;
      if (i == segs - 1) eb = h;
    }
    Pt a2{a.x - d.x * ea, a.y - d.y * ea}, b2{b.x + d.x * eb, b.y + d.y * eb};
    AddPoly(out, {{a2.x + n.x, a2.y + n.y}, {b2.x + n.x, b2.y + n.y}, {b2.x - n.x, b2.y - n.y}, {a2.x - n.x, a2.y - n.y}});
  }
  // Joins at every inner vertex (and every vertex of a closed figure).
  size_t first = closed ? 0 : 1, last = closed ? p.size() : p.size() - 1;
  for (size_t v = first; v < last; ++v) {
    Pt c = p[v];
    Pt d1 = dir((v + p.size() - 1) % p.size()), d2 = dir(v);
    double cross = d1.x * d2.y - d1.y * d2.x;
    // A straight continuation needs no join; a full reversal still gets one.
    if (std::abs(cross) < 1e-12 && d1.x * d2.x + d1.y * d2.y > 0) continue;
    if (g.join == JOIN_ROUND) {
      AddCircle(out, c, h);
      continue;
    }
    // The outer side is where the turn opens.
    double side = cross > 0 ? -1 : 1;
    // o1 and o2 are the outer corners of the two segment rectangles at c.
    Pt o1{c.x - d1.y * h * side, c.y + d1.x * h * side}, o2{c.x - d2.y * h * side, c.y + d2.x * h * side};
    bool mitered = false;
    if (g.join == JOIN_MITER) {
      double cosT = d1.x * d2.x + d1.y * d2.y;
      // A 90-degree turn gives 0.707, a miter ratio of 1.414, which is mitered when the limit is
      // at least that; a limit below 1 acts as 1.
      double halfAngleSin = std::sqrt(std::max(0.0, (1 + cosT) / 2));  // cos of half the turn
      if (halfAngleSin > 1e-9 && 1 / halfAngleSin <= std::max(1.0, g.miterLimit)) {
        // The tip lies along the direction from c through the midpoint of o1 and o2, at h divided
        // by the cosine of half the turn.
        Pt mid{(o1.x + o2.x) / 2 - c.x, (o1.y + o2.y) / 2 - c.y};
        double ml = std::hypot(mid.x, mid.y);
        if (ml > 1e-12) {
          double reach = h / halfAngleSin;
          Pt m{c.x + mid.x / ml * reach, c.y + mid.y / ml * reach};
          AddPoly(out, {c, o1, m, o2});
          mitered = true;
        }
      }
    }
    // The bevel triangle fills the notch between the two rectangles.
    if (!mitered) AddPoly(out, {c, o1, o2});
  }
  // Full circles serve as round caps; their inner halves lie under the segments.
  if (!closed && g.cap == ENDCAP_ROUND) {
    AddCircle(out, p.front(), h);
    AddCircle(out, p.back(), h);
  }
}

// Splits a polyline into the dashes of a geometric style (lengths in device units).
std::vector<std::vector<Pt>> Dashes(const std::vector<Pt>& pts, bool closed, const std::vector<double>& style,
                                    bool startGap) {
  // A closed figure repeats its start point so the closing segment is also dashed.
  std::vector<Pt> path = pts;
  if (closed && !pts.empty()) path.push_back(pts.front());
  std::vector<std::vector<Pt>> out;
  double total = 0;
  for (double s : style) total += s;
  if (style.empty() || total <= 0) {
    out.push_back(path);
    return out;
  }
  size_t idx = 0;
  double left = style[0];
  bool on = !startGap;
  std::vector<Pt> cur;
  if (on && !path.empty()) cur.push_back(path[0]);
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    Pt a = path[i], b = path[i + 1];
    double len = std::hypot(b.x - a.x, b.y - a.y), t = 0;
    // A boundary falling exactly on a segment end carries over with 0 left and ends at the next
    // segment's start. Example: {4,2} along a length-10 segment gives on 0 to 4, off 4 to 6, and
    // on from 6 onward.
    while (len - t > left) {
      t += left;
      Pt q{a.x + (b.x - a.x) * t / len, a.y + (b.y - a.y) * t / len};
      if (on) {
        cur.push_back(q);
        out.push_back(cur);
        cur.clear();
      } else {
        cur = {q};
      }
      on = !on;
      idx = (idx + 1) % style.size();
      left = style[idx];
      // Caps the dash count when style lengths are tiny next to the path.
      if (out.size() > 100000) return out;
    }
    left -= len - t;
    if (on) cur.push_back(b);
  }
  // A trailing dash is kept only if it has two or more points.
  if (on && cur.size() > 1) out.push_back(cur);
  return out;
}

}  // namespace

// Wide geometric lines are outlined and filled; all other lines go to cosmetic pixel stepping.
BOOL StrokeCore(SURFOBJ* pso, const std::vector<Polyline>& lines, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                POINTL* org, LINEATTRS* la, MIX mix) {
  Bitmap bm;
  if (!BitmapOf(pso, &bm)) return FALSE;
  if (la && (la->fl & LA_GEOMETRIC)) {
    double scale = 1;
    XFORML m;
    // The width scales by the square root of |det|, for example sqrt(6) for axis scales 2 and 3.
    if (pxo && XformMatrix(pxo, &m)) scale = std::sqrt(std::abs(double(m.eM11) * m.eM22 - double(m.eM12) * m.eM21));
    Geometry g{std::max(0.0, la->elWidth.e * scale) / 2, la->iJoin, la->iEndCap, la->eMiterLimit};
    // A zero or negative width becomes one pixel wide.
    if (g.half <= 0) g.half = 0.5;
    std::vector<double> style;
    if ((la->fl & LA_STYLED) && la->pstyle)
      for (ULONG i = 0; i < la->cstyle && i < 64; ++i) style.push_back(std::max(0.0f, la->pstyle[i].e) * scale);
    std::vector<FixPolygon> polys;
    for (const Polyline& pl : lines) {
      std::vector<Pt> pts;
      for (POINTFIX p : pl.points) pts.push_back(Pt{p.x / 16.0, p.y / 16.0});
      if (style.empty()) {
        Outline(pts, pl.closed, g, &polys);
      } else {
        // Each dash is outlined as an open line, so it gets caps at both ends.
        for (auto& dash : Dashes(pts, pl.closed, style, la->fl & LA_STARTGAP)) Outline(dash, false, g, &polys);
      }
    }
    std::vector<Polyline> asLines;
    for (auto& poly : polys) asLines.push_back(Polyline{poly.points, true});
    // Winding fill, so overlapping pieces are painted once.
    return FillPathCore(pso, asLines, pco, pbo, org, mix, true);
  }
  uint8_t fg, bg;
  MixToRops(mix, &fg, &bg);
  const EngineBrush* brush = nullptr;
  // A brush is realized only when the foreground operation reads the pattern.
  if (ROP3_USES_PATTERN(fg)) {
    brush = RealizeEngineBrush(pbo, pso);
    if (!brush) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  RECTL limit;
  if (!IntersectRect(&limit, FixBounds(lines, 1), bm.Bounds())) return TRUE;
  Region clip = EffectiveClip(pco, limit);
  if (clip.Empty()) return TRUE;
  // A line draws each pixel once, so binary operations like XOR see every pixel once.
  SpanPainter painter(bm, brush, org ? *org : POINTL{0, 0}, fg, fg, clip.bounds.left, clip.bounds.right);
  CosmeticStyle style = StyleOf(la, pso);
  int64_t initial = style.pos;
  for (const Polyline& pl : lines) {
    if (pl.points.empty()) continue;
    size_t n = pl.points.size();
    size_t segs = pl.closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
      // A closed polyline adds the segment from its last point back to its first.
      POINTFIX a = pl.points[i], b = pl.points[(i + 1) % n];
      // Each segment omits its end pixel, so a shared vertex is drawn only once.
      CosmeticLine(POINTL{Round4(a.x), Round4(a.y)}, POINTL{Round4(b.x), Round4(b.y)}, clip, painter, &style);
    }
  }
  // The style position is stored modulo total so a later call continues the pattern.
  if (la && style.total > 0) la->elStyleState.l = static_cast<LONG>(style.pos % style.total);
  (void)initial;
  return TRUE;
}

}  // namespace winplat::engine

using namespace winplat::engine;

ENGAPI BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                   POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  std::vector<Polyline> lines;
  if (!pso || !FlattenPath(ppo, &lines)) return FALSE;
  return StrokeCore(pso, lines, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

// The fill goes first, using winding or alternate mode from flOptions, so the outline is drawn on
// top; a null fill brush skips the fill.
ENGAPI BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                          FLONG flOptions) {
  std::vector<Polyline> lines;
  if (!pso || !FlattenPath(ppo, &lines)) return FALSE;
  if (pboFill && !FillPathCore(pso, lines, pco, pboFill, pptlBrushOrg, mixFill, flOptions & FP_WINDINGMODE))
    return FALSE;
  if (!pboStroke) return TRUE;
  // The outline is drawn with the pen's own operation: the fill's foreground.
  return StrokeCore(pso, lines, pco, pxo, pboStroke, pptlBrushOrg, plineattrs, mixFill & 0xFF);
}

ENGAPI BOOL APIENTRY EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                               RECTL* /*prclBounds*/, MIX mix) {
  // Bounding coordinates by 2^26 keeps the 16x scale of LTOFX within 2^30.
  auto fits = [](LONG v) { return v > -(1 << 26) && v < (1 << 26); };
  if (!fits(x1) || !fits(y1) || !fits(x2) || !fits(y2)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<Polyline> lines(1);
  lines[0].points = {POINTFIX{LTOFX(x1), LTOFX(y1)}, POINTFIX{LTOFX(x2), LTOFX(y2)}};
  // A solid cosmetic line, with no transform and brush origin (0,0).
  return StrokeCore(pso, lines, pco, nullptr, pbo, nullptr, nullptr, mix);
}
