// Windows: creation and destruction with Windows' message order, the window tree and the
// calls that read it.
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>
#include <winplat/user/user_remote.h>
#include <winplat/user/user_window.h>

#include "../paint/paint_helpers.h"

#include <win/system.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <win/process.h>

using namespace winplat;
using namespace winplat::user;

namespace {

// Top-level windows of this process, top of the z-order first.
std::vector<HWND>& TopList() {
  // Guarded by UserLock. New top-level windows and reparented windows are inserted at the front.
  static std::vector<HWND> v;
  return v;
}

// A window whose parent is already gone from the handle table is left in no list to remove from.
void Unlink(const Window& w) {
  std::lock_guard lock(UserLock());
  if (w.parent) {
    if (auto p = std::dynamic_pointer_cast<Window>(HandleTable::Instance().Find(HandleId(w.parent), HandleKind::Window))) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), w.hwnd), c.end());
    }
  } else {
    auto& t = TopList();
    t.erase(std::remove(t.begin(), t.end(), w.hwnd), t.end());
  }
}

// The frame kinds exclude one another (thick, then dialog, then thin), and the edges add to the
// frame. For example, WS_THICKFRAME with WS_EX_CLIENTEDGE gives SM_CXFRAME + SM_CXEDGE. The
// horizontal metric is used for all four sides.
int NonClientBorder(DWORD style, DWORD exStyle) {
  int b = 0;
  if (style & WS_THICKFRAME) b += GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) b += GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) b += GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) b += GetSystemMetrics(SM_CXBORDER);
  return b;
}

// The parent gets WM_DESTROY before its children, and order lists it before them, so
// DestroyWindow's backward walk sends WM_NCDESTROY children first. Iterating a copy of the child
// list keeps the loop valid if a WM_DESTROY handler changes the tree.
void DestroyRecursive(HWND hwnd, std::vector<std::shared_ptr<Window>>& order) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  w->destroying = true;
  Send(hwnd, WM_DESTROY);
  order.push_back(w);
  for (HWND c : ChildrenOf(hwnd)) DestroyRecursive(c, order);
}

}  // namespace

