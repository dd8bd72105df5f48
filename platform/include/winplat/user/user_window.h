// The window layer's own records: classes, windows, per-thread queues and the helpers every
// source of platform/user shares. One mutex (UserLock) guards queues and the window tree;
// it is never held while a window procedure runs.
#pragma once

#include <win/gdi.h>
#include <win/user.h>
#include <winplat/machine/handles.h>
#include <winplat/text/text.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#ifndef ERROR_CANNOT_FIND_WND_CLASS
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#endif
#ifndef ERROR_WINDOW_OF_OTHER_THREAD
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#endif
#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif
#ifndef ERROR_INVALID_THREAD_ID
#define ERROR_INVALID_THREAD_ID 1444L
#endif
#ifndef ERROR_TLW_WITH_WSCHILD
#define ERROR_TLW_WITH_WSCHILD 1406L
#endif
#ifndef ERROR_INVALID_DWP_HANDLE
#define ERROR_INVALID_DWP_HANDLE 1405L
#endif

namespace winplat::user {

std::mutex& UserLock();

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  bool unicode = true;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool system = false;
};

// A control's private state; each control class derives its own.
struct ControlState {
  virtual ~ControlState() = default;
};

struct ScrollData {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0, trackPos = 0;
  UINT disabledArrows = 0;  // ESB_* flags
};

struct Window : HandleObject {
  HandleKind Kind() const override { return HandleKind::Window; }
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT_PTR id = 0;  // a child's control id
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, top first; a dialog's are in template order
  std::u16string text;
  RECT rect{};  // window rectangle in the parent's client coordinates (screen for top-level)
  WNDPROC proc = nullptr;
  bool unicode = true;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  std::map<std::u16string, HANDLE> props;
  DWORD tid = 0;
  bool destroying = false;
  bool topmost = false;
  bool dialog = false;
  // The part of the client area waiting for WM_PAINT.
  bool invalid = false;
  RECT invalidRect{};
  bool eraseNeeded = false;
  bool frameNeeded = false;  // the non-client area waits to be drawn with the next paint
  ScrollData hscroll, vscroll;
  HFONT font = nullptr;  // WM_SETFONT
  std::unique_ptr<ControlState> control;
  // Top-level windows: the surface they and their children paint into.
  HBITMAP surface = nullptr;
  void* surfaceBits = nullptr;
  SIZE surfaceSize{0, 0};
  std::string registryFile;  // run/ entry that lets other processes find it
};

// A top-level window of another process, as FindWindow hands it out.
struct RemoteWindow : HandleObject {
  HandleKind Kind() const override { return HandleKind::Window; }
  std::string processKey;  // "pid.start"
  DWORD remoteId = 0;
};

// Null with ERROR_INVALID_WINDOW_HANDLE for a bad, stale or foreign handle.
std::shared_ptr<Window> FindWindowObject(HWND hwnd);
std::shared_ptr<RemoteWindow> FindRemoteWindow(HWND hwnd);
inline HWND HwndOf(const Window& w) { return w.hwnd; }

// A control's state, made on first use (and set up from the window by `init`); null for a bad
// handle or a window whose state belongs to another class.
template <class S, class Init>
S* ControlStateOf(HWND hwnd, Init init) {
  auto w = FindWindowObject(hwnd);
  if (!w) return nullptr;
  if (!w->control) {
    auto s = std::make_unique<S>();
    init(*w, *s);
    w->control = std::move(s);
  }
  return dynamic_cast<S*>(w->control.get());
}
template <class S>
S* ControlStateOf(HWND hwnd) {
  return ControlStateOf<S>(hwnd, [](const Window&, S&) {});
}
// The window's style, 0 for a bad handle.
inline DWORD StyleOfWindow(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  return w ? w->style : 0;
}

// Classes.
std::shared_ptr<WindowClass> FindClass(std::u16string_view name, HINSTANCE instance);
std::shared_ptr<WindowClass> FindClassAtom(ATOM atom);
void RegisterSystemClasses();
ATOM RegisterSystemClass(const char16_t* name, WNDPROC proc, int wndExtra, HBRUSH background, UINT style = 0);

// Window procedures and the character set each expects; ours are all Unicode.
void NoteProcCharset(WNDPROC proc, bool unicode);
bool ProcIsUnicode(WNDPROC proc);
// Calls a procedure, converting text-carrying messages between the sender's and the
// procedure's character sets.
LRESULT CallProc(WNDPROC proc, bool procUnicode, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool msgUnicode);
LRESULT SendMessageCore(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode);
inline LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessageCore(hwnd, msg, wParam, lParam, true);
}
// WM_COMMAND to the control's parent with the control's id and the code.
void NotifyParent(HWND control, WORD code);

// Tree helpers (no lock needed by callers; each takes it briefly).
std::vector<HWND> ChildrenOf(HWND parent);
std::vector<HWND> TopLevelWindows();
HWND ParentOf(HWND hwnd);
bool IsChildStyle(DWORD style);
RECT ClientRectInWindow(const Window& w);  // the client area in window coordinates
POINT ClientOriginOnScreen(HWND hwnd);
bool IsVisibleChain(HWND hwnd);
// The dialog-manager's top-level child of `dialog` holding `hwnd` (hwnd itself or an ancestor).
HWND DirectChildOf(HWND dialog, HWND hwnd);

