// Painting: update regions, WM_PAINT and WM_ERASEBKGND, and the DCs windows draw through.
// Each top-level window owns a 32-bit surface; it and its children draw into it through DCs
// whose origin and clip are the window's place on that surface.
#include <winplat/machine/clock.h>
#include <winplat/gdi/gdi_dc.h>
#include <winplat/user/user_window.h>

#include "paint_helpers.h"

#include <win/system.h>

#include <algorithm>
#include <set>

using namespace winplat;
using namespace winplat::user;

namespace {

std::set<HDC>& WindowDcs() {
  static std::set<HDC> s;
  return s;
}

const COLORREF kSysColors[] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // background
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // app workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3D dark shadow
    RGB(223, 223, 223),  // 3D light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
};
constexpr int kSysColorCount = sizeof(kSysColors) / sizeof(kSysColors[0]);

std::shared_ptr<Window> Root(HWND hwnd, POINT* offset) {
  // The window's origin on its top-level window's surface.
  POINT o{0, 0};
  auto w = FindWindowObject(hwnd);
  while (w && w->parent) {
    auto p = FindWindowObject(w->parent);
    if (!p) return nullptr;
    RECT pc = ClientRectInWindow(*p);
    o.x += w->rect.left + pc.left;
    o.y += w->rect.top + pc.top;
    w = p;
  }
  if (offset) *offset = o;
  return w;
}

bool EnsureSurface(Window& top) {
  SIZE size{std::max<LONG>(top.rect.right - top.rect.left, 1), std::max<LONG>(top.rect.bottom - top.rect.top, 1)};
  if (top.surface && size.cx == top.surfaceSize.cx && size.cy == top.surfaceSize.cy) return true;
  if (top.surface) DeleteObject(top.surface);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = size.cx;
  bi.bmiHeader.biHeight = -size.cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  top.surface = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  top.surfaceBits = bits;
  top.surfaceSize = top.surface ? size : SIZE{0, 0};
  return top.surface != nullptr;
}

void MarkInvalid(Window& w, const RECT* rect, bool erase) {
  RECT c = ClientRectInWindow(w);
  RECT full{0, 0, c.right - c.left, c.bottom - c.top};
  RECT r = rect ? *rect : full;
  r.left = std::max<LONG>(r.left, 0), r.top = std::max<LONG>(r.top, 0);
  r.right = std::min(r.right, full.right), r.bottom = std::min(r.bottom, full.bottom);
  std::lock_guard lock(UserLock());
  if (r.right <= r.left || r.bottom <= r.top) {
    if (rect) return;
    r = full;
  }
  if (w.invalid) {
    w.invalidRect.left = std::min(w.invalidRect.left, r.left);
    w.invalidRect.top = std::min(w.invalidRect.top, r.top);
    w.invalidRect.right = std::max(w.invalidRect.right, r.right);
    w.invalidRect.bottom = std::max(w.invalidRect.bottom, r.bottom);
  } else {
    w.invalidRect = r;
  }
  w.invalid = true;
  w.eraseNeeded = w.eraseNeeded || erase;
  if (!rect) w.frameNeeded = true;
}