namespace winplat::user {

// A plain std::mutex, not recursive: code holding it must not call ChildrenOf, TopLevelWindows or
// Unlink, which take it again.
std::mutex& UserLock() {
  static std::mutex m;
  return m;
}

// Handles to other processes' windows are not Window objects, so they fail here too and set
// ERROR_INVALID_WINDOW_HANDLE.
std::shared_ptr<Window> FindWindowObject(HWND hwnd) {
  auto o = HandleTable::Instance().FindAny(HandleId(hwnd));
  auto w = std::dynamic_pointer_cast<Window>(o);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

std::shared_ptr<RemoteWindow> FindRemoteWindow(HWND hwnd) {
  auto r = std::dynamic_pointer_cast<RemoteWindow>(HandleTable::Instance().FindAny(HandleId(hwnd)));
  if (!r) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return r;
}

// A copy is returned, so callers can send messages while iterating it; a null parent yields the
// top-level list.
std::vector<HWND> ChildrenOf(HWND parent) {
  std::lock_guard lock(UserLock());
  if (!parent) return TopList();
  auto p = std::dynamic_pointer_cast<Window>(HandleTable::Instance().FindAny(HandleId(parent)));
  return p ? p->children : std::vector<HWND>{};
}

std::vector<HWND> TopLevelWindows() {
  std::lock_guard lock(UserLock());
  return TopList();
}

HWND ParentOf(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  return w ? w->parent : nullptr;
}

// Both WS_CHILD and WS_POPUP set counts as not a child; for example, WS_CHILD | WS_POPUP gets a
// top-level window.
bool IsChildStyle(DWORD style) { return (style & (WS_CHILD | WS_POPUP)) == WS_CHILD; }

// The client rectangle is returned relative to the window's top-left corner. For example, a
// 480x360 WS_CAPTION window, whose caption includes the dialog frame, with a 3-pixel frame and a
// 20-pixel caption gives {3, 23, 477, 357}. The clamps keep a tiny window's client area empty
// rather than inverted.
RECT ClientRectInWindow(const Window& w) {
  int b = NonClientBorder(w.style, w.exStyle);
  RECT r{b, b, w.rect.right - w.rect.left - b, w.rect.bottom - w.rect.top - b};
  if ((w.style & WS_CAPTION) == WS_CAPTION) r.top += GetSystemMetrics(SM_CYCAPTION);
  if (w.style & WS_VSCROLL) r.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (w.style & WS_HSCROLL) r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Each level adds its position in its parent plus its own client offset, up to and including the
// top-level window.
POINT ClientOriginOnScreen(HWND hwnd) {
  POINT p{0, 0};
  for (auto w = FindWindowObject(hwnd); w; w = w->parent ? FindWindowObject(w->parent) : nullptr) {
    RECT c = ClientRectInWindow(*w);
    p.x += w->rect.left + c.left;
    p.y += w->rect.top + c.top;
    if (!w->parent) break;
  }
  return p;
}

// A window counts as visible only if it and each ancestor carry WS_VISIBLE; a broken parent link
// counts as hidden.
bool IsVisibleChain(HWND hwnd) {
  for (auto w = FindWindowObject(hwnd); w; w = w->parent ? FindWindowObject(w->parent) : nullptr) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->parent) return true;
  }
  return false;
}

// Climbs from hwnd to the ancestor whose parent is the dialog. It returns null when the dialog is
// not an ancestor, including when hwnd is the dialog itself.
HWND DirectChildOf(HWND dialog, HWND hwnd) {
  while (hwnd) {
    HWND p = ParentOf(hwnd);
    if (p == dialog) return hwnd;
    hwnd = p;
  }
  return nullptr;
}

void NotifyParent(HWND control, WORD code) {
  auto w = FindWindowObject(control);
  if (!w || !w->parent) return;
  // WM_COMMAND packs the control id, cut to 16 bits, in the low word and the code in the high
  // word, with the control handle in lParam.
  Send(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(control));
}

HFONT WindowFont(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  // An unknown window or one with no font set falls back to DefaultGuiFont.
  return w && w->font ? w->font : DefaultGuiFont();
}

void SetWindowFontValue(HWND hwnd, HFONT font) {
  if (auto w = FindWindowObject(hwnd)) w->font = font;
}

void ResetQueues();
// Queues are reset first. Every window handle, local or remote, is then dropped from the table
// without any message being sent; only local windows' surfaces are deleted.
void ResetWindowState() {
  ResetQueues();
  std::vector<uint32_t> ids = HandleTable::Instance().Ids(HandleKind::Window);
  for (uint32_t id : ids) {
    auto w = std::dynamic_pointer_cast<Window>(HandleTable::Instance().Find(id, HandleKind::Window));
    if (w && w->surface) DeleteObject(w->surface);
    HandleTable::Instance().RemoveAny(id);
  }
  std::lock_guard lock(UserLock());
  TopList().clear();
}

}  // namespace winplat::user

// ---- Creation ----------------------------------------------------------------------------------

