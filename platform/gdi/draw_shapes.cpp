// Closed figures filled with the DC's brush and outlined with its pen, and the rectangle
// and region fills that take a brush of their own.
#include <winplat/gdi/gdi_render.h>

#include <cmath>

using namespace winplat;
using namespace winplat::gdi;

namespace winplat::gdi {
bool SubmitStroke(DeviceContext& dc, Path path);
void AppendArc(const DeviceContext& dc, Path* path, double l, double t, double r, double b, double a0, double sweep,
               bool lineToStart);
void ArcAngles(const DeviceContext& dc, double l, double t, double r, double b, int xs, int ys, int xe, int ye,
               double* a0, double* sweep);
}  // namespace winplat::gdi

namespace {

// Fills with the DC's selected brush unless that brush is hollow, then strokes the outline with
// the DC's pen. SubmitStroke sits on the left of the &&, so the outline is submitted even when the
// fill failed, and the result is true only if both succeed. The winding flag chooses nonzero
// filling over alternate filling.
bool FillAndStroke(DeviceContext& dc, Path fill, Path outline, bool winding) {
  BrushDesc brush = DescribeBrush(dc, dc.state.brush);
  POINT org = dc.state.brushOrg;
  bool ok = true;
  if (!brush.hollow)
    ok = dc.Submit(FillOperation(std::move(fill), brush, dc.state.rop2, POINTL{org.x, org.y}, winding, EffectiveClip(dc)));
  return SubmitStroke(dc, std::move(outline)) && ok;
}

// Corners run top-left, top-right, bottom-right, bottom-left, and each is converted from logical
// units to device fixed-point before Close joins the last corner back to the first.
Path RectPath(const DeviceContext& dc, double l, double t, double r, double b) {
  Path p;
  p.MoveTo(dc.ToDeviceFix(l, t));
  p.LineTo(dc.ToDeviceFix(r, t));
  p.LineTo(dc.ToDeviceFix(r, b));
  p.LineTo(dc.ToDeviceFix(l, b));
  p.Close();
  return p;
}

// Lets callers pass corners in either order: left 50, right 10 becomes left 10, right 50.
void Order(int* a, int* b) {
  if (*a > *b) std::swap(*a, *b);
}

// The outline runs one unit inside the right and bottom edges; the fill covers the box.
struct Box {
  double l, t, r, b;
};
// Example: the box (10,10)-(20,15) gives an outline box of (10,10)-(19,14).
Box Inner(int l, int t, int r, int b) { return Box{double(l), double(t), double(r - 1), double(b - 1)}; }

// Clamping the corner ellipse to the box size keeps opposite arcs from crossing. The four quarter
// arcs start at angles 0, π/2, π and 3π/2, so they go top-right, top-left, bottom-left,
// bottom-right. Each arc after the first draws a line to its own start, which forms the straight
// top, left and bottom edges, and Close adds the right edge.
Path RoundRectPath(const DeviceContext& dc, Box x, double w, double h) {
  w = std::min(w, x.r - x.l);
  h = std::min(h, x.b - x.t);
  Path p;
  AppendArc(dc, &p, x.r - w, x.t, x.r, x.t + h, 0, M_PI / 2, false);
  AppendArc(dc, &p, x.l, x.t, x.l + w, x.t + h, M_PI / 2, M_PI / 2, true);
  AppendArc(dc, &p, x.l, x.b - h, x.l + w, x.b, M_PI, M_PI / 2, true);
  AppendArc(dc, &p, x.r - w, x.b - h, x.r, x.b, 3 * M_PI / 2, M_PI / 2, true);
  p.Close();
  return p;
}

}  // namespace

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  Order(&left, &right);
  Order(&top, &bottom);
  // After ordering, a box with zero width or height, such as (5,5)-(5,20), draws nothing but still
  // reports success.
  if (right - left < 1 || bottom - top < 1) return TRUE;
  Box in = Inner(left, top, right, bottom);
  // The fill path covers the full box, and the outline follows the one-unit-smaller Inner box.
  return FillAndStroke(*dc, RectPath(*dc, left, top, right, bottom), RectPath(*dc, in.l, in.t, in.r, in.b), false);
}

BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int w, int h) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  Order(&left, &right);
  Order(&top, &bottom);
  if (right - left < 1 || bottom - top < 1) return TRUE;
  Box in = Inner(left, top, right, bottom);
  // Absolute values make negative corner sizes act as positive ones. Both the fill path and the
  // outline path are built from the same inner box.
  return FillAndStroke(*dc, RoundRectPath(*dc, in, std::abs(w), std::abs(h)), RoundRectPath(*dc, in, std::abs(w), std::abs(h)),
                       false);
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  Order(&left, &right);
  Order(&top, &bottom);
  if (right - left < 1 || bottom - top < 1) return TRUE;
  Box in = Inner(left, top, right, bottom);
  Path p;
  // A single arc sweeping 2π from angle 0 traces the whole ellipse. The path is then copied so
  // that the fill and the stroke each consume a path of their own.
  AppendArc(*dc, &p, in.l, in.t, in.r, in.b, 0, 2 * M_PI, false);
  p.Close();
  Path outline = p;
  return FillAndStroke(*dc, std::move(p), std::move(outline), false);
}

static BOOL PieOrChord(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, bool pie) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  Order(&left, &right);
  Order(&top, &bottom);
  if (right - left < 1 || bottom - top < 1) return TRUE;
  Box in = Inner(left, top, right, bottom);
  double a0, sweep;
  // ArcAngles turns the two guide points into a start angle and a sweep on the inner ellipse.
  ArcAngles(*dc, in.l, in.t, in.r, in.b, xs, ys, xe, ye, &a0, &sweep);
  Path p;
  // A pie starts at the centre of the inner box, and lineToStart draws the first radius to the
  // start of the arc. Close then draws the second radius back to the centre. A chord has no centre
  // point, so Close joins the two ends of the arc with a straight line.
  if (pie) p.MoveTo(dc->ToDeviceFix((in.l + in.r) / 2, (in.t + in.b) / 2));
  AppendArc(*dc, &p, in.l, in.t, in.r, in.b, a0, sweep, pie);
  p.Close();
  Path outline = p;
  return FillAndStroke(*dc, std::move(p), std::move(outline), false);
}

BOOL WINAPI Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return PieOrChord(hdc, l, t, r, b, xs, ys, xe, ye, true);
}

BOOL WINAPI Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return PieOrChord(hdc, l, t, r, b, xs, ys, xe, ye, false);
}

BOOL WINAPI PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (!points || !counts || polygons < 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Path p;
  const POINT* at = points;
  for (int i = 0; i < polygons; ++i) {
    // Every polygon needs at least two points. A bad count returns before anything is submitted,
    // even if earlier polygons were already added to the path, so the DC is left unchanged.
    if (counts[i] < 2) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    p.MoveTo(dc->ToDeviceFix(at[0].x, at[0].y));
    for (int k = 1; k < counts[i]; ++k) p.LineTo(dc->ToDeviceFix(at[k].x, at[k].y));
    p.Close();
    // The points of all polygons are packed back to back. With counts {3, 4}, the second polygon
    // reads points[3] through points[6].
    at += counts[i];
  }
  Path outline = p;
  // The DC's fill mode applies to all polygons at once: WINDING gives nonzero filling, and any
  // other mode gives alternate filling.
  return FillAndStroke(*dc, std::move(p), std::move(outline), dc->state.polyFillMode == WINDING);
}

BOOL WINAPI Polygon(HDC hdc, const POINT* points, int count) {
  // Wraps the single count in a one-element count array so that PolyPolygon can do the work.
  INT c = count;
  return PolyPolygon(hdc, points, &c, 1);
}

