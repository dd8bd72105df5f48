// Position, size, visibility and enabled state of windows.
#include <winplat/user/user_remote.h>
#include <winplat/user/user_window.h>

#include "../paint/paint_helpers.h"

#include <win/system.h>

#include <algorithm>

using namespace winplat;
using namespace winplat::user;

namespace {


// For a child this reorders the parent's `children` list. For a top-level window only the topmost
// flag changes.
void MoveInZOrder(HWND hwnd, HWND after) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  if (w->parent) {
    // A child moves behind the sibling named (as a property sheet puts a page after its tab
    // control, which sets the tab order) or to the bottom; HWND_TOP leaves a dialog's tab
    // order alone.
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST || after == hwnd) return;
    auto p = FindWindowObject(w->parent);
    if (!p) return;
    std::lock_guard lock(UserLock());
    auto& kids = p->children;
    auto at = std::find(kids.begin(), kids.end(), after);
    // A sibling that is not in the list leaves the order unchanged.
    if (after != HWND_BOTTOM && at == kids.end()) return;
    // `hwnd` is removed before `after` is looked up again, because erasing invalidates `at`. For
    // example, [A,B,C] moving A after C becomes [B,C,A].
    kids.erase(std::remove(kids.begin(), kids.end(), hwnd), kids.end());
    at = after == HWND_BOTTOM ? kids.end() : std::find(kids.begin(), kids.end(), after) + 1;
    kids.insert(at, hwnd);
    return;
  }
  if (after == HWND_TOPMOST) w->topmost = true;
  else if (after == HWND_NOTOPMOST) w->topmost = false;
}

