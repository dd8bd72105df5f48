// Small drawing helpers the system and the controls paint with.
#include <winplat/user/user_window.h>

#include "paint_helpers.h"

#include <algorithm>

using namespace winplat;
using namespace winplat::user;

namespace winplat::user {

HFONT DefaultGuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Shared window procedure for controls drawn by a callback. Background erasing is swallowed by
// returning nonzero, so the callback must cover the whole client area or stale pixels remain.
LRESULT ControlDefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void (*paint)(HWND hwnd, HDC hdc)) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // If BeginPaint yields no DC the callback is skipped, but WM_PAINT is still reported as
      // handled.
      if (HDC hdc = BeginPaint(hwnd, &ps)) {
        paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
      }
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

HBRUSH ControlColors(HWND control, UINT msg, HDC hdc, COLORREF* text) {
  // Edit and list box messages use the window background; every other WM_CTLCOLOR message uses the
  // button face.
  bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  // The defaults first, so a handler that sets only the brush keeps Windows' text colour.
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
  HWND parent = GetParent(control);
  // The parent answers with a brush or zero and may change the DC's colours; with no parent or a
  // zero reply the system brush below is used.
  auto brush = reinterpret_cast<HBRUSH>(parent ? Send(parent, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control)) : 0);
  // E.g. WM_CTLCOLORSCROLLBAR with no brush from the parent gets the scroll bar colour, and
  // WM_CTLCOLORSTATIC gets the button face.
  if (!brush) brush = SysBrush(window ? COLOR_WINDOW : msg == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : COLOR_BTNFACE);
  // Read back after the parent has had its turn, so callers see whatever text colour it set.
  if (text) *text = GetTextColor(hdc);
  return brush;
}

void FillSolid(HDC hdc, const RECT& rect, COLORREF color) {
  // A brush is made per call and deleted afterwards, so callers pass a colour and own no GDI
  // object.
  HBRUSH b = CreateSolidBrush(color);
  FillRect(hdc, &rect, b);
  DeleteObject(b);
}

void FrameSolid(HDC hdc, const RECT& rect, COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  FrameRect(hdc, &rect, b);
  DeleteObject(b);
}

void DrawArrowGlyph(HDC hdc, const RECT& r, ArrowDirection direction, COLORREF color) {
  bool vertical = direction == ArrowDirection::Up || direction == ArrowDirection::Down;
  int along = vertical ? r.bottom - r.top : r.right - r.left;  // the way the arrow points
  int across = vertical ? r.right - r.left : r.bottom - r.top;
  // Rows is the triangle's height. E.g. a rectangle 16 wide and 12 tall pointing down: along 12,
  // across 16, rows = min(4, 4) = 4.
  int rows = std::max(1, std::min(across / 4, along / 3));
  int centre = (vertical ? r.left : r.top) + across / 2;
  // The rows are centred along the pointing direction; in the example start is top + (12 - 4) / 2
  // = top + 4.
  int start = (vertical ? r.top : r.left) + (along - rows) / 2;
  bool tipFirst = direction == ArrowDirection::Up || direction == ArrowDirection::Left;
  for (int i = 0; i < rows; ++i) {
    // The half-width grows by one per row away from the tip, so rows are 1, 3, 5, ... pixels wide;
    // Up and Left draw the tip first. In the example, Down draws rows of 7, 5, 3 and 1 pixels.
    int half = tipFirst ? i : rows - 1 - i;
    int at = start + i;
    RECT line = vertical ? RECT{centre - half, at, centre + half + 1, at + 1} : RECT{at, centre - half, at + 1, centre + half + 1};
    FillSolid(hdc, line, color);
  }
}

// Draws one ring, or two when not thin; each ring is one pixel and the inner one is inset by one
// on every side.
void DrawEdge3d(HDC hdc, RECT r, bool sunken, bool thin) {
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  COLORREF dark = GetSysColor(COLOR_3DDKSHADOW), mid = GetSysColor(COLOR_3DLIGHT);
  auto edge = [&](RECT q, COLORREF topLeft, COLORREF bottomRight) {
    FillSolid(hdc, RECT{q.left, q.top, q.right, q.top + 1}, topLeft);
    FillSolid(hdc, RECT{q.left, q.top, q.left + 1, q.bottom}, topLeft);
    FillSolid(hdc, RECT{q.left, q.bottom - 1, q.right, q.bottom}, bottomRight);
    FillSolid(hdc, RECT{q.right - 1, q.top, q.right, q.bottom}, bottomRight);
  };
  // A sunken edge has shadow outside and dark shadow inside. A thick raised edge has light grey
  // outside and full highlight inside. The thin variants draw only a single highlight/shadow ring.
  if (sunken) {
    edge(r, shadow, light);
    if (!thin) edge(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, dark, mid);
  } else {
    edge(r, thin ? light : mid, thin ? shadow : dark);
    if (!thin) edge(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, light, shadow);
  }
}