// Rectangles in device pixels, ordered, from a logical rectangle.
static RECTL DeviceRect(const DeviceContext& dc, const RECT& r) {
  POINT a = dc.ToDevice(r.left, r.top), b = dc.ToDevice(r.right, r.bottom);
  // Ordering after conversion is needed because a mapping mode can flip an axis, so the device
  // left edge may come from the logical right edge.
  return RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// FillRgn and PaintRgn take the region in logical units.
static engine::Region LogicalRegion(const DeviceContext& dc, const engine::Region& r) {
  std::vector<RECTL> rects;
  for (const RECTL& x : r.Rects()) {
    RECTL d = DeviceRect(dc, RECT{x.left, x.top, x.right, x.bottom});
    // Rectangles that become empty after conversion are dropped instead of being passed to the
    // region builder.
    if (d.left < d.right && d.top < d.bottom) rects.push_back(d);
  }
  return engine::RegionFromRects(rects.data(), rects.size());
}

static bool PaintRegion(DeviceContext& dc, const engine::Region& area, const std::shared_ptr<BrushObject>& brush,
                        DWORD rop3) {
  // An empty area counts as success and submits nothing.
  if (area.Empty()) return true;
  BrushDesc b = DescribeBrush(dc, brush);
  POINT org = dc.state.brushOrg;
  // The blit covers the bounding box of the area, but the clip is the DC's effective clip
  // intersected with the area. As a result, only pixels inside both are painted.
  engine::Region clip = engine::IntersectRegions(EffectiveClip(dc), area);
  return dc.Submit(BltOperation(area.bounds, nullptr, POINTL{0, 0}, nullptr, b, POINTL{org.x, org.y}, rop3, clip));
}

int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Small integers stand for the system colours plus one; only a real brush paints here.
  auto b = FindObject<BrushObject>(brush);
  if (!b) return FALSE;
  RECTL r = DeviceRect(*dc, *rect);
  // An empty device rectangle paints nothing and returns TRUE. A null brush handle, or a handle
  // that is not a brush, has already returned FALSE above.
  if (r.left >= r.right || r.top >= r.bottom) return TRUE;
  // 0xF0 is the PATCOPY raster operation, which copies the brush pattern onto the destination.
  return PaintRegion(*dc, engine::RegionFromRects(&r, 1), b, 0xF0);
}

int WINAPI FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  auto b = FindObject<BrushObject>(brush);
  if (!rect || !b) return FALSE;
  RECTL r = DeviceRect(*dc, *rect);
  if (r.left >= r.right || r.top >= r.bottom) return TRUE;
  // The four one-pixel strips are top, bottom, left and right. For the device box (0,0)-(10,5),
  // they are row y=0, row y=4, column x=0 and column x=9, and each corner pixel lies in two of the
  // strips.
  RECTL sides[4] = {{r.left, r.top, r.right, r.top + 1},
                    {r.left, r.bottom - 1, r.right, r.bottom},
                    {r.left, r.top, r.left + 1, r.bottom},
                    {r.right - 1, r.top, r.right, r.bottom}};
  return PaintRegion(*dc, engine::RegionFromRects(sides, 4), b, 0xF0);
}

BOOL WINAPI FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  auto r = FindObject<RegionObject>(region);
  auto b = FindObject<BrushObject>(brush);
  if (!r || !b) return FALSE;
  // The region's rectangles are in logical units and are mapped to device space one by one before
  // painting.
  return PaintRegion(*dc, LogicalRegion(*dc, r->region), b, 0xF0);
}

BOOL WINAPI PaintRgn(HDC hdc, HRGN region) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  auto r = FindObject<RegionObject>(region);
  if (!r) return FALSE;
  // Unlike FillRgn, PaintRgn paints with whatever brush is currently selected into the DC.
  return PaintRegion(*dc, LogicalRegion(*dc, r->region), dc->state.brush, 0xF0);
}
