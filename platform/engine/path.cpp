// Paths in 28.4 fixed point: the builder GDI uses, PATHOBJ enumeration, and flattening.
#include <winplat/gdi/engine_raster.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace winplat::engine {

namespace {

// One run of points that shares one set of PD_ flags, in the form PATHOBJ_bEnum hands out: either
// line vertices or triples of Bezier control points, with the subpath's start point first when
// PD_BEGINSUBPATH is set.
struct Record {
  FLONG flags = 0;
  std::vector<POINTFIX> points;
};

// The PATHOBJ is embedded, so its address is both the handle callers get and the registry key; pos
// is the PATHOBJ_bEnum cursor and bounds is the union of every stored point.
struct PathObject {
  PATHOBJ po{};
  std::vector<Record> records;
  size_t pos = 0;
  RECTFX bounds{0, 0, 0, 0};
};

// The mutex guards only the map; a PathObject found through it is used after the lock is released,
// so a path must stay alive while another thread enumerates or flattens it.
std::mutex g_pathMutex;
std::map<const PATHOBJ*, std::unique_ptr<PathObject>>& Paths() {
  static std::map<const PATHOBJ*, std::unique_ptr<PathObject>> m;
  return m;
}
// Returns null for any pointer not produced by Build or already passed to DeletePath.
PathObject* FindPath(const PATHOBJ* ppo) {
  std::lock_guard lock(g_pathMutex);
  auto it = Paths().find(ppo);
  return it == Paths().end() ? nullptr : it->second.get();
}

// Splits the Bezier from p0 until it is flat within a quarter pixel.
void FlattenBezier(POINTFIX p0, POINTFIX p1, POINTFIX p2, POINTFIX p3, int depth, std::vector<POINTFIX>* out) {
  // cross equals the perpendicular distance times the Euclidean chord length, and the returned
  // length is the larger axis extent, which never exceeds the Euclidean one; so cross <= 4*len
  // keeps the control point within 4 FIX units (a quarter pixel). Example: chord (0,0)-(160,0) and
  // control y=3 give cross 480 <= 640, flat.
  auto dist = [&](POINTFIX c) {
    // Distance of a control point from the chord, scaled by the chord length.
    int64_t dx = int64_t(p3.x) - p0.x, dy = int64_t(p3.y) - p0.y;
    int64_t cx = int64_t(c.x) - p0.x, cy = int64_t(c.y) - p0.y;
    int64_t cross = dx * cy - dy * cx;
    return std::pair<int64_t, int64_t>(cross < 0 ? -cross : cross, std::max(std::abs(dx), std::abs(dy)));
  };
  auto [d1, len] = dist(p1);
  auto [d2, len2] = dist(p2);
  (void)len2;
  // A closed chord (p0 == p3) has no direction, so the controls' summed Manhattan offsets from p0
  // must stay within 8 FIX, half a pixel.
  bool flat = len == 0 ? (std::abs(int64_t(p1.x) - p0.x) + std::abs(int64_t(p1.y) - p0.y) +
                              std::abs(int64_t(p2.x) - p0.x) + std::abs(int64_t(p2.y) - p0.y) <=
                          8)
                       : std::max(d1, d2) <= 4 * len;
  // The depth cap limits one curve to at most 2^16 emitted points.
  if (flat || depth >= 16) {
    // Only the end point is appended; the caller supplies the start, so consecutive curves chain
    // without repeating shared points.
    out->push_back(p3);
    return;
  }
  auto mid = [](POINTFIX a, POINTFIX b) {
    // The sum is taken in 64 bits so two large coordinates cannot overflow, and the shift rounds
    // toward negative infinity.
    return POINTFIX{FIX((int64_t(a.x) + b.x) >> 1), FIX((int64_t(a.y) + b.y) >> 1)};
  };
  // De Casteljau split at t = 1/2: m lies on the curve, and recursing on the left half first keeps
  // the output in curve order.
  POINTFIX p01 = mid(p0, p1), p12 = mid(p1, p2), p23 = mid(p2, p3);
  POINTFIX a = mid(p01, p12), b = mid(p12, p23), m = mid(a, b);
  FlattenBezier(p0, p01, a, m, depth + 1, out);
  FlattenBezier(m, b, p23, p3, depth + 1, out);
}

}  // namespace

