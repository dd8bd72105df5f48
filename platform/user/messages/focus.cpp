// Keyboard focus, activation, foreground and mouse capture.
#include <winplat/user/user_remote.h>
#include <winplat/user/user_window.h>

using namespace winplat;
using namespace winplat::user;

namespace {

// Foreground is process-wide, while focus, active and capture live in each thread's queue.
// GetForegroundWindow and SetForegroundWindow access it under UserLock.
HWND g_foreground = nullptr;

// Reads one HWND member of the calling thread's queue, making the queue if needed. The
// pointer-to-member lets one helper serve focus, active and capture.
HWND QueueField(HWND ThreadQueue::*field) {
  std::lock_guard lock(UserLock());
  return CurrentQueueLocked().*field;
}

void SetQueueField(HWND ThreadQueue::*field, HWND value) {
  std::lock_guard lock(UserLock());
  CurrentQueueLocked().*field = value;
}

// Climbs ParentOf to the top-level window; a window with no parent is its own top.
HWND TopOf(HWND hwnd) {
  while (HWND p = ParentOf(hwnd)) hwnd = p;
  return hwnd;
}

}  // namespace

namespace winplat::user {

// Moves focus only within this thread's queue and sends no activation. Returns the previous focus;
// when old equals new, nothing is sent.
HWND SetFocusInternal(HWND hwnd) {
  HWND old = QueueField(&ThreadQueue::focus);
  if (old == hwnd) return old;
  if (old && IsWindow(old)) {
    Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The window that lost focus may have moved it elsewhere; that choice stands.
    if (QueueField(&ThreadQueue::focus) != old) return old;
  }
  // A target destroyed during WM_KILLFOCUS leaves focus empty instead of naming a dead window.
  if (hwnd && !IsWindow(hwnd)) hwnd = nullptr;
  SetQueueField(&ThreadQueue::focus, hwnd);
  // The queue is updated before WM_SETFOCUS is sent, so GetFocus inside the handler already
  // returns hwnd.
  if (hwnd) Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

// Clears every reference to hwnd in the calling thread's queue and in the foreground. Queues of
// other threads are not touched.
void ForgetWindowState(HWND hwnd) {
  std::lock_guard lock(UserLock());
  auto& q = CurrentQueueLocked();
  if (q.focus == hwnd) q.focus = nullptr;
  if (q.active == hwnd) q.active = nullptr;
  if (q.capture == hwnd) q.capture = nullptr;
  if (g_foreground == hwnd) g_foreground = nullptr;
}

}  // namespace winplat::user

// Null clears focus without the checks below.
HWND WINAPI SetFocus(HWND hwnd) {
  if (!hwnd) return SetFocusInternal(nullptr);
  auto w = FindWindowObject(hwnd);
  if (!w) return nullptr;
  // Focus is kept per thread, so a window of another thread is refused.
  if (w->tid != CurrentTid()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Focus never goes to a disabled window or into a disabled or hidden chain.
  for (HWND h = hwnd; h; h = ParentOf(h)) {
    auto a = FindWindowObject(h);
    // A window missing from the table anywhere in the chain also fails.
    if (!a || (a->style & WS_DISABLED)) return nullptr;
  }
  HWND top = TopOf(hwnd);
  HWND old = QueueField(&ThreadQueue::focus);
  // Focus inside another top-level window activates that window first. Activation handlers may
  // destroy hwnd, and then the old focus is returned without a further change.
  if (QueueField(&ThreadQueue::active) != top) {
    SetActiveWindow(top);
    if (!IsWindow(hwnd)) return old;
  }
  SetFocusInternal(hwnd);
  return old;
}

HWND WINAPI GetFocus(void) { return QueueField(&ThreadQueue::focus); }

HWND WINAPI GetActiveWindow(void) { return QueueField(&ThreadQueue::active); }

// A window given here is replaced by its top-level window. Activation is kept per thread, but it
// also sets the process-wide foreground.
HWND WINAPI SetActiveWindow(HWND hwnd) {
  if (hwnd) {
    auto w = FindWindowObject(hwnd);
    if (!w) return nullptr;
    hwnd = TopOf(hwnd);
  }
  HWND old = QueueField(&ThreadQueue::active);
  if (old == hwnd) return old;
  if (old && IsWindow(old)) {
    // The losing window hears deactivation, with the new window in lParam, before the queue
    // changes.
    Send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(hwnd));
    Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  }
  SetQueueField(&ThreadQueue::active, hwnd);
  if (!hwnd) {
    SetFocusInternal(nullptr);
    return old;
  }
  g_foreground = hwnd;
  HWND focus = GetFocus();
  // Focus outside the newly active window is dropped, while focus on it or inside it is kept.
  if (focus && focus != hwnd && !IsChild(hwnd, focus)) SetFocusInternal(nullptr);
  Send(hwnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
  Send(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  return old;
}

HWND WINAPI GetForegroundWindow(void) {
  std::lock_guard lock(UserLock());
  return g_foreground;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  if (auto r = FindRemoteWindow(hwnd)) {
    // The other process brings its window forward on its own thread.
    LRESULT done = 0;
    // TRUE needs both that the command went through and that the other side reported done.
    return CommandRemote(*r, RemoteCommand::SetForeground, 0, kRemoteCommandTimeoutMs, &done) && done ? TRUE : FALSE;
  }
  auto w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  // Only the owner thread activates the window; for a window of another thread, only the
  // foreground changes.
  if (w->tid == CurrentTid()) SetActiveWindow(hwnd);
  std::lock_guard lock(UserLock());
  g_foreground = TopOf(hwnd);
  return TRUE;
}

HWND WINAPI SetCapture(HWND hwnd) {
  if (hwnd && !FindWindowObject(hwnd)) return nullptr;
  HWND old = QueueField(&ThreadQueue::capture);
  if (old == hwnd) return old;
  // Capture is stored before WM_CAPTURECHANGED, so the losing window already sees the new holder
  // in place.
  SetQueueField(&ThreadQueue::capture, hwnd);
  if (old && IsWindow(old)) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

HWND WINAPI GetCapture(void) { return QueueField(&ThreadQueue::capture); }

// Returns TRUE even when no capture is held. The old holder hears WM_CAPTURECHANGED with a null
// lParam.
BOOL WINAPI ReleaseCapture(void) {
  HWND old = QueueField(&ThreadQueue::capture);
  SetQueueField(&ThreadQueue::capture, nullptr);
  if (old && IsWindow(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}