// The width unit is the average width of the 52 letters, rounded half up: (total / 26 + 1) / 2;
// e.g. a total of 364 pixels gives (14 + 1) / 2 = 7.
SIZE BaseUnitsOf(HFONT font) {
  // A memory DC compatible with the screen, so measuring needs no window; the old font is selected
  // back before the DC is deleted.
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, font ? font : DefaultGuiFont());
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE sz{0, 0};
  GetTextExtentPoint32W(hdc, reinterpret_cast<LPCWSTR>(kAlphabet), 52, &sz);
  SelectObject(hdc, old);
  DeleteDC(hdc);
  SIZE units{(sz.cx / 26 + 1) / 2, tm.tmHeight};
  // Fallbacks for when measuring yields nothing, e.g. when the extent call fails and sz stays
  // zero.
  if (units.cx <= 0) units.cx = 6;
  if (units.cy <= 0) units.cy = 13;
  return units;
}

}  // namespace winplat::user

// Windows measures these in the system font, whatever font dialogs use.
LONG WINAPI GetDialogBaseUnits(void) {
  SIZE u = BaseUnitsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  // Width goes in the low word and height in the high word.
  return MAKELONG(u.cx, u.cy);
}

// Each border is one pixel wide, outer first; raised edges are light at the top left.
BOOL WINAPI DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
  if (!hdc || !rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Works on a copy so the caller's rectangle changes only with BF_ADJUST.
  RECT r = *rect;
  // Only the sides named in flags are painted; top and left take the first colour, bottom and
  // right the second.
  auto line = [&](RECT q, COLORREF topLeft, COLORREF bottomRight) {
    if (flags & BF_TOP) FillSolid(hdc, RECT{q.left, q.top, q.right, q.top + 1}, topLeft);
    if (flags & BF_LEFT) FillSolid(hdc, RECT{q.left, q.top, q.left + 1, q.bottom}, topLeft);
    if (flags & BF_BOTTOM) FillSolid(hdc, RECT{q.left, q.bottom - 1, q.right, q.bottom}, bottomRight);
    if (flags & BF_RIGHT) FillSolid(hdc, RECT{q.right - 1, q.top, q.right, q.bottom}, bottomRight);
  };
  // Insets only the sides that were drawn, so each following ring lies inside the last and
  // BF_MIDDLE fills what remains.
  auto shrink = [&](RECT& q) {
    if (flags & BF_LEFT) ++q.left;
    if (flags & BF_TOP) ++q.top;
    if (flags & BF_RIGHT) --q.right;
    if (flags & BF_BOTTOM) --q.bottom;
  };
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  COLORREF dark = GetSysColor(COLOR_3DDKSHADOW), mid = GetSysColor(COLOR_3DLIGHT);
  // Flat and mono borders use a single colour per ring, whatever the raised or sunken bits say.
  if (flags & (BF_FLAT | BF_MONO)) {
    COLORREF c = (flags & BF_MONO) ? GetSysColor(COLOR_WINDOWFRAME) : shadow;
    if (edge & BDR_OUTER) line(r, c, c), shrink(r);
    if (edge & BDR_INNER) {
      COLORREF in = (flags & BF_MONO) ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE);
      line(r, in, in), shrink(r);
    }
  } else {
    // When both outer bits are set, raised takes precedence over sunken; the inner pair below
    // works the same way.
    if (edge & BDR_RAISEDOUTER) line(r, (flags & BF_SOFT) ? light : mid, dark), shrink(r);
    else if (edge & BDR_SUNKENOUTER) line(r, shadow, light), shrink(r);
    if (edge & BDR_RAISEDINNER) line(r, (flags & BF_SOFT) ? mid : light, shadow), shrink(r);
    else if (edge & BDR_SUNKENINNER) line(r, dark, mid), shrink(r);
  }
  if (flags & BF_MIDDLE) FillSolid(hdc, r, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
  // Hands back the interior; e.g. left 0, right 10 with two rings on both sides becomes 2 to 8.
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

// A dotted rectangle drawn by inverting every other pixel, so a second call takes it away.
BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* rect) {
  if (!hdc || !rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECT& r = *rect;
  // An empty or inverted rectangle draws nothing but still succeeds.
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  // Dots on a checkerboard from the top-left corner.
  auto flip = [&](int x, int y) {
    // Pixels whose offsets from the top-left corner sum to an odd number are skipped; e.g. (left +
    // 1, top) stays, (left + 1, top + 1) would flip.
    if ((x - r.left + y - r.top) % 2) return;
    COLORREF c = GetPixel(hdc, x, y);
    // XOR with white inverts the colour, so a second pass restores it; pixels GetPixel cannot read
    // are left alone.
    if (c != CLR_INVALID) SetPixel(hdc, x, y, c ^ 0x00FFFFFF);
  };
  for (int x = r.left; x < r.right; ++x) {
    flip(x, r.top);
    // The guards stop a one-pixel-tall or one-pixel-wide rectangle from flipping the same row or
    // column twice, which would undo it.
    if (r.bottom - 1 > r.top) flip(x, r.bottom - 1);
  }
  // The side loops start and end one row inside, because the corners were already flipped by the
  // loop above.
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    flip(r.left, y);
    if (r.right - 1 > r.left) flip(r.right - 1, y);
  }
  return TRUE;
}
