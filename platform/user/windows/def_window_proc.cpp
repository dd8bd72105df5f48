// The default handling of every message a window procedure passes on.
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>
#include <winplat/user/user_remote.h>
#include <winplat/user/user_window.h>

using namespace winplat;
using namespace winplat::user;

// Messages for a handle with no local window object, which includes handles to other processes'
// windows, get 0 without any handling, and FindWindowObject sets ERROR_INVALID_WINDOW_HANDLE.
LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto w = FindWindowObject(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // The title is taken only when lpszName is a real string pointer; a resource ordinal in that
      // field leaves the text empty.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = std::u16string(WideView(cs->lpszName));
      // TRUE lets creation go on: CreateCore treats a zero result from WM_NCCREATE as failure and
      // destroys the window.
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = lParam ? std::u16string(WideView(reinterpret_cast<LPCWSTR>(lParam))) : std::u16string();
      // Only top-level windows rewrite their registry entry, so other processes finding or reading
      // this window see the new title.
      if (!w->parent) UpdateTopLevel(*w);
      // The erase covers the children's places: they paint again after it.
      InvalidateWindow(hwnd, nullptr, true, true);
      return TRUE;
    case WM_GETTEXT:
      // At most wParam - 1 characters are copied plus a terminator, and the count copied is
      // returned. For example, a title "Hello" with wParam 3 yields "He" and 2.
      return CopyTextResult(w->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off before the comparison, so any
      // SC_CLOSE variant closes the window.
      if ((wParam & 0xFFF0) == SC_CLOSE) Send(hwnd, WM_CLOSE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // EndPaint is called only when BeginPaint succeeded.
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH b = w->cls->background;
      if (!b) return 0;
      // Classes may name a system colour as its index plus one.
      auto value = reinterpret_cast<uintptr_t>(b);
      // Any larger value is used as a brush handle as it stands. For example, a class registered
      // with (HBRUSH)(COLOR_WINDOW + 1) fills with SysBrush(COLOR_WINDOW).
      if (value > 0 && value <= COLOR_INFOBK + 1) b = SysBrush(static_cast<int>(value - 1));
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, b);
      // Returning 1 reports the background as erased; a class with no brush returns 0 and leaves
      // it unerased.
      return 1;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!pos) return 0;
      RECT c = ClientRectInWindow(*w);
      // WM_MOVE carries the client origin, not the frame origin. For example, rect.left 100 with a
      // 4-pixel border gives x = 104.
      if (!(pos->flags & SWP_NOMOVE)) Send(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + c.left, w->rect.top + c.top));
      if (!(pos->flags & SWP_NOSIZE))
        Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        HWND f = GetFocus();
        // Activation moves focus to the window unless focus already lies on it or on one of its
        // descendants.
        if (!f || (f != hwnd && !IsChild(hwnd, f))) SetFocus(hwnd);
      }
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_NCLBUTTONDOWN:
      // A press on the caption moves the window with the mouse until the button goes up.
      if (wParam == HTCAPTION) MoveWithMouse(hwnd, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      // Dialog-type controls draw on the button face colour; edits and list boxes below draw on
      // the window colour.
      return reinterpret_cast<LRESULT>(SysBrush(COLOR_BTNFACE));
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(SysBrush(COLOR_WINDOW));
    }
    case WM_SETFONT:
      // The font handle is only stored, not copied or deleted; WM_GETFONT hands back the same
      // value, which is null until a font is set.
      w->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_HELP: {
      // A help request climbs from a child to its parent, from a top-level window to its owner.
      HWND up = IsChildStyle(w->style) ? w->parent : w->owner;
      // With neither a parent nor an owner to pass it to, the request ends here as handled.
      return up ? Send(up, WM_HELP, wParam, lParam) : TRUE;
    }
    default:
      return 0;
  }
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The ANSI entry goes through CallProc to the wide handler, so both character sets share one set
  // of defaults.
  return CallProc(DefWindowProcW, true, hwnd, msg, wParam, lParam, false);
}