namespace {

// The creation messages go in order: WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, then
// WM_PARENTNOTIFY, registration and showing. The name parameter is not read: the title reaches the
// window through WM_NCCREATE from nameArg.
HWND CreateCore(DWORD exStyle, const std::shared_ptr<WindowClass>& cls, const std::u16string& /*name*/,
                const void* nameArg, const void* classArg, DWORD style, int x, int y, int cx, int cy, HWND parent,
                HMENU menu, HINSTANCE instance, LPVOID param, bool unicode) {
  HWND owner = nullptr;
  // HWND_MESSAGE is treated as no parent, which makes an ordinary top-level window.
  if (parent == HWND_MESSAGE) parent = nullptr;
  if (IsChildStyle(style)) {
    if (!parent) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    if (!FindWindowObject(parent)) return nullptr;
  } else if (parent) {
    if (!FindWindowObject(parent)) return nullptr;
    // For a non-child, the given parent becomes the owner, raised to its root window, and the
    // window itself stays top-level.
    owner = GetAncestor(parent, GA_ROOT);
    parent = nullptr;
  }
  bool child = parent != nullptr;
  // Overlapped top-level windows always get a caption; popups keep their style as given.
  if (!child && !(style & WS_POPUP)) style |= WS_CLIPSIBLINGS | WS_CAPTION;
  // CW_USEDEFAULT in x or cx also replaces y or cy: (0,0) and 0x0 for children, (100,100) and
  // 480x360 for top-level windows.
  if (x == CW_USEDEFAULT) {
    x = child ? 0 : 100;
    y = child ? 0 : 100;
  }
  if (cx == CW_USEDEFAULT) {
    cx = child ? 0 : 480;
    cy = child ? 0 : 360;
  }
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;

  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->style = style;
  w->exStyle = exStyle;
  w->topmost = (exStyle & WS_EX_TOPMOST) != 0;
  w->parent = parent;
  w->owner = owner;
  // A child's menu argument is its control id; top-level windows get id 0.
  w->id = child ? reinterpret_cast<UINT_PTR>(menu) : 0;
  w->rect = RECT{x, y, x + cx, y + cy};
  w->proc = cls->proc;
  w->unicode = cls->unicode;
  w->instance = instance;
  // Extra bytes start zeroed, and a negative wndExtra gives none.
  w->extra.assign(static_cast<size_t>(std::max(cls->wndExtra, 0)), 0);
  w->tid = CurrentTid();
  // The handle exists before any message, so the procedure receives it during WM_NCCREATE.
  w->hwnd = AddHandle<HWND>(w);
  HWND hwnd = w->hwnd;
  {
    std::lock_guard lock(UserLock());
    if (child) {
      auto p = std::dynamic_pointer_cast<Window>(HandleTable::Instance().FindAny(HandleId(parent)));
      // A child is appended after its siblings, while a top-level window goes to the front of the
      // z-order.
      p->children.push_back(hwnd);
    } else {
      TopList().insert(TopList().begin(), hwnd);
    }
  }

  // CREATESTRUCT in the procedure's own character set is made by CallProc from this one.
  CREATESTRUCTW cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  // hwndParent holds the parent for a child and the owner for a top-level window.
  cs.hwndParent = child ? parent : owner;
  cs.cx = cx;
  cs.cy = cy;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = static_cast<LPCWSTR>(nameArg);
  cs.lpszClass = static_cast<LPCWSTR>(classArg);
  cs.dwExStyle = exStyle;
  // fail destroys the window only if it still exists, since the procedure may already have
  // destroyed it.
  auto fail = [&]() -> HWND {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  };
  // WM_NCCREATE fails on zero and WM_CREATE on -1; after each message IsWindow catches a procedure
  // that destroyed the window.
  if (!SendMessageCore(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs), unicode)) return fail();
  if (!IsWindow(hwnd)) return nullptr;
  if (SendMessageCore(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), unicode) == -1) return fail();
  if (!IsWindow(hwnd)) return nullptr;
  RECT c;
  GetClientRect(hwnd, &c);
  // The client rectangle starts at zero, so right and bottom are the client width and height.
  Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
  {
    auto ww = FindWindowObject(hwnd);
    if (!ww) return nullptr;
    RECT cl = ClientRectInWindow(*ww);
    Send(hwnd, WM_MOVE, 0, MAKELPARAM(ww->rect.left + cl.left, ww->rect.top + cl.top));
  }
  // The high word of wParam is the child's id, cut to 16 bits.
  if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
    Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(reinterpret_cast<UINT_PTR>(menu))),
         reinterpret_cast<LPARAM>(hwnd));
  if (!IsWindow(hwnd)) return nullptr;
  if (!child) {
    // Registering after the creation messages means a creation that fails leaves no entry for
    // other processes.
    if (auto ww = FindWindowObject(hwnd)) RegisterTopLevel(*ww);
  }
  if (style & WS_VISIBLE) {
    // WS_VISIBLE is cleared so the window starts hidden and ShowWindow takes it from hidden to
    // shown.
    if (auto ww = FindWindowObject(hwnd)) ww->style &= ~WS_VISIBLE;
    ShowWindow(hwnd, SW_SHOW);
  }
  // The whole window is invalidated with an erase, so its first paint comes through the queue.
  InvalidateWindow(hwnd, nullptr, true, false);
  return hwnd;
}