// Per-thread state.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool unicode = true;
  LRESULT result = 0;
  bool done = false;
  // From another process: what to run instead of the window procedure (a command such as
  // ShowWindow), and where the answer goes.
  std::function<LRESULT()> action;
  std::function<void(LRESULT)> reply;
};
struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;
};
struct ThreadQueue {
  DWORD tid = 0;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  int inSend = 0;       // sent messages being handled from another thread
  bool waiting = false;  // blocked in GetMessage/WaitMessage with nothing to do
  DWORD messageTime = 0;
  bool paintHint = false;  // a window of the thread was invalidated
};
// Under UserLock.
ThreadQueue& CurrentQueueLocked();
std::shared_ptr<ThreadQueue> QueueOf(DWORD tid);  // null when the thread has none
std::shared_ptr<ThreadQueue> CurrentQueue();
DWORD CurrentTid();
// Posts under the lock and wakes the owner.
bool PostToThread(DWORD tid, const MSG& msg);
// The caption drag: moves the window by the mouse's way from `start` (screen) through the
// mouse messages waiting, until the button is released or no more mouse input waits.
void MoveWithMouse(HWND hwnd, POINT start);
// Handles sent messages from other threads waiting for this one.
void ProcessIncomingSends();
// Drops a dead window's posted messages and timers.
void PurgeWindowMessages(HWND hwnd, DWORD tid);

// The clipboard's text (empty when there is none) and a new text put on it, as edits
// paste, copy and cut.
std::u16string ClipboardText();
bool SetClipboardText(HWND owner, std::u16string_view text);

// Input state: a keyboard or mouse message the thread takes from its queue updates its key
// state (GetKeyState) and the cursor; the cursor in screen coordinates.
void NoteInputMessage(const MSG& m);
POINT CursorPosition();

// Focus: sends WM_KILLFOCUS/WM_SETFOCUS; the window must belong to the calling thread.
HWND SetFocusInternal(HWND hwnd);
void ForgetWindowState(HWND hwnd);

// Painting.
void InvalidateWindow(HWND hwnd, const RECT* rect, bool erase, bool children);
// A DC on the top-level surface, clipped to the window's client area (or whole window).
HDC WindowDc(HWND hwnd, bool wholeWindow);
HBRUSH SysBrush(int index);
// One window's paint as the message loop delivers it: its frame when due, then WM_PAINT; a
// window whose procedure did not paint is validated.
void DeliverPaint(HWND hwnd);
// The window of `tid` (inside `within` when given) whose paint comes next: parents before
// their children, and of siblings the lowest in the z-order first.
HWND NextPaintPending(DWORD tid, HWND within);
// Delivers every paint pending in the tree of `top`, in the message loop's order, whichever
// thread owns it; with `all` the whole tree is invalidated first.
void PaintTree(HWND top, bool all);

// Text helpers.
std::u16string TextOf(HWND hwnd);  // WM_GETTEXT
void CopyOut(std::u16string_view text, LPWSTR buffer, int count, int* copied);
LRESULT CopyTextResult(std::u16string_view text, WPARAM count, LPARAM buffer);  // WM_GETTEXT semantics

// Drawing helpers for the controls.
HFONT DefaultGuiFont();
// The caption bars' font, from the non-client metrics; made once, never deleted.
HFONT CaptionFont();
// Text in a colour, transparent, with DT_* alignment; unlike DrawText a block of several
// lines is centred with DT_VCENTER too.
void DrawTextIn(HDC hdc, std::u16string_view text, RECT rect, UINT format, COLORREF color);
#define RV_DT_LEFT DT_LEFT
#define RV_DT_CENTER DT_CENTER
#define RV_DT_RIGHT DT_RIGHT
#define RV_DT_VCENTER DT_VCENTER
#define RV_DT_WORDBREAK DT_WORDBREAK
#define RV_DT_SINGLELINE DT_SINGLELINE
#define RV_DT_NOPREFIX DT_NOPREFIX
// "&x" shows as "x", "&&" as "&".
std::u16string StripPrefix(std::u16string_view text);
// The lines text falls into at `width` with DT_SINGLELINE/DT_WORDBREAK: explicit breaks
// always, and with word breaks at spaces and between East Asian characters.
std::vector<std::u16string> BreakLines(HDC hdc, std::u16string_view text, LONG width, UINT format);
void DrawEdge3d(HDC hdc, RECT rect, bool sunken, bool thin = false);
void FillSolid(HDC hdc, const RECT& rect, COLORREF color);
// What a control that draws its whole client area with `paint` does with the messages it
// leaves alone: no background erase, WM_PAINT through `paint`, the rest to DefWindowProcW.
LRESULT ControlDefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void (*paint)(HWND hwnd, HDC hdc));
void FrameSolid(HDC hdc, const RECT& rect, COLORREF color);
// Asks the control's parent for its colours (WM_CTLCOLOR*): the brush to fill with and, in
// *text, the text colour the handler set on the DC; Windows' defaults when nobody answers.
HBRUSH ControlColors(HWND control, UINT msg, HDC hdc, COLORREF* text);

// Control font kept by WM_SETFONT/WM_GETFONT for windows of every class.
HFONT WindowFont(HWND hwnd);
void SetWindowFontValue(HWND hwnd, HFONT font);

// v * num / den rounded half away from zero, as MulDiv rounds.
inline int ScaleUnits(int v, int num, int den) {
  if (den == 0) return -1;
  long long p = static_cast<long long>(v) * num;
  long long h = (p >= 0) == (den > 0) ? den / 2 : -den / 2;
  return static_cast<int>((p + h) / den);
}

// Private messages of our controls. An edit told to keep quiet changes its text without
// notifications (its combo box sets it); list and combo boxes take a selection as the user
// makes it, with the notifications that causes.
#define RV_EM_QUIET (WM_USER + 0x7E)
#define RV_USER_SELECT (WM_USER + 0x7D)
// A scroll bar or up-down control acts as when clicked: wParam is the SB_ code.
#define RV_USER_SCROLL (WM_USER + 0x7C)

// Dialog base units of a font (the average character width and the height).
SIZE BaseUnitsOf(HFONT font);

}  // namespace winplat::user