// The non-client area, drawn by the system as Windows does with WM_NCPAINT.
void DrawFrame(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  HDC hdc = WindowDc(hwnd, true);
  if (!hdc) return;
  RECT all{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  RECT c = ClientRectInWindow(*w);
  // The frame only: the client area and its children keep what they painted.
  ExcludeClipRect(hdc, c.left, c.top, c.right, c.bottom);
  bool dlgFrame = (w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME) || (w->style & WS_THICKFRAME);
  if (dlgFrame) {
    FillSolid(hdc, all, GetSysColor(COLOR_BTNFACE));
    DrawEdge3d(hdc, all, false);
  } else if (w->style & WS_BORDER) {
    FrameSolid(hdc, all, GetSysColor(COLOR_WINDOWFRAME));
  }
  // The scroll bars lie inside the edges, beside the client area. A combo box's scroll bar
  // belongs to its drop-down list.
  const bool combo = w->cls && EqualsNoCase(w->cls->name, u"ComboBox");
  const int barX = (w->style & WS_VSCROLL) && !combo ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  const int barY = (w->style & WS_HSCROLL) && !combo ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  if (w->exStyle & WS_EX_CLIENTEDGE) {
    RECT e{c.left - 2, c.top - 2, c.right + barX + 2, c.bottom + barY + 2};
    DrawEdge3d(hdc, e, true);
  } else if (w->exStyle & WS_EX_STATICEDGE) {
    RECT e{c.left - 1, c.top - 1, c.right + barX + 1, c.bottom + barY + 1};
    FrameSolid(hdc, e, GetSysColor(COLOR_BTNSHADOW));
  }
  const bool enabled = !(w->style & WS_DISABLED);
  if (barX) {
    RECT bar{c.right, c.top, c.right + barX, c.bottom};
    FillSolid(hdc, bar, GetSysColor(COLOR_SCROLLBAR));
    DrawScrollBar(hdc, bar, w->vscroll, true, enabled);
  }
  if (barY) {
    RECT bar{c.left, c.bottom, c.right, c.bottom + barY};
    FillSolid(hdc, bar, GetSysColor(COLOR_SCROLLBAR));
    DrawScrollBar(hdc, bar, w->hscroll, false, enabled);
  }
  if (barX && barY) FillSolid(hdc, RECT{c.right, c.bottom, c.right + barX, c.bottom + barY}, GetSysColor(COLOR_BTNFACE));
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    RECT cap{c.left, c.top - GetSystemMetrics(SM_CYCAPTION), c.right, c.top - 1};
    bool active = GetActiveWindow() == hwnd || !w->parent;
    FillSolid(hdc, cap, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    HFONT old = static_cast<HFONT>(SelectObject(hdc, CaptionFont()));
    RECT tr{cap.left + 4, cap.top, cap.right - 4, cap.bottom};
    DrawTextIn(hdc, w->text, tr, RV_DT_LEFT | RV_DT_VCENTER | RV_DT_SINGLELINE, GetSysColor(COLOR_CAPTIONTEXT));
    SelectObject(hdc, old);
  }
  ReleaseDC(hwnd, hdc);
}

// Pre-order walk for the first window waiting for its paint.
HWND FirstPending(HWND hwnd, DWORD tid, const std::set<HWND>* skip = nullptr) {
  auto w = FindWindowObject(hwnd);
  if (!w || w->destroying || !(w->style & WS_VISIBLE)) return nullptr;
  if (w->invalid && (tid == 0 || w->tid == tid) && !(skip && skip->count(hwnd))) return hwnd;
  auto kids = ChildrenOf(hwnd);
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (HWND h = FirstPending(*it, tid, skip)) return h;
  return nullptr;
}

void HintOwner(DWORD tid) {
  if (auto q = QueueOf(tid)) {
    std::lock_guard lock(UserLock());
    q->paintHint = true;
  }
  ClockNotify();
}

}  // namespace

namespace winplat::user {

HBRUSH SysBrush(int index) {
  static std::mutex m;
  static HBRUSH brushes[kSysColorCount] = {};
  if (index < 0 || index >= kSysColorCount) return nullptr;
  std::lock_guard lock(m);
  if (!brushes[index]) brushes[index] = CreateSolidBrush(kSysColors[index]);
  return brushes[index];
}

void InvalidateWindow(HWND hwnd, const RECT* rect, bool erase, bool children) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  MarkInvalid(*w, rect, erase);
  HintOwner(w->tid);
  if (children)
    for (HWND c : ChildrenOf(hwnd)) InvalidateWindow(c, nullptr, erase, true);
}

void EraseExposed(HWND hwnd) {
  if (!IsVisibleChain(hwnd)) return;
  auto w = FindWindowObject(hwnd);
  if (!w || w->destroying) return;
  bool erase;
  RECT area;
  {
    std::lock_guard lock(UserLock());
    erase = w->invalid && w->eraseNeeded && w->tid == CurrentTid();
    area = w->invalidRect;
  }
  if (erase) {
    if (HDC hdc = WindowDc(hwnd, false)) {
      IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
      bool erased = Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc)) != 0;
      ReleaseDC(hwnd, hdc);
      // A window that did not erase is told so by BeginPaint (fErase).
      if (erased) {
        if (auto still = FindWindowObject(hwnd)) {
          std::lock_guard lock(UserLock());
          still->eraseNeeded = false;
        }
      }
    }
  }
  for (HWND c : ChildrenOf(hwnd)) EraseExposed(c);
}