// An atom is looked up directly. For a name, ansiName, when not empty, overrides reading className
// as wide text, so CreateWindowExA passes its converted name there.
std::shared_ptr<WindowClass> ResolveClass(LPCWSTR className, HINSTANCE instance, const std::u16string& ansiName) {
  if (IS_INTRESOURCE(className)) {
    auto c = FindClassAtom(static_cast<ATOM>(reinterpret_cast<uintptr_t>(className)));
    if (!c) SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return c;
  }
  auto c = FindClass(ansiName.empty() ? std::u16string(WideView(className)) : ansiName, instance);
  if (!c) SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
  return c;
}

}  // namespace

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (!className) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto cls = ResolveClass(className, instance, {});
  if (!cls) return nullptr;
  // A resource ordinal in windowName gives an empty name.
  std::u16string name(WideView(IS_INTRESOURCE(windowName) ? nullptr : windowName));
  return CreateCore(exStyle, cls, name, windowName, className, style, x, y, width, height, parent, menu, instance,
                    param, true);
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (!className) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Atoms pass through unconverted; only real string names go through the ANSI code page.
  std::u16string wideClass = IS_INTRESOURCE(className) ? std::u16string() : AnsiToWide(className);
  auto cls = ResolveClass(reinterpret_cast<LPCWSTR>(className), instance, wideClass);
  if (!cls) return nullptr;
  std::u16string name = windowName && !IS_INTRESOURCE(windowName) ? AnsiToWide(windowName) : std::u16string();
  return CreateCore(exStyle, cls, name, windowName, className, style, x, y, width, height, parent, menu, instance,
                    param, false);
}

// Only the thread that created the window may destroy it. A second call during destruction returns
// TRUE without doing anything more.
BOOL WINAPI DestroyWindow(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  if (w->tid != CurrentTid()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (w->destroying) return TRUE;
  // The parent hears of the destruction first, and its handler may itself destroy the window,
  // hence the check after.
  if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
    Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(w->id)), reinterpret_cast<LPARAM>(hwnd));
  if (!IsWindow(hwnd)) return TRUE;
  ExposeCovered(hwnd);
  // Owned windows go first.
  for (HWND top : TopLevelWindows()) {
    auto o = FindWindowObject(top);
    if (o && o->owner == hwnd && !o->destroying) DestroyWindow(top);
  }
  w->style &= ~WS_VISIBLE;
  // Focus and activation leave the window before it goes (the focused control sees WM_KILLFOCUS).
  HWND focus = GetFocus();
  // Focus moves to the parent, which is null for a top-level window.
  if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocusInternal(w->parent);
  // Capture is released when held by the window or by any of its descendants.
  if (GetCapture() == hwnd || (GetCapture() && IsChild(hwnd, GetCapture()))) ReleaseCapture();
  if (!w->parent) {
    auto q = CurrentQueue();
    bool wasActive;
    {
      std::lock_guard lock(UserLock());
      wasActive = q->active == hwnd;
    }
    // Deactivation messages go only to the window that was active in this thread's queue; UserLock
    // is not held while they are sent.
    if (wasActive) {
      Send(hwnd, WM_NCACTIVATE, FALSE, 0);
      Send(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
      std::lock_guard lock(UserLock());
      q->active = nullptr;
    }
  }
  std::vector<std::shared_ptr<Window>> order;
  DestroyRecursive(hwnd, order);
  // Walking backwards sends WM_NCDESTROY to children before parents. The handle is removed last,
  // so the procedure still finds its window during WM_NCDESTROY. The object itself lives on in w,
  // which keeps parent and owner readable below.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Window& d = **it;
    Send(d.hwnd, WM_NCDESTROY);
    PurgeWindowMessages(d.hwnd, d.tid);
    ForgetWindowState(d.hwnd);
    Unlink(d);
    if (!d.parent) UnregisterTopLevel(d);
    if (d.surface) {
      DeleteObject(d.surface);
      d.surface = nullptr;
    }
    d.control.reset();
    HandleTable::Instance().RemoveAny(HandleId(d.hwnd));
  }
  // Activation passes to the owner or the next top-level window of the thread.
  if (!w->parent) {
    // The owner takes activation when visible; otherwise the first visible, enabled top-level
    // window of this thread in z-order does.
    HWND next = w->owner && IsWindowVisible(w->owner) ? w->owner : nullptr;
    if (!next)
      for (HWND t : TopLevelWindows())
        if (IsWindowVisible(t) && IsWindowEnabled(t) && GetWindowThreadProcessId(t, nullptr) == CurrentTid()) {
          next = t;
          break;
        }
    // Activation is set only if nothing else became active in the meantime.
    if (next && !GetActiveWindow()) SetActiveWindow(next);
  }
  return TRUE;
}

