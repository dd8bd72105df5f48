// Coordinate spaces: mapping modes, window and viewport, world transforms, DPtoLP/LPtoDP.
#include <winplat/gdi/gdi_dc.h>

#include <cmath>
#include <type_traits>

using namespace winplat;
using namespace winplat::gdi;

namespace winplat::gdi {

// Composes this matrix followed by n for row-vector points, so a point goes through this first;
// e.g. scaling by 2 then moving by 5 maps x = 1 to 7.
Matrix Matrix::Then(const Matrix& n) const {
  Matrix r;
  r.m11 = m11 * n.m11 + m12 * n.m21;
  r.m12 = m11 * n.m12 + m12 * n.m22;
  r.m21 = m21 * n.m11 + m22 * n.m21;
  r.m22 = m21 * n.m12 + m22 * n.m22;
  r.dx = dx * n.m11 + dy * n.m21 + n.dx;
  r.dy = dx * n.m12 + dy * n.m22 + n.dy;
  return r;
}

// A determinant smaller than 1e-12 counts as singular and leaves out untouched; the inverse
// translation is the old offset run through the inverted linear part and negated.
bool Matrix::Invert(Matrix* out) const {
  double det = m11 * m22 - m12 * m21;
  if (std::fabs(det) < 1e-12) return false;
  Matrix r;
  r.m11 = m22 / det;
  r.m12 = -m12 / det;
  r.m21 = -m21 / det;
  r.m22 = m11 / det;
  r.dx = -(dx * r.m11 + dy * r.m21);
  r.dy = -(dx * r.m12 + dy * r.m22);
  *out = r;
  return true;
}

// Narrows each entry to the float that XFORM holds, so precision beyond float is lost.
XFORM Matrix::ToXform() const {
  return XFORM{static_cast<FLOAT>(m11), static_cast<FLOAT>(m12), static_cast<FLOAT>(m21),
               static_cast<FLOAT>(m22), static_cast<FLOAT>(dx),  static_cast<FLOAT>(dy)};
}

// Window-to-viewport scale per axis, e.g. window 1000 to viewport 500 gives 0.5, with a zero
// window extent taken as scale 1; the offset makes windowOrg land on viewportOrg, and in advanced
// mode the world transform runs before this page mapping.
Matrix DeviceContext::PageToDevice() const {
  const DcState& s = state;
  Matrix page;
  double sx = s.windowExt.cx ? double(s.viewportExt.cx) / s.windowExt.cx : 1;
  double sy = s.windowExt.cy ? double(s.viewportExt.cy) / s.windowExt.cy : 1;
  page.m11 = sx;
  page.m22 = sy;
  page.dx = s.viewportOrg.x - s.windowOrg.x * sx;
  page.dy = s.viewportOrg.y - s.windowOrg.y * sy;
  if (s.graphicsMode != GM_ADVANCED) return page;
  return Matrix::FromXform(s.world).Then(page);
}

POINT DeviceContext::ToDevice(LONG x, LONG y) const {
  double dx, dy;
  PageToDevice().Apply(x, y, &dx, &dy);
  // floor(v + 0.5) rounds halves upward, so -2.5 becomes -2 and 2.5 becomes 3.
  return POINT{static_cast<LONG>(std::floor(dx + 0.5)), static_cast<LONG>(std::floor(dy + 0.5))};
}

POINTFIX DeviceContext::ToDeviceFix(double x, double y) const {
  double dx, dy;
  PageToDevice().Apply(x, y, &dx, &dy);
  // Device coordinates in sixteenths of a pixel, rounded the same way: 1.25 pixels becomes 20.
  return POINTFIX{static_cast<FIX>(std::floor(dx * 16 + 0.5)), static_cast<FIX>(std::floor(dy * 16 + 0.5))};
}

double DeviceContext::ScaleX() const {
  Matrix m = PageToDevice();
  // Length of the matrix's first row, which is where one logical unit along x lands in device
  // units, rotation included.
  return std::hypot(m.m11, m.m12);
}

double DeviceContext::ScaleY() const {
  Matrix m = PageToDevice();
  return std::hypot(m.m21, m.m22);
}

// Sets both extents for the fixed mapping modes from the device's size; isotropic, anisotropic and
// unknown modes keep theirs. Example: MM_LOMETRIC on a 1920-pixel screen of 508 mm gives window
// 5080 against viewport 1920.
void ApplyMapModeExtents(DeviceContext& dc) {
  DcState& s = dc.state;
  // Millimetres and pixels of the device, as Windows derives the fixed modes from them.
  LONG mmX = dc.Caps(HORZSIZE), mmY = dc.Caps(VERTSIZE), pxX = dc.Caps(HORZRES), pxY = dc.Caps(VERTRES);
  // Keeps the window extent from becoming zero, which PageToDevice would read as scale 1.
  if (mmX <= 0) mmX = 1;
  if (mmY <= 0) mmY = 1;
  auto set = [&](double perMmX, double perMmY) {
    s.windowExt = SIZE{static_cast<LONG>(std::lround(mmX * perMmX)), static_cast<LONG>(std::lround(mmY * perMmY))};
    // The negative viewport height makes logical y grow upward in every fixed metric mode.
    s.viewportExt = SIZE{pxX, -pxY};
  };
  switch (s.mapMode) {
    case MM_TEXT:
      s.windowExt = SIZE{1, 1};
      s.viewportExt = SIZE{1, 1};
      break;
    case MM_LOMETRIC: set(10, 10); break;
    case MM_HIMETRIC: set(100, 100); break;
    case MM_LOENGLISH: set(100 / 25.4, 100 / 25.4); break;
    case MM_HIENGLISH: set(1000 / 25.4, 1000 / 25.4); break;
    case MM_TWIPS: set(1440 / 25.4, 1440 / 25.4); break;
    default: break;
  }
}

}  // namespace winplat::gdi