void PathBuilder::MoveTo(FIX x, FIX y) {
  figures_.push_back(Figure{});
  figures_.back().points.push_back(POINTFIX{x, y});
}

void PathBuilder::LineTo(FIX x, FIX y) {
  // With no open figure the line starts a new figure at its own end point, giving a zero-length
  // first segment.
  if (figures_.empty() || figures_.back().closed) MoveTo(x, y);
  figures_.back().points.push_back(POINTFIX{x, y});
  figures_.back().bezier.push_back(false);
}

void PathBuilder::BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end) {
  // A curve with no open figure starts its figure at the first control point.
  if (figures_.empty() || figures_.back().closed) MoveTo(c1.x, c1.y);
  for (POINTFIX p : {c1, c2, end}) {
    figures_.back().points.push_back(p);
    figures_.back().bezier.push_back(true);
  }
}

// Later LineTo and BezierTo calls see closed and begin a new figure.
void PathBuilder::CloseFigure() {
  if (!figures_.empty()) figures_.back().closed = true;
}

void PathBuilder::Polygon(const POINTFIX* points, size_t count) {
  // A single point yields a closed figure that holds only its start point.
  if (!count) return;
  MoveTo(points[0].x, points[0].y);
  for (size_t i = 1; i < count; ++i) LineTo(points[i].x, points[i].y);
  CloseFigure();
}

void PathBuilder::Rectangle(const RECTL& r) {
  // Corners run top-left, top-right, bottom-right, bottom-left; the right and bottom edges are
  // converted with LTOFX unchanged.
  POINTFIX p[4] = {{LTOFX(r.left), LTOFX(r.top)},
                   {LTOFX(r.right), LTOFX(r.top)},
                   {LTOFX(r.right), LTOFX(r.bottom)},
                   {LTOFX(r.left), LTOFX(r.bottom)}};
  Polygon(p, 4);
}

// Each figure becomes a first record flagged PD_BEGINSUBPATH | PD_RESETSTYLE that holds the start
// point, and a new record begins at every switch between lines and curves. Example: move, line,
// line, curve gives [start, L1, L2] and then [c1, c2, end] flagged PD_BEZIERS | PD_ENDSUBPATH.
PATHOBJ* PathBuilder::Build() {
  auto path = std::make_unique<PathObject>();
  bool any = false, integers = true, beziers = false;
  ULONG curves = 0;
  for (const Figure& f : figures_) {
    Record rec;
    rec.flags = PD_BEGINSUBPATH | PD_RESETSTYLE;
    rec.points.push_back(f.points[0]);
    bool recBezier = false, recHasSegments = false;
    size_t i = 1;
    while (i < f.points.size()) {
      bool bz = f.bezier[i - 1];
      // A continuation record has no begin flag; its segments start at the last point of the
      // record before it.
      if (recHasSegments && bz != recBezier) {
        path->records.push_back(rec);
        rec = Record{};
        recHasSegments = false;
      }
      if (!recHasSegments) {
        recBezier = bz;
        if (bz) rec.flags |= PD_BEZIERS;
      }
      size_t n = bz ? 3 : 1;
      // A curve takes three points; the bound on i stops at a short tail.
      for (size_t k = 0; k < n && i < f.points.size(); ++k) rec.points.push_back(f.points[i++]);
      recHasSegments = true;
      // cCurves counts each line segment and each Bezier once.
      ++curves;
    }
    path->records.push_back(rec);
    path->records.back().flags |= PD_ENDSUBPATH | (f.closed ? PD_CLOSEFIGURE : 0);
    for (POINTFIX p : f.points) {
      RECTFX& b = path->bounds;
      // The first point of the path seeds the bounds, so the origin is never included by default.
      if (!any) b = RECTFX{p.x, p.y, p.x, p.y};
      b.xLeft = std::min(b.xLeft, p.x);
      b.yTop = std::min(b.yTop, p.y);
      b.xRight = std::max(b.xRight, p.x);
      b.yBottom = std::max(b.yBottom, p.y);
      any = true;
      // PO_ALL_INTEGERS needs every coordinate's 4 fraction bits to be zero.
      integers = integers && !(p.x & 15) && !(p.y & 15);
    }
    for (bool b : f.bezier) beziers = beziers || b;
  }
  path->po.fl = (beziers ? PO_BEZIERS : 0) | (integers ? PO_ALL_INTEGERS : 0);
  path->po.cCurves = curves;
  PATHOBJ* p = &path->po;
  std::lock_guard lock(g_pathMutex);
  // The heap-allocated object keeps &po stable while the map changes; it lives until DeletePath.
  Paths()[p] = std::move(path);
  return p;
}