// ---- Queries -----------------------------------------------------------------------------------

BOOL WINAPI IsWindow(HWND hwnd) {
  // A remote handle counts as a window only while its process lives and its entry exists; a
  // destroyed local window is gone from the table.
  if (!hwnd) return FALSE;
  auto o = HandleTable::Instance().FindAny(HandleId(hwnd));
  if (auto r = std::dynamic_pointer_cast<RemoteWindow>(o)) return RemoteAlive(*r);
  return std::dynamic_pointer_cast<Window>(o) != nullptr;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
  if (auto r = FindRemoteWindow(hwnd)) {
    RemoteInfo info;
    // Only the remote window's own WS_VISIBLE bit is checked, as its entry holds no ancestors.
    return ReadRemote(*r, &info) && (info.style & WS_VISIBLE) ? TRUE : FALSE;
  }
  return FindWindowObject(hwnd) && IsVisibleChain(hwnd);
}

BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  // Only the parent chain is followed, never owners; a window is not its own child.
  for (HWND p = ParentOf(hwnd); p; p = ParentOf(p))
    if (p == parent) return TRUE;
  return FALSE;
}

HWND WINAPI GetParent(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w) return nullptr;
  if (w->parent) return w->parent;
  // Only popups report their owner; other top-level windows return null.
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

// The window goes to the top of its new sibling list. Its style and position are left unchanged,
// and no message is sent. The desktop is returned when it was top-level before.
HWND WINAPI SetParent(HWND child, HWND newParent) {
  auto w = FindWindowObject(child);
  if (!w) return nullptr;
  if (newParent && !FindWindowObject(newParent)) return nullptr;
  HWND old = w->parent;
  Unlink(*w);
  {
    std::lock_guard lock(UserLock());
    w->parent = newParent;
    if (newParent) {
      auto p = std::dynamic_pointer_cast<Window>(HandleTable::Instance().FindAny(HandleId(newParent)));
      p->children.insert(p->children.begin(), child);
    } else {
      TopList().insert(TopList().begin(), child);
    }
  }
  return old ? old : GetDesktopWindow();
}