HDC WindowDc(HWND hwnd, bool wholeWindow) {
  POINT off{0, 0};
  auto w = FindWindowObject(hwnd);
  if (!w) return nullptr;
  auto top = Root(hwnd, &off);
  if (!top || !EnsureSurface(*top)) return nullptr;
  HDC hdc = CreateCompatibleDC(nullptr);
  auto dc = gdi::FindDc(hdc);
  auto bmp = gdi::FindObject<gdi::BitmapObject>(top->surface);
  if (!dc || !bmp) {
    DeleteDC(hdc);
    return nullptr;
  }
  // Every DC of the tree shares the one surface (GDI lets a bitmap into one DC at a time).
  gdi::ReleaseSelections(dc->state);
  dc->state.bitmap = bmp;
  ++bmp->selectedIn;
  gdi::ApplyMapModeExtents(*dc);
  RECT c = ClientRectInWindow(*w);
  RECT area = wholeWindow ? RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}
                          : RECT{0, 0, c.right - c.left, c.bottom - c.top};
  POINT origin = wholeWindow ? off : POINT{off.x + c.left, off.y + c.top};
  SetViewportOrgEx(hdc, origin.x, origin.y, nullptr);
  IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
  // Children stay inside their parents' client areas.
  for (HWND p = w->parent; p; p = ParentOf(p)) {
    auto pw = FindWindowObject(p);
    if (!pw) break;
    POINT po{0, 0};
    Root(p, &po);
    RECT pc = ClientRectInWindow(*pw);
    LONG l = po.x + pc.left - origin.x, t = po.y + pc.top - origin.y;
    IntersectClipRect(hdc, l, t, l + pc.right - pc.left, t + pc.bottom - pc.top);
  }
  std::lock_guard lock(UserLock());
  WindowDcs().insert(hdc);
  return hdc;
}

void DeliverPaint(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  bool frame;
  {
    std::lock_guard lock(UserLock());
    frame = w->frameNeeded;
    w->frameNeeded = false;
  }
  if (frame) DrawFrame(hwnd);
  Send(hwnd, WM_PAINT);
  // A procedure that did not paint would be asked again for ever; Windows validates it.
  if (auto still = FindWindowObject(hwnd); still && still->invalid) {
    std::lock_guard lock(UserLock());
    still->invalid = false;
    still->eraseNeeded = false;
  }
}

HWND NextPaintPending(DWORD tid, HWND within) {
  if (within) return IsVisibleChain(within) ? FirstPending(within, tid) : nullptr;
  for (HWND top : TopLevelWindows())
    if (HWND h = FirstPending(top, tid)) return h;
  return nullptr;
}

void PaintTree(HWND top, bool all) {
  if (!FindWindowObject(top)) return;
  if (all) {
    InvalidateWindow(top, nullptr, true, true);
    EraseExposed(top);
  }
  // Each window paints once per pass; a window that invalidates itself while painting waits
  // for the next render rather than holding this one for ever.
  std::set<HWND> painted;
  while (HWND h = FirstPending(top, 0, &painted)) {
    painted.insert(h);
    DeliverPaint(h);
  }
}

void InvalidateArea(HWND hwnd, const RECT* rect, bool erase) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  InvalidateWindow(hwnd, rect, erase, false);
  // Without WS_CLIPCHILDREN the parent paints over its children, so the children in its
  // update area (one rectangle, which may have grown past `rect`) paint again on top.
  if (w->style & WS_CLIPCHILDREN) return;
  RECT area;
  {
    std::lock_guard lock(UserLock());
    if (!w->invalid) return;
    area = w->invalidRect;
  }
  for (HWND c : ChildrenOf(hwnd)) {
    RECT cr, both;
    if (!IsWindowVisible(c) || !GetWindowRect(c, &cr)) continue;
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&cr), 2);
    if (IntersectRect(&both, &cr, &area)) InvalidateWindow(c, nullptr, erase, true);
  }
}

void ExposeCovered(HWND hwnd) {
  auto gone = FindWindowObject(hwnd);
  if (!gone || gone->parent || !(gone->style & WS_VISIBLE)) return;
  const RECT cover = gone->rect;
  for (HWND t : TopLevelWindows()) {
    auto w = FindWindowObject(t);
    if (!w || t == hwnd || w->destroying || !(w->style & WS_VISIBLE)) continue;
    RECT covered;
    if (!IntersectRect(&covered, &cover, &w->rect)) continue;
    RECT c = ClientRectInWindow(*w);
    POINT origin{w->rect.left + c.left, w->rect.top + c.top};
    RECT client{origin.x, origin.y, origin.x + c.right - c.left, origin.y + c.bottom - c.top};
    RECT inside;
    bool frameToo = !IntersectRect(&inside, &covered, &client) || !EqualRect(&inside, &covered);
    if (frameToo) {
      std::lock_guard lock(UserLock());
      w->frameNeeded = true;
    }
    if (inside.right <= inside.left) continue;
    OffsetRect(&inside, -origin.x, -origin.y);
    InvalidateArea(t, &inside, true);
  }
}

}  // namespace winplat::user

DWORD WINAPI GetSysColor(int index) {
  return index >= 0 && index < kSysColorCount ? kSysColors[index] : 0;
}