void DeletePath(PATHOBJ* ppo) {
  // gone is declared before the lock, so the PathObject is destroyed after the lock is released;
  // unknown pointers are ignored.
  std::unique_ptr<PathObject> gone;
  std::lock_guard lock(g_pathMutex);
  auto it = Paths().find(ppo);
  if (it == Paths().end()) return;
  gone = std::move(it->second);
  Paths().erase(it);
}

// Produces one Polyline per subpath: line points are copied and Beziers are expanded through
// FlattenBezier.
bool FlattenPath(PATHOBJ* ppo, std::vector<Polyline>* out) {
  PathObject* path = FindPath(ppo);
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  out->clear();
  for (const Record& r : path->records) {
    size_t i = 0;
    if (r.flags & PD_BEGINSUBPATH) {
      out->push_back(Polyline{});
      // An empty start record leaves an empty polyline, and continue also skips its close flag.
      if (r.points.empty()) continue;
      out->back().points.push_back(r.points[0]);
      i = 1;
    }
    // Records that come before any subpath start go into a fresh polyline.
    if (out->empty()) out->push_back(Polyline{});
    Polyline& pl = out->back();
    if (r.flags & PD_BEZIERS) {
      for (; i + 2 < r.points.size(); i += 3) {
        // Each curve starts at the last flattened point, which is the previous segment's end.
        POINTFIX start = pl.points.empty() ? r.points[i] : pl.points.back();
        FlattenBezier(start, r.points[i], r.points[i + 1], r.points[i + 2], 0, &pl.points);
      }
    } else {
      for (; i < r.points.size(); ++i) pl.points.push_back(r.points[i]);
    }
    // Closing only sets a flag; the segment back to the first point is left to the stroke and fill
    // code.
    if (r.flags & PD_CLOSEFIGURE) pl.closed = true;
  }
  return true;
}

// ---- Transforms ------------------------------------------------------------------------------
namespace {
// Pairs the XFORMOBJ handed out with a copy of its matrix, registered the same way as paths.
struct XformObject {
  XFORMOBJ xo{};
  XFORML m{};
};
std::mutex g_xformMutex;
std::map<const XFORMOBJ*, std::unique_ptr<XformObject>>& Xforms() {
  static std::map<const XFORMOBJ*, std::unique_ptr<XformObject>> m;
  return m;
}
}  // namespace

XFORMOBJ* CreateXform(const XFORML& m) {
  auto x = std::make_unique<XformObject>();
  x->m = m;
  XFORMOBJ* p = &x->xo;
  std::lock_guard lock(g_xformMutex);
  Xforms()[p] = std::move(x);
  return p;
}

void DeleteXform(XFORMOBJ* pxo) {
  std::unique_ptr<XformObject> gone;
  std::lock_guard lock(g_xformMutex);
  auto it = Xforms().find(pxo);
  if (it == Xforms().end()) return;
  gone = std::move(it->second);
  Xforms().erase(it);
}