HWND WINAPI GetAncestor(HWND hwnd, UINT flags) {
  auto w = FindWindowObject(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      // A top-level window's parent is the desktop.
      return w->parent ? w->parent : GetDesktopWindow();
    case GA_ROOT: {
      HWND h = hwnd;
      while (HWND p = ParentOf(h)) h = p;
      return h;
    }
    case GA_ROOTOWNER: {
      // GA_ROOTOWNER starts from the root and then follows the owner chain until a window has no
      // owner.
      HWND h = GetAncestor(hwnd, GA_ROOT);
      while (auto o = FindWindowObject(h)) {
        if (!o->owner) break;
        h = o->owner;
      }
      return h;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND WINAPI GetWindow(HWND hwnd, UINT cmd) {
  auto w = FindWindowObject(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) {
    auto c = ChildrenOf(hwnd);
    return c.empty() ? nullptr : c.front();
  }
  if (cmd == GW_OWNER) return w->owner;
  // GW_ENABLEDPOPUP always gives null.
  if (cmd == GW_ENABLEDPOPUP) return nullptr;
  // Siblings come from the parent's child list, or from the top-level list with the first entry on
  // top.
  auto siblings = ChildrenOf(w->parent);
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  if (it == siblings.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND WINAPI GetTopWindow(HWND hwnd) {
  auto c = ChildrenOf(hwnd);
  return c.empty() ? nullptr : c.front();
}

HWND WINAPI GetDesktopWindow(void) {
  // The desktop is no window of ours: a fixed value that no handle id can take.
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));
}

DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  if (auto r = FindRemoteWindow(hwnd)) {
    RemoteInfo info;
    if (!ReadRemote(*r, &info)) return 0;
    if (processId) *processId = info.pid;
    return info.tid;
  }
  auto w = FindWindowObject(hwnd);
  if (!w) return 0;
  // A local window always belongs to this process.
  if (processId) *processId = GetCurrentProcessId();
  return w->tid;
}

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  // Depth first, each window before its own children; a false from proc stops the whole walk, yet
  // TRUE is still returned. A null parent walks every top-level window and its descendants.
  std::function<bool(HWND)> walk = [&](HWND p) {
    for (HWND c : ChildrenOf(p)) {
      if (!IsWindow(c)) continue;
      if (!proc(c, lParam)) return false;
      if (!walk(c)) return false;
    }
    return true;
  };
  walk(parent);
  return TRUE;
}

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  // Only this process's windows are listed; windows of other processes are reached only through
  // FindWindow.
  for (HWND t : TopLevelWindows())
    if (IsWindow(t) && !proc(t, lParam)) break;
  return TRUE;
}

// This process's windows are searched first in z-order, skipping those being destroyed, and only
// then other processes' windows. An atom is turned into its class name so the remote match can
// compare names. With both arguments null, the first top-level window is returned.
HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  std::optional<std::u16string> cls, title;
  if (className) {
    if (IS_INTRESOURCE(className)) {
      auto c = FindClassAtom(static_cast<ATOM>(reinterpret_cast<uintptr_t>(className)));
      if (!c) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
      }
      cls = c->name;
    } else {
      cls = std::u16string(WideView(className));
    }
  }
  if (windowName) title = std::u16string(WideView(windowName));
  for (HWND t : TopLevelWindows()) {
    auto w = FindWindowObject(t);
    if (!w || w->destroying) continue;
    if (cls && !EqualsNoCase(w->cls->name, *cls)) continue;
    if (title && !EqualsNoCase(w->text, *title)) continue;
    return t;
  }
  HWND remote = FindRemoteTopLevel(cls ? &*cls : nullptr, title ? &*title : nullptr);
  if (!remote) SetLastError(ERROR_FILE_NOT_FOUND);
  return remote;
}

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
  std::u16string c = className && !IS_INTRESOURCE(className) ? AnsiToWide(className) : std::u16string();
  std::u16string n = windowName ? AnsiToWide(windowName) : std::u16string();
  // A null class stays null and an atom passes through; only a string name uses the converted wide
  // copy.
  LPCWSTR ca = !className ? nullptr : IS_INTRESOURCE(className) ? reinterpret_cast<LPCWSTR>(className) : c.c_str();
  return FindWindowW(ca, windowName ? n.c_str() : nullptr);
}

// ---- Text --------------------------------------------------------------------------------------

namespace {
// Another process's title, as its entry has it (Windows reads it without a message too).
std::optional<std::u16string> RemoteTitle(HWND hwnd) {
  auto r = FindRemoteWindow(hwnd);
  RemoteInfo info;
  if (!r || !ReadRemote(*r, &info)) return std::nullopt;
  return info.title;
}
}  // namespace

