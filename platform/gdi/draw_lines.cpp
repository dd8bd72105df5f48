// Lines and curves: LineTo, polylines, Beziers and arcs, stroked with the DC's pen.
#include <winplat/gdi/gdi_render.h>

#include <cmath>

using namespace winplat;
using namespace winplat::gdi;

namespace winplat::gdi {

// A hollow pen draws nothing and still succeeds; the path must already be in device fixed-point
// units, and the stroke uses the pen, ROP2, brush origin and current clip.
bool SubmitStroke(DeviceContext& dc, Path path) {
  PenDesc pen = DescribePen(dc);
  if (pen.hollow) return true;
  POINT org = dc.state.brushOrg;
  return dc.Submit(StrokeOperation(std::move(path), pen, dc.state.rop2, POINTL{org.x, org.y}, EffectiveClip(dc)));
}

// The Bezier arcs of an ellipse's quarter turns between two angles, in logical units,
// appended to the path (the first point joined with a line unless the path is new).
void AppendArc(const DeviceContext& dc, Path* path, double l, double t, double r, double b, double a0, double sweep,
               bool lineToStart) {
  double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  // One cubic for each quarter turn or less: a sweep of pi needs 2 and 1.6 pi needs 4, and the
  // small epsilon keeps an exact pi/2 at one; angles run counterclockwise with y up, hence cy
  // minus ry times sin.
  int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
  double step = sweep / n;
  auto at = [&](double a) { return dc.ToDeviceFix(cx + rx * std::cos(a), cy - ry * std::sin(a)); };
  POINTFIX start = at(a0);
  if (lineToStart && !path->Empty())
    path->LineTo(start);
  else
    path->MoveTo(start);
  for (int i = 0; i < n; ++i) {
    double s = a0 + i * step, e = s + step;
    // Control length k = 4/3 tan(step/4), about 0.5523 of the radius for a quarter turn.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double x0 = std::cos(s), y0 = std::sin(s), x1 = std::cos(e), y1 = std::sin(e);
    auto pt = [&](double ux, double uy) { return dc.ToDeviceFix(cx + rx * ux, cy - ry * uy); };
    // The control points are the unit-circle ends pushed along their tangents by k, then scaled to
    // the ellipse and mapped to device units.
    path->BezierTo(pt(x0 - k * y0, y0 + k * x0), pt(x1 + k * y1, y1 - k * x1), pt(x1, y1));
  }
}

// Start angle and sweep of an arc from its two radial points, in the DC's arc direction.
void ArcAngles(const DeviceContext& dc, double l, double t, double r, double b, int xs, int ys, int xe, int ye,
               double* a0, double* sweep) {
  double cx = (l + r) / 2, cy = (t + b) / 2;
  // The radii get a tiny floor so a zero-width box does not divide by zero; the radial points are
  // scaled onto a unit circle, with y flipped, before taking their angles.
  double rx = std::max(1e-9, (r - l) / 2), ry = std::max(1e-9, (b - t) / 2);
  double s = std::atan2(-(ys - cy) / ry, (xs - cx) / rx), e = std::atan2(-(ye - cy) / ry, (xe - cx) / rx);
  double sw = e - s;
  // Counterclockwise sweeps are made positive and clockwise ones negative; equal start and end
  // angles give a full turn.
  if (dc.state.arcDirection == AD_COUNTERCLOCKWISE) {
    while (sw <= 1e-12) sw += 2 * M_PI;
  } else {
    while (sw >= -1e-12) sw -= 2 * M_PI;
  }
  *a0 = s;
  *sweep = sw;
}

}  // namespace winplat::gdi

// Strokes from the current position and moves that position to the end point before drawing, so it
// moves even when the pen is hollow or the submit fails.
BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  Path p;
  p.MoveTo(dc->ToDeviceFix(dc->state.position.x, dc->state.position.y));
  p.LineTo(dc->ToDeviceFix(x, y));
  dc->state.position = POINT{x, y};
  return SubmitStroke(*dc, std::move(p));
}

// Neither reads nor changes the current position.
BOOL WINAPI Polyline(HDC hdc, const POINT* points, int count) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (!points || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Path p;
  p.MoveTo(dc->ToDeviceFix(points[0].x, points[0].y));
  for (int i = 1; i < count; ++i) p.LineTo(dc->ToDeviceFix(points[i].x, points[i].y));
  return SubmitStroke(*dc, std::move(p));
}

BOOL WINAPI PolylineTo(HDC hdc, const POINT* points, DWORD count) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (!points || count < 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Path p;
  p.MoveTo(dc->ToDeviceFix(dc->state.position.x, dc->state.position.y));
  for (DWORD i = 0; i < count; ++i) p.LineTo(dc->ToDeviceFix(points[i].x, points[i].y));
  // The last point becomes the current position.
  dc->state.position = points[count - 1];
  return SubmitStroke(*dc, std::move(p));
}

// PolyBezier needs 1 + 3n points and PolyBezierTo 3n points drawn on from the current position;
// e.g. 7 points make two curves for PolyBezier, while 7 fail for PolyBezierTo.
static BOOL Beziers(HDC hdc, const POINT* points, DWORD count, bool fromCurrent) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  DWORD lead = fromCurrent ? 0 : 1;
  if (!points || count < lead + 3 || (count - lead) % 3) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Path p;
  if (fromCurrent)
    p.MoveTo(dc->ToDeviceFix(dc->state.position.x, dc->state.position.y));
  else
    p.MoveTo(dc->ToDeviceFix(points[0].x, points[0].y));
  for (DWORD i = lead; i + 2 < count; i += 3)
    p.BezierTo(dc->ToDeviceFix(points[i].x, points[i].y), dc->ToDeviceFix(points[i + 1].x, points[i + 1].y),
               dc->ToDeviceFix(points[i + 2].x, points[i + 2].y));
  if (fromCurrent) dc->state.position = points[count - 1];
  return SubmitStroke(*dc, std::move(p));
}

BOOL WINAPI PolyBezier(HDC hdc, const POINT* points, DWORD count) { return Beziers(hdc, points, count, false); }
BOOL WINAPI PolyBezierTo(HDC hdc, const POINT* points, DWORD count) { return Beziers(hdc, points, count, true); }

BOOL WINAPI Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  double a0, sweep;
  // The figure runs inside the box, one unit in from its right and bottom edges.
  ArcAngles(*dc, left, top, right - 1, bottom - 1, xs, ys, xe, ye, &a0, &sweep);
  Path p;
  // The arc begins a path of its own, and the current position is left unchanged.
  AppendArc(*dc, &p, left, top, right - 1, bottom - 1, a0, sweep, false);
  return SubmitStroke(*dc, std::move(p));
}