HBRUSH WINAPI GetSysColorBrush(int index) { return SysBrush(index); }

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    for (HWND t : TopLevelWindows()) InvalidateWindow(t, nullptr, erase != FALSE, true);
    return TRUE;
  }
  if (!FindWindowObject(hwnd)) return FALSE;
  InvalidateArea(hwnd, rect, erase != FALSE);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
  auto w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  std::lock_guard lock(UserLock());
  if (!w->invalid) return TRUE;
  RECT& u = w->invalidRect;
  if (rect) {
    RECT v{std::max(u.left, rect->left), std::max(u.top, rect->top), std::min(u.right, rect->right), std::min(u.bottom, rect->bottom)};
    if (v.right <= v.left || v.bottom <= v.top) return TRUE;  // nothing of the update area
    // The update area is one rectangle: what is left of it is kept when it still is one,
    // and the whole of it when the cut leaves a hole or a corner.
    bool fullWidth = v.left == u.left && v.right == u.right, fullHeight = v.top == u.top && v.bottom == u.bottom;
    if (!(fullWidth && fullHeight)) {
      if (fullWidth && v.top == u.top) u.top = v.bottom;
      else if (fullWidth && v.bottom == u.bottom) u.bottom = v.top;
      else if (fullHeight && v.left == u.left) u.left = v.right;
      else if (fullHeight && v.right == u.right) u.right = v.left;
      return TRUE;
    }
  }
  w->invalid = false;
  w->eraseNeeded = false;
  return TRUE;
}

BOOL WINAPI InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  if (!region) return InvalidateRect(hwnd, nullptr, erase);
  RECT box;
  if (GetRgnBox(region, &box) == ERROR) return FALSE;
  if (box.right <= box.left || box.bottom <= box.top) return FindWindowObject(hwnd) ? TRUE : FALSE;
  return InvalidateRect(hwnd, &box, erase);
}

BOOL WINAPI ValidateRgn(HWND hwnd, HRGN region) {
  if (!region) return ValidateRect(hwnd, nullptr);
  RECT box;
  if (GetRgnBox(region, &box) == ERROR) return FALSE;
  return ValidateRect(hwnd, &box);
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  auto w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  std::lock_guard lock(UserLock());
  if (rect) *rect = w->invalid ? w->invalidRect : RECT{0, 0, 0, 0};
  (void)erase;
  return w->invalid ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  if (w->invalid && IsVisibleChain(hwnd)) DeliverPaint(hwnd);
  for (HWND c : ChildrenOf(hwnd)) UpdateWindow(c);
  return TRUE;
}

BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  (void)region;
  if (hwnd && !FindWindowObject(hwnd)) return FALSE;
  std::vector<HWND> targets = hwnd ? std::vector<HWND>{hwnd} : TopLevelWindows();
  for (HWND h : targets) {
    if (flags & RDW_INVALIDATE) InvalidateWindow(h, rect, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) != 0);
    if (flags & RDW_VALIDATE) ValidateRect(h, rect);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(h);
  }
  return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  auto w = FindWindowObject(hwnd);
  if (!w) return nullptr;
  if (!ps) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  *ps = PAINTSTRUCT{};
  HDC hdc = WindowDc(hwnd, false);
  if (!hdc) return nullptr;
  bool erase;
  {
    std::lock_guard lock(UserLock());
    ps->rcPaint = w->invalid ? w->invalidRect : RECT{0, 0, 0, 0};
    erase = w->eraseNeeded;
    w->invalid = false;
    w->eraseNeeded = false;
  }
  // Drawing reaches the update area only.
  IntersectClipRect(hdc, ps->rcPaint.left, ps->rcPaint.top, ps->rcPaint.right, ps->rcPaint.bottom);
  ps->hdc = hdc;
  ps->fErase = erase ? TRUE : FALSE;
  if (erase) ps->fErase = Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc)) ? FALSE : TRUE;
  return hdc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

HDC WINAPI GetDC(HWND hwnd) {
  if (!hwnd) {
    // The screen: a DC nobody looks at, good for measuring.
    HDC dc = CreateCompatibleDC(nullptr);
    std::lock_guard lock(UserLock());
    WindowDcs().insert(dc);
    return dc;
  }
  return WindowDc(hwnd, false);
}

HDC WINAPI GetWindowDC(HWND hwnd) { return WindowDc(hwnd, true); }

int WINAPI ReleaseDC(HWND hwnd, HDC hdc) {
  (void)hwnd;
  {
    std::lock_guard lock(UserLock());
    if (!WindowDcs().erase(hdc)) return 0;
  }
  DeleteDC(hdc);
  return 1;
}