int WINAPI GetWindowTextW(HWND hwnd, LPWSTR text, int count) {
  // Another process's title is read from its entry; no message crosses the process boundary.
  if (auto title = RemoteTitle(hwnd)) {
    if (!text || count <= 0) return 0;
    int copied = 0;
    CopyOut(*title, text, count, &copied);
    return copied;
  }
  if (!FindWindowObject(hwnd)) return 0;
  if (!text || count <= 0) return 0;
  // The buffer is emptied first so that a procedure that copies nothing still leaves a valid empty
  // string.
  text[0] = 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(text)));
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int count) {
  if (auto title = RemoteTitle(hwnd)) {
    if (!text || count <= 0) return 0;
    std::string a = WideToAnsi(*title);
    // The ANSI form is cut to count - 1 bytes and terminated. For example, a 10-byte title with
    // count 4 gives 3 bytes.
    size_t n = std::min(a.size(), static_cast<size_t>(count - 1));
    std::memcpy(text, a.data(), n);
    text[n] = 0;
    return static_cast<int>(n);
  }
  if (!FindWindowObject(hwnd)) return 0;
  if (!text || count <= 0) return 0;
  text[0] = 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(text)));
}

int WINAPI GetWindowTextLengthW(HWND hwnd) {
  if (auto title = RemoteTitle(hwnd)) return static_cast<int>(title->size());
  if (!FindWindowObject(hwnd)) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

int WINAPI GetWindowTextLengthA(HWND hwnd) {
  // The ANSI length is counted in bytes of the converted title.
  if (auto title = RemoteTitle(hwnd)) return static_cast<int>(WideToAnsi(*title).size());
  if (!FindWindowObject(hwnd)) return 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!FindWindowObject(hwnd)) return FALSE;
  // The result is whatever WM_SETTEXT returns; remote handles fail at FindWindowObject.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!FindWindowObject(hwnd)) return FALSE;
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

namespace winplat::user {

std::u16string TextOf(HWND hwnd) {
  int n = static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH));
  if (n <= 0) return {};
  // One extra slot holds the terminator. For example, a length of 5 gives a 6-element buffer, and
  // the result is clamped back to at most 5.
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  int got = static_cast<int>(Send(hwnd, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data())));
  s.resize(static_cast<size_t>(std::clamp(got, 0, n)));
  return s;
}

void CopyOut(std::u16string_view text, LPWSTR buffer, int count, int* copied) {
  *copied = 0;
  if (!buffer || count <= 0) return;
  // At most count - 1 characters fit before the terminator. For example, "Hello" with count 3
  // gives "He" and *copied = 2.
  size_t n = std::min(text.size(), static_cast<size_t>(count - 1));
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  *copied = static_cast<int>(n);
}

LRESULT CopyTextResult(std::u16string_view text, WPARAM count, LPARAM buffer) {
  int copied = 0;
  // The count is clamped before it narrows to int, so a huge WPARAM cannot turn into a negative
  // count.
  if (count > 0x7FFFFFFF) count = 0x7FFFFFFF;
  CopyOut(text, reinterpret_cast<LPWSTR>(buffer), static_cast<int>(count), &copied);
  return copied;
}

}  // namespace winplat::user

// ---- Window data -------------------------------------------------------------------------------

