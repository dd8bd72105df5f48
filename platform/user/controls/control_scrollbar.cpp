// SCROLLBAR controls and the scroll bars of windows (SB_HORZ, SB_VERT): range, page and
// position; a user's action sends WM_HSCROLL/WM_VSCROLL with the SB_ code, then SB_ENDSCROLL.
#include <winplat/user/user_window.h>

#include "../paint/paint_helpers.h"

#include <algorithm>

using namespace winplat;
using namespace winplat::user;

namespace {

// Holds the scroll data of a SCROLLBAR control. The SB_HORZ and SB_VERT bars of other windows live
// on the window object itself.
struct ScrollState : ControlState {
  ScrollData data;
};

// Returns null with ERROR_INVALID_PARAMETER when SB_CTL is asked of a window whose class is not
// ScrollBar (compared case-insensitively), and for any bar value other than the three handled
// here. The control's state is created the first time it is needed.
ScrollData* DataOf(HWND hwnd, int bar) {
  auto w = FindWindowObject(hwnd);
  if (!w) return nullptr;
  if (bar == SB_HORZ) return &w->hscroll;
  if (bar == SB_VERT) return &w->vscroll;
  if (bar != SB_CTL || !EqualsNoCase(w->cls->name, u"ScrollBar")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!w->control) w->control = std::make_unique<ScrollState>();
  auto* s = dynamic_cast<ScrollState*>(w->control.get());
  return s ? &s->data : nullptr;
}

// With a page, the last position is the one that still shows a full page. Example: min 0, max 99,
// page 10 gives 99 - 9 = 90. It never falls below min, even when the page is larger than the
// range.
int MaxPos(const ScrollData& d) {
  int page = d.page ? static_cast<int>(d.page) - 1 : 0;
  return std::max(d.min, d.max - page);
}

// Every setter runs this after changing the range, page or position, so pos always lies in [min,
// MaxPos].
void Clamp(ScrollData& d) { d.pos = std::clamp(d.pos, d.min, MaxPos(d)); }

void Paint(HWND hwnd, HDC hdc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(hdc, &rc, ControlColors(hwnd, WM_CTLCOLORSCROLLBAR, hdc, nullptr));
  DrawScrollBar(hdc, rc, *DataOf(hwnd, SB_CTL), (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0,
                IsWindowEnabled(hwnd) != FALSE);
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* d = DataOf(hwnd, SB_CTL);
  if (!d) return 0;
  switch (msg) {
    case SBM_SETPOS: {
      int old = d->pos;
      d->pos = static_cast<int>(wParam);
      Clamp(*d);
      // lParam is the redraw flag; the position is stored and clamped either way.
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS:
      return d->pos;
    case SBM_SETRANGE:
    // Both range messages repaint here, and both return the position from before the clamp.
    case SBM_SETRANGEREDRAW: {
      int old = d->pos;
      d->min = static_cast<int>(wParam);
      d->max = static_cast<int>(lParam);
      Clamp(*d);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case SBM_GETRANGE:
      // Either output pointer may be null; only the non-null ones are written.
      if (wParam) *reinterpret_cast<int*>(wParam) = d->min;
      if (lParam) *reinterpret_cast<int*>(lParam) = d->max;
      return 0;
    case SBM_ENABLE_ARROWS:
      return EnableScrollBar(hwnd, SB_CTL, static_cast<UINT>(wParam));
    case SBM_SETSCROLLINFO:
      return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO:
      return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
    // An internal message sent by the control's own mouse and keyboard handling. It does not move
    // pos; the parent is expected to call SetScrollPos in reply to the notification.
    case RV_USER_SCROLL: {
      // What a click on an arrow, the track or a drag of the thumb reports to the parent.
      UINT code = static_cast<UINT>(wParam);
      bool vert = (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0;
      UINT m = vert ? WM_VSCROLL : WM_HSCROLL;
      bool disabledLow = (d->disabledArrows & ESB_DISABLE_LTUP) != 0, disabledHigh = (d->disabledArrows & ESB_DISABLE_RTDN) != 0;
      // A line step toward a disabled arrow, or any action on a disabled window, returns FALSE and
      // sends nothing. The page, top and bottom codes are not checked against the arrows.
      if ((code == SB_LINEUP && disabledLow) || (code == SB_LINEDOWN && disabledHigh) || !IsWindowEnabled(hwnd)) return FALSE;
      // Only the thumb codes carry a position, and the message's WORD truncates it. trackPos keeps
      // the full int from lParam so GetScrollInfo with SIF_TRACKPOS can report it.
      WORD pos = (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) ? static_cast<WORD>(lParam) : 0;
      if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) d->trackPos = static_cast<int>(lParam);
      HWND parent = GetParent(hwnd);
      Send(parent, m, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(hwnd));
      // Every action is followed by its own SB_ENDSCROLL, so the parent gets exactly two messages
      // per action, unless the code was SB_ENDSCROLL itself.
      if (code != SB_ENDSCROLL) Send(parent, m, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(hwnd));
      return TRUE;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      // The keyboard works a focused scroll bar as its arrows, track and ends do.
      UINT code;
      switch (wParam) {
        case VK_LEFT:
        case VK_UP: code = SB_LINEUP; break;
        case VK_RIGHT:
        case VK_DOWN: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
      }
      // Keys go through the same path as mouse actions, so disabled arrows and a disabled window
      // block them too.
      return ScrollBarProc(hwnd, RV_USER_SCROLL, code, 0);
    }
    case WM_LBUTTONDOWN:
      // Clicking takes the focus only for a bar with WS_TABSTOP, which is how it becomes able to
      // receive the keys above.
      if (GetWindowLongW(hwnd, GWL_STYLE) & WS_TABSTOP) SetFocus(hwnd);
      return 0;
    default:
      return ControlDefProc(hwnd, msg, wParam, lParam, Paint);
  }
}

}  // namespace

namespace winplat::user {
void RegisterScrollBarClass() { RegisterSystemClass(u"ScrollBar", ScrollBarProc, 0, nullptr, CS_DBLCLKS | CS_PARENTDC); }
}  // namespace winplat::user

namespace winplat::user {

// Draws at rect's offset. A square arrow button of the bar's thickness sits at each end, and the
// thumb moves in the track between them. Example: length 200 and thickness 16 give a 168-pixel
// track. Range 0..99 with page 10 gives a thumb of 168 * 10 / 100 = 16 pixels, and MaxPos 90 gives
// span 90. At pos 45 the thumb starts at 16 + 152 * 45 / 90 = 92.
void DrawScrollBar(HDC hdc, const RECT& rect, const ScrollData& data, bool vert, bool enabled) {
  const ScrollData* d = &data;
  RECT rc{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  const int ox = rect.left, oy = rect.top;
  int len = vert ? rc.bottom : rc.right, thick = vert ? rc.right : rc.bottom;
  RECT a = RECT{ox, oy, ox + thick, oy + thick};
  RECT b = vert ? RECT{ox, oy + len - thick, ox + thick, oy + len} : RECT{ox + len - thick, oy, ox + len, oy + thick};
  struct Arrow {
    RECT r;
    ArrowDirection d;
    bool on;
  } arrows[] = {{a, vert ? ArrowDirection::Up : ArrowDirection::Left, enabled && !(d->disabledArrows & ESB_DISABLE_LTUP)},
                {b, vert ? ArrowDirection::Down : ArrowDirection::Right, enabled && !(d->disabledArrows & ESB_DISABLE_RTDN)}};
  for (const Arrow& arrow : arrows) {
    FillSolid(hdc, arrow.r, GetSysColor(COLOR_BTNFACE));
    DrawEdge3d(hdc, arrow.r, false);
    RECT inner{arrow.r.left + 2, arrow.r.top + 2, arrow.r.right - 2, arrow.r.bottom - 2};
    DrawArrowGlyph(hdc, inner, arrow.d, GetSysColor(arrow.on ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  }
  int track = len - 2 * thick;
  int range = d->max - d->min + 1;
  // No thumb is drawn when the track is no longer than one thickness or the range is empty or
  // negative.
  if (track > thick && range > 0) {
    // Without a page the thumb is square. With one, its length is proportional to page/range and
    // never under 8 pixels, and the next line keeps it inside the track.
    int thumbLen = d->page ? std::max(8, static_cast<int>(static_cast<long long>(track) * d->page / range)) : thick;
    thumbLen = std::min(thumbLen, track);
    int span = std::max(MaxPos(*d) - d->min, 1);
    int at = thick + static_cast<int>(static_cast<long long>(track - thumbLen) * (d->pos - d->min) / span);
    RECT t = vert ? RECT{ox, oy + at, ox + thick, oy + at + thumbLen} : RECT{ox + at, oy, ox + at + thumbLen, oy + thick};
    FillSolid(hdc, t, GetSysColor(COLOR_BTNFACE));
    DrawEdge3d(hdc, t, false);
  }
}

}  // namespace winplat::user

int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  auto* d = DataOf(hwnd, bar);
  if (!d) return 0;
  // Accepts the full SCROLLINFO size or one int short of it, which leaves out nTrackPos; any other
  // size fails.
  if (!info || (info->cbSize != sizeof(SCROLLINFO) && info->cbSize != sizeof(SCROLLINFO) - sizeof(int))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (info->fMask & SIF_RANGE) {
    d->min = info->nMin;
    d->max = info->nMax;
  }
  if (info->fMask & SIF_PAGE) {
    int range = d->max - d->min + 1;
    // The page is capped at the size of the range, and a reversed range caps it at 0. Because
    // SIF_RANGE is applied first, the cap uses the new range. Example: range 0..9 with nPage 50
    // gives page 10.
    d->page = std::min<UINT>(info->nPage, static_cast<UINT>(std::max(range, 0)));
  }
  if (info->fMask & SIF_POS) d->pos = info->nPos;
  // The clamp runs even without SIF_POS, since a new range or page can leave the old position out
  // of bounds. The new, clamped position is returned.
  Clamp(*d);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return d->pos;
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  auto* d = DataOf(hwnd, bar);
  if (!d) return FALSE;
  if (!info || (info->cbSize != sizeof(SCROLLINFO) && info->cbSize != sizeof(SCROLLINFO) - sizeof(int))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (info->fMask & SIF_RANGE) {
    info->nMin = d->min;
    info->nMax = d->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = d->page;
  if (info->fMask & SIF_POS) info->nPos = d->pos;
  // This reports the last thumb position sent to the parent, not the stored pos.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = d->trackPos;
  return TRUE;
}

int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  auto* d = DataOf(hwnd, bar);
  if (!d) return 0;
  int old = d->pos;
  d->pos = pos;
  Clamp(*d);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  // Unlike SetScrollInfo, this returns the position from before the change.
  return old;
}

int WINAPI GetScrollPos(HWND hwnd, int bar) {
  auto* d = DataOf(hwnd, bar);
  return d ? d->pos : 0;
}

BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  auto* d = DataOf(hwnd, bar);
  if (!d) return FALSE;
  // The page is kept as it is; only the clamp accounts for it.
  d->min = minPos;
  d->max = maxPos;
  Clamp(*d);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL WINAPI EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (bar == SB_BOTH) {
    // Both bars are always updated, and the call succeeds if either one changed.
    BOOL a = EnableScrollBar(hwnd, SB_HORZ, arrows);
    BOOL b = EnableScrollBar(hwnd, SB_VERT, arrows);
    return a || b;
  }
  auto* d = DataOf(hwnd, static_cast<int>(bar));
  if (!d) return FALSE;
  // FALSE when the arrows already are as asked.
  if (d->disabledArrows == (arrows & ESB_DISABLE_BOTH)) return FALSE;
  // Only the two ESB arrow bits are kept; any other bits in arrows are dropped.
  d->disabledArrows = arrows & ESB_DISABLE_BOTH;
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}