namespace {

// Isotropic mode keeps one unit equally long on both axes: the larger scale shrinks.
void FixIsotropic(DcState& s) {
  // Example: window 100 by 100 with viewport 400 by 200 gives sx 4 and sy 2, so the viewport width
  // shrinks to 200; the sign is rebuilt from the window and viewport signs, so each axis keeps its
  // direction.
  if (s.mapMode != MM_ISOTROPIC || !s.windowExt.cx || !s.windowExt.cy) return;
  double sx = std::fabs(double(s.viewportExt.cx) / s.windowExt.cx);
  double sy = std::fabs(double(s.viewportExt.cy) / s.windowExt.cy);
  if (sx > sy) {
    LONG v = static_cast<LONG>(std::lround(double(s.windowExt.cx) * sy));
    s.viewportExt.cx = (s.viewportExt.cx < 0) != (s.windowExt.cx < 0) ? -std::abs(v) : std::abs(v);
  } else if (sy > sx) {
    LONG v = static_cast<LONG>(std::lround(double(s.windowExt.cy) * sx));
    s.viewportExt.cy = (s.viewportExt.cy < 0) != (s.windowExt.cy < 0) ? -std::abs(v) : std::abs(v);
  }
}

// Shared by DPtoLP and LPtoDP: the page-to-device matrix, or its inverse, is applied to each point
// with halves rounded upward; a singular matrix fails without touching the points, and a count of
// 0 succeeds.
bool Transform(HDC hdc, LPPOINT points, int count, bool toDevice) {
  auto dc = FindDc(hdc);
  if (!dc) return false;
  if (!points || count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  Matrix m = dc->PageToDevice();
  if (!toDevice && !m.Invert(&m)) return false;
  for (int i = 0; i < count; ++i) {
    double x, y;
    m.Apply(points[i].x, points[i].y, &x, &y);
    points[i] = POINT{static_cast<LONG>(std::floor(x + 0.5)), static_cast<LONG>(std::floor(y + 0.5))};
  }
  return true;
}

}  // namespace

// Returns the previous mode, or 0 on failure.
int WINAPI SetMapMode(HDC hdc, int mode) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int old = dc->state.mapMode;
  // Isotropic and anisotropic start from the extents of the mode before them.
  dc->state.mapMode = mode;
  if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)
    ApplyMapModeExtents(*dc);
  else if (old == MM_TEXT && mode == MM_ISOTROPIC) {
    // From MM_TEXT the 1:1 extents would leave isotropic a plain pixel mapping, so the MM_LOMETRIC
    // extents are loaded first and the mode is then set back.
    dc->state.mapMode = MM_LOMETRIC;
    ApplyMapModeExtents(*dc);
    dc->state.mapMode = mode;
  }
  return old;
}

int WINAPI GetMapMode(HDC hdc) {
  auto dc = FindDc(hdc);
  return dc ? dc->state.mapMode : 0;
}

// Declares dc and s in the calling scope and returns FALSE on an unknown handle, so it fits only
// BOOL functions and must come first.
#define DC_OR_FAIL(hdc)     \
  auto dc = FindDc(hdc);    \
  if (!dc) return FALSE;    \
  DcState& s = dc->state

BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  DC_OR_FAIL(hdc);
  if (old) *old = s.windowOrg;
  s.windowOrg = POINT{x, y};
  return TRUE;
}
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT p) {
  DC_OR_FAIL(hdc);
  if (!p) return FALSE;
  *p = s.windowOrg;
  return TRUE;
}
BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  DC_OR_FAIL(hdc);
  if (old) *old = s.viewportOrg;
  s.viewportOrg = POINT{x, y};
  return TRUE;
}
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT p) {
  DC_OR_FAIL(hdc);
  if (!p) return FALSE;
  *p = s.viewportOrg;
  return TRUE;
}
BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  DC_OR_FAIL(hdc);
  if (old) *old = s.viewportOrg;
  s.viewportOrg.x += dx;
  s.viewportOrg.y += dy;
  return TRUE;
}
BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  DC_OR_FAIL(hdc);
  if (old) *old = s.windowOrg;
  s.windowOrg.x += dx;
  s.windowOrg.y += dy;
  return TRUE;
}
// SetWindowExtEx and SetViewportExtEx: only the scalable modes take extents; the others keep
// theirs and succeed.
template <class State>
BOOL SetExtent(State& s, SIZE State::*extent, int x, int y, LPSIZE old) {
  // old is filled even when the mode ignores the new extents.
  if (old) *old = s.*extent;
  if (s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) return TRUE;
  if (x == 0 || y == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s.*extent = SIZE{x, y};
  // Setting either extent reruns the isotropic fix, so the viewport extent read back can differ
  // from the one that was set.
  FixIsotropic(s);
  return TRUE;
}

BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old) {
  DC_OR_FAIL(hdc);
  // remove_reference_t turns the DcState& type of s into the class, so the member pointer can be
  // named.
  return SetExtent(s, &std::remove_reference_t<decltype(s)>::windowExt, x, y, old);
}
BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE p) {
  DC_OR_FAIL(hdc);
  if (!p) return FALSE;
  *p = s.windowExt;
  return TRUE;
}
BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old) {
  DC_OR_FAIL(hdc);
  return SetExtent(s, &std::remove_reference_t<decltype(s)>::viewportExt, x, y, old);
}
BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE p) {
  DC_OR_FAIL(hdc);
  if (!p) return FALSE;
  *p = s.viewportExt;
  return TRUE;
}

int WINAPI SetGraphicsMode(HDC hdc, int mode) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int old = dc->state.graphicsMode;
  // Leaving the advanced mode needs the identity transform, as on Windows.
  const XFORM& w = dc->state.world;
  // Leaving advanced mode with a world transform that is not the identity returns 0 without
  // setting an error code.
  if (mode == GM_COMPATIBLE && (w.eM11 != 1 || w.eM12 != 0 || w.eM21 != 0 || w.eM22 != 1 || w.eDx != 0 || w.eDy != 0))
    return 0;
  dc->state.graphicsMode = mode;
  return old;
}

int WINAPI GetGraphicsMode(HDC hdc) {
  auto dc = FindDc(hdc);
  return dc ? dc->state.graphicsMode : 0;
}

BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM* x) {
  DC_OR_FAIL(hdc);
  // Allowed only in advanced mode; a zero determinant is refused because Transform has to invert
  // the combined matrix for DPtoLP.
  if (!x || s.graphicsMode != GM_ADVANCED || x->eM11 * x->eM22 - x->eM12 * x->eM21 == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s.world = *x;
  return TRUE;
}

BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM x) {
  DC_OR_FAIL(hdc);
  if (!x) return FALSE;
  *x = s.world;
  return TRUE;
}

// MWT_LEFTMULTIPLY puts x before the current transform, so points go through x first, and
// MWT_RIGHTMULTIPLY puts it after; a null x fails for both, while MWT_IDENTITY ignores x.
BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM* x, DWORD mode) {
  DC_OR_FAIL(hdc);
  if (s.graphicsMode != GM_ADVANCED) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Matrix cur = Matrix::FromXform(s.world);
  switch (mode) {
    case MWT_IDENTITY: s.world = XFORM{1, 0, 0, 1, 0, 0}; return TRUE;
    case MWT_LEFTMULTIPLY:
      if (!x) break;
      s.world = Matrix::FromXform(*x).Then(cur).ToXform();
      return TRUE;
    case MWT_RIGHTMULTIPLY:
      if (!x) break;
      s.world = cur.Then(Matrix::FromXform(*x)).ToXform();
      return TRUE;
    default: break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL WINAPI DPtoLP(HDC hdc, LPPOINT points, int count) { return Transform(hdc, points, count, false); }
BOOL WINAPI LPtoDP(HDC hdc, LPPOINT points, int count) { return Transform(hdc, points, count, true); }