namespace {

bool ExtraIndex(const Window& w, int index, size_t size) {
  // The whole value must fit in the extra bytes. For example, with 8 extra bytes, an 8-byte value
  // at index 4 fails while a 4-byte one passes.
  return index >= 0 && static_cast<size_t>(index) + size <= w.extra.size();
}

LONG_PTR GetLongCore(HWND hwnd, int index, bool unicode, size_t size) {
  auto w = FindWindowObject(hwnd);
  if (!w) return 0;
  if (index >= 0) {
    if (!ExtraIndex(*w, index, size)) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG_PTR v = 0;
    // A 4-byte read is sign-extended into LONG_PTR.
    if (size == sizeof(LONG)) {
      LONG l;
      std::memcpy(&l, w->extra.data() + index, sizeof l);
      v = l;
    } else {
      std::memcpy(&v, w->extra.data() + index, sizeof v);
    }
    return v;
  }
  switch (index) {
    // The stored procedure is returned whichever character set the caller used.
    case GWLP_WNDPROC: (void)unicode; return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWL_STYLE: return static_cast<LONG>(w->style);
    // Topmost is kept apart from exStyle and merged back in on every read.
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle | (w->topmost ? WS_EX_TOPMOST : 0));
    case GWLP_USERDATA: return w->userData;
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

LONG_PTR SetLongCore(HWND hwnd, int index, LONG_PTR value, bool unicode, size_t size) {
  auto w = FindWindowObject(hwnd);
  if (!w) return 0;
  // The last error is cleared first so a caller can tell a stored zero from a failure.
  SetLastError(ERROR_SUCCESS);
  if (index >= 0) {
    if (!ExtraIndex(*w, index, size)) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    // The old value is read before the overwrite so it can be returned.
    LONG_PTR old = GetLongCore(hwnd, index, unicode, size);
    if (size == sizeof(LONG)) {
      LONG l = static_cast<LONG>(value);
      std::memcpy(w->extra.data() + index, &l, sizeof l);
    } else {
      std::memcpy(w->extra.data() + index, &value, sizeof value);
    }
    return old;
  }
  LONG_PTR old = GetLongCore(hwnd, index, unicode, size);
  switch (index) {
    case GWLP_WNDPROC: {
      // Only the owning thread may replace the procedure.
      if (w->tid != CurrentTid()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
      }
      auto proc = reinterpret_cast<WNDPROC>(value);
      // The character set the procedure was set through is recorded before the window's unicode
      // flag is taken from ProcIsUnicode.
      NoteProcCharset(proc, unicode);
      w->proc = proc;
      w->unicode = ProcIsUnicode(proc);
      return old;
    }
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWLP_HWNDPARENT:
      // Changes the owner of a top-level window (the parent of a child stays).
      if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      {
        DWORD nv = static_cast<DWORD>(value);
        // The style is stored as given; no message or repaint follows.
        if (index == GWL_STYLE) w->style = nv;
        else {
          // The WS_EX_TOPMOST bit is dropped from exStyle and the topmost flag is left as it was,
          // so this call cannot change topmost.
          w->exStyle = nv & ~static_cast<DWORD>(WS_EX_TOPMOST);
        }
      }
      return old;
    }
    case GWLP_USERDATA: w->userData = value; return old;
    case GWLP_ID:
      w->id = static_cast<UINT_PTR>(value);
      return old;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

}  // namespace

// The LONG variants read and write 4 bytes of extra data; the LONG_PTR variants use pointer size.
LONG WINAPI GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetLongCore(hwnd, index, true, sizeof(LONG))); }
LONG WINAPI GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetLongCore(hwnd, index, false, sizeof(LONG))); }
LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetLongCore(hwnd, index, value, true, sizeof(LONG)));
}
LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetLongCore(hwnd, index, value, false, sizeof(LONG)));
}
LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) { return GetLongCore(hwnd, index, true, sizeof(LONG_PTR)); }
LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) { return GetLongCore(hwnd, index, false, sizeof(LONG_PTR)); }
LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  return SetLongCore(hwnd, index, value, true, sizeof(LONG_PTR));
}
LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  return SetLongCore(hwnd, index, value, false, sizeof(LONG_PTR));
}

namespace {

// A property's name as the window keeps it: an atom as "#N", any other name upcased.
std::u16string PropKey(LPCWSTR name) {
  // String names compare without regard to case. For example, atom 42 becomes "#42".
  if (!IS_INTRESOURCE(name)) return Upcase(std::u16string(WideView(name)));
  std::u16string key = u"#";
  key += FromUtf8(std::to_string(reinterpret_cast<uintptr_t>(name)));
  return key;
}

}  // namespace

BOOL WINAPI SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  auto w = FindWindowObject(hwnd);
  if (!w || !name) return FALSE;
  // Setting an existing name replaces its value.
  w->props[PropKey(name)] = data;
  return TRUE;
}

HANDLE WINAPI GetPropW(HWND hwnd, LPCWSTR name) {
  auto w = FindWindowObject(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(PropKey(name));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE WINAPI RemovePropW(HWND hwnd, LPCWSTR name) {
  auto w = FindWindowObject(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(PropKey(name));
  if (it == w->props.end()) return nullptr;
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w) return 0;
  // Top-level windows report 0 even though their id field may have been set.
  return w->parent ? static_cast<int>(w->id) : 0;
}