bool XformMatrix(const XFORMOBJ* pxo, XFORML* out) {
  std::lock_guard lock(g_xformMutex);
  auto it = Xforms().find(pxo);
  if (it == Xforms().end()) return false;
  *out = it->second->m;
  return true;
}

}  // namespace winplat::engine

using namespace winplat::engine;

// Rewinds enumeration; unknown paths are ignored.
ENGAPI VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  if (PathObject* p = FindPath(ppo)) p->pos = 0;
}

// Hands out one record per call, with pptfx pointing into the record's storage until DeletePath.
// It returns TRUE while more records remain, so the last record arrives with FALSE.
ENGAPI BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  PathObject* p = FindPath(ppo);
  if (!ppd) return FALSE;
  // Unknown or exhausted paths report zero points and FALSE.
  if (!p || p->pos >= p->records.size()) {
    ppd->flags = 0;
    ppd->count = 0;
    ppd->pptfx = nullptr;
    return FALSE;
  }
  Record& r = p->records[p->pos++];
  ppd->flags = r.flags;
  ppd->count = static_cast<ULONG>(r.points.size());
  ppd->pptfx = r.points.data();
  return p->pos < p->records.size();
}

ENGAPI VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx) {
  if (!prectfx) return;
  PathObject* p = FindPath(ppo);
  *prectfx = p ? p->bounds : RECTFX{0, 0, 0, 0};
}

// A null pxo counts as identity. The comparisons are exact: {2,0,0,2,0,0} gives GX_SCALE and
// {1,0,0,1,5,0} gives GX_OFFSET.
ENGAPI ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  XFORML m{1, 0, 0, 1, 0, 0};
  if (pxo && !XformMatrix(pxo, &m)) return DDI_ERROR_XFORM;
  if (pxform) *pxform = m;
  if (m.eM12 == 0 && m.eM21 == 0) {
    if (m.eM11 == 1 && m.eM22 == 1) return (m.eDx == 0 && m.eDy == 0) ? GX_IDENTITY : GX_OFFSET;
    return GX_SCALE;
  }
  return GX_GENERAL;
}

// Computes x' = x*eM11 + y*eM21 + eDx and y' = x*eM12 + y*eM22 + eDy, rounded half away from zero.
// Each point is read into locals before it is written, so in and out may be the same array.
// Example: XF_LTOFX with identity maps (3,4) to (48,64).
ENGAPI BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) {
  XFORML m{1, 0, 0, 1, 0, 0};
  if (!pvIn || !pvOut || (pxo && !XformMatrix(pxo, &m))) return FALSE;
  auto* in = static_cast<POINTL*>(pvIn);
  auto* out = static_cast<POINTL*>(pvOut);
  double a = m.eM11, b = m.eM12, c = m.eM21, d = m.eM22, dx = m.eDx, dy = m.eDy;
  if (iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL) {
    double det = a * d - b * c;
    // A singular matrix has no inverse, so the call fails before writing anything.
    if (det == 0) return FALSE;
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The inverse translation is minus the old offset passed through the inverse linear part.
    double idx = -(dx * ia + dy * ic), idy = -(dx * ib + dy * id);
    a = ia, b = ib, c = ic, d = id, dx = idx, dy = idy;
  }
  double scaleIn = iMode == XF_INV_FXTOL ? 1.0 / 16 : 1.0, scaleOut = iMode == XF_LTOFX ? 16.0 : 1.0;
  for (ULONG i = 0; i < cPoints; ++i) {
    double x = in[i].x * scaleIn, y = in[i].y * scaleIn;
    double nx = (x * a + y * c + dx) * scaleOut, ny = (x * b + y * d + dy) * scaleOut;
    out[i].x = static_cast<LONG>(std::lround(nx));
    out[i].y = static_cast<LONG>(std::lround(ny));
  }
  return TRUE;
}