// A control shows whether it is enabled; a top-level window looks the same either way (a
// modal dialog's owner is not repainted when it is disabled and enabled again).
void RepaintEnabled(HWND hwnd) {
  // Only child windows are repainted.
  if (ParentOf(hwnd)) InvalidateArea(hwnd, nullptr, true);
}

}  // namespace

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  // Current values are filled in, so the `WM_WINDOWPOSCHANGING` handler sees a complete rectangle
  // and may edit any field.
  if (flags & SWP_NOMOVE) {
    pos.x = w->rect.left;
    pos.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = w->rect.right - w->rect.left;
    pos.cy = w->rect.bottom - w->rect.top;
  }
  if (!(flags & SWP_NOSENDCHANGING)) Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The handler may have destroyed the window, so it is looked up again.
  w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  // A negative size from the caller or the handler becomes 0.
  pos.cx = std::max(pos.cx, 0);
  pos.cy = std::max(pos.cy, 0);
  // Compared against the old rectangle before it is overwritten below.
  bool sized = pos.cx != w->rect.right - w->rect.left || pos.cy != w->rect.bottom - w->rect.top;
  bool moved = pos.x != w->rect.left || pos.y != w->rect.top;
  // For a child the rectangle is stored relative to the parent's client origin, as `GetWindowRect`
  // shows.
  w->rect = RECT{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  if (!(flags & SWP_NOZORDER)) MoveInZOrder(hwnd, pos.hwndInsertAfter);
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) {
    // Exposure is computed while the window still counts as visible.
    ExposeCovered(hwnd);
    w->style &= ~WS_VISIBLE;
  }
  // The flags in `WM_WINDOWPOSCHANGED` describe what actually changed. For example, a move to the
  // current spot gains `SWP_NOMOVE` even if the caller did not pass it.
  if (!sized) pos.flags |= SWP_NOSIZE;
  if (!moved) pos.flags |= SWP_NOMOVE;
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (sized || (flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED))) InvalidateWindow(hwnd, nullptr, true, true);
  if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOREDRAW)) EraseExposed(hwnd);
  // Only a top-level window that is shown without `SWP_NOACTIVATE` becomes active.
  if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE) && !w->parent) SetActiveWindow(hwnd);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
  if (auto r = FindRemoteWindow(hwnd)) {
    LRESULT was = 0;
    // Succeeds only if the command went through and the remote window reported that it had been
    // visible.
    return CommandRemote(*r, RemoteCommand::Show, static_cast<WPARAM>(cmd), kRemoteCommandTimeoutMs, &was) && was ? TRUE : FALSE;
  }
  auto w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  bool was = (w->style & WS_VISIBLE) != 0;
  bool show = cmd != SW_HIDE;
  // `WM_SHOWWINDOW` and the position message are sent only when visibility actually changes.
  if (show != was) {
    Send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // Every message sent here can destroy the window, so each send is followed by an `IsWindow`
    // check.
    if (!IsWindow(hwnd)) return was;
    if (!show) ExposeCovered(hwnd);
    if (show) w->style |= WS_VISIBLE;
    else w->style &= ~WS_VISIBLE;
    WINDOWPOS pos{hwnd, nullptr, w->rect.left, w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top,
                  static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW))};
    Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (show) {
      InvalidateWindow(hwnd, nullptr, true, true);
      EraseExposed(hwnd);
    }
  }
  if (!IsWindow(hwnd)) return was;
  // Minimising keeps the window visible as an icon; restoring or showing it normally ends that.
  bool minimize = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE || cmd == SW_FORCEMINIMIZE;
  bool restore = cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWDEFAULT;
  bool wasMinimized = (w->style & WS_MINIMIZE) != 0;
  // Acts only on a transition into or out of the minimized state.
  if ((minimize && !wasMinimized) || (restore && wasMinimized)) {
    if (minimize) w->style |= WS_MINIMIZE;
    else w->style &= ~WS_MINIMIZE;
    RECT c = ClientRectInWindow(*w);
    // A minimized window reports a zero size. A restored one reports the client size computed
    // after the style change.
    Send(hwnd, WM_SIZE, minimize ? SIZE_MINIMIZED : SIZE_RESTORED,
         minimize ? 0 : MAKELPARAM(c.right - c.left, c.bottom - c.top));
    if (!IsWindow(hwnd)) return was;
  }
  if (!w->parent) UpdateTopLevel(*w);
  if (!w->parent) {
    // A top-level window is activated only by a show command that neither minimizes nor asks for
    // no activation.
    bool activate = show && !minimize && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE;
    if (activate) SetActiveWindow(hwnd);
    else if ((!show || cmd == SW_MINIMIZE || cmd == SW_FORCEMINIMIZE) && GetActiveWindow() == hwnd) {
      // Hiding the active window hands activation to the owner, if any.
      if (w->owner && IsWindowVisible(w->owner)) SetActiveWindow(w->owner);
      else SetActiveWindow(nullptr);
    }
  } else if (!show) {
    HWND f = GetFocus();
    // Hiding a child that holds the focus, directly or in a descendant, moves the focus to its
    // parent.
    if (f && (f == hwnd || IsChild(hwnd, f))) SetFocusInternal(w->parent);
  }
  // Returns the earlier visibility, not success.
  return was;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  auto w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT r = w->rect;
  // Adds the parent's client origin on screen to convert the stored child rectangle.
  if (w->parent) {
    POINT o = ClientOriginOnScreen(w->parent);
    r.left += o.x, r.right += o.x, r.top += o.y, r.bottom += o.y;
  }
  *rect = r;
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  auto w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT c = ClientRectInWindow(*w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!FindWindowObject(hwnd) || !point) return FALSE;
  POINT o = ClientOriginOnScreen(hwnd);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
  if (!FindWindowObject(hwnd) || !point) return FALSE;
  POINT o = ClientOriginOnScreen(hwnd);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  // A null or desktop window means screen coordinates.
  if (from && from != GetDesktopWindow()) {
    if (!FindWindowObject(from)) return 0;
    a = ClientOriginOnScreen(from);
  }
  if (to && to != GetDesktopWindow()) {
    if (!FindWindowObject(to)) return 0;
    b = ClientOriginOnScreen(to);
  }
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // The error is cleared so a zero result from equal origins can be told apart from failure.
  SetLastError(ERROR_SUCCESS);
  // Packs the offset, dx in the low word and dy in the high word. For example, origins (100,50)
  // and (30,20) give MAKELONG(70,30).
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Measures the frame by laying out a 1000x1000 probe window. For example, a probe client area of
  // {3,22,997,997} grows the rectangle by 3 on the left, 22 at the top and 3 on the right and
  // bottom.
  Window probe;
  probe.style = style;
  probe.exStyle = exStyle;
  probe.rect = RECT{0, 0, 1000, 1000};
  RECT c = ClientRectInWindow(probe);
  rect->left -= c.left;
  rect->top -= c.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  rect->right += 1000 - c.right;
  rect->bottom += 1000 - c.bottom;
  return TRUE;
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  auto w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    Send(hwnd, WM_ENABLE, TRUE, 0);
    RepaintEnabled(hwnd);
  } else if (!enable && !wasDisabled) {
    // A window losing its input loses the focus first; WM_CANCELMODE ends a drag.
    Send(hwnd, WM_CANCELMODE);
    // Set after `WM_CANCELMODE`, so that handler still sees the window enabled.
    w->style |= WS_DISABLED;
    HWND f = GetFocus();
    if (f && (f == hwnd || IsChild(hwnd, f))) SetFocusInternal(nullptr);
    Send(hwnd, WM_ENABLE, FALSE, 0);
    RepaintEnabled(hwnd);
  }
  // Returns the previous disabled state, not success.
  return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND hwnd) {
  if (auto r = FindRemoteWindow(hwnd)) {
    RemoteInfo info;
    // A remote window's style is read from its process, and a failed read counts as not minimized.
    return ReadRemote(*r, &info) && (info.style & WS_MINIMIZE) ? TRUE : FALSE;
  }
  auto w = FindWindowObject(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}
