// The test robot.
#include <win/test_robot.h>
#include <winplat/machine/clock.h>
#include <winplat/user/user_window.h>

#include <algorithm>

using namespace winplat;
using namespace winplat::user;

namespace win::test {

HWND Robot::Item(int id) const {
  // Controls are looked up by dialog id under the robot's window.
  HWND h = GetDlgItem(window_, id);
  return h;
}

HWND Robot::Focus() const {
  auto w = FindWindowObject(window_);
  if (!w) return nullptr;
  auto q = QueueOf(w->tid);
  if (!q) return nullptr;
  // Focus is read under the user lock from the queue of the thread that owns the window; a missing
  // window or queue gives null.
  std::lock_guard lock(UserLock());
  return q->focus;
}

bool Robot::Post(HWND target, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto w = FindWindowObject(target);
  if (!w) return false;
  // The message is stamped with the current clock time, and its point is left zeroed.
  return PostToThread(w->tid, MSG{target, msg, wParam, lParam, static_cast<DWORD>(ClockNowMs()), {}});
}

void Robot::Pump() {
  auto w = FindWindowObject(window_);
  // If the window no longer exists, the calling thread is treated as the owner.
  DWORD tid = w ? w->tid : CurrentTid();
  if (tid == CurrentTid()) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // Posting the quit again lets an outer message loop still see it after this pump stops.
        PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
      HWND top = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
      auto tw = top ? FindWindowObject(top) : nullptr;
      // Messages under a dialog go through dialog navigation first, and those it handles are
      // neither translated nor dispatched.
      if (tw && tw->dialog && IsDialogMessageW(top, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    return;
  }
  auto q = QueueOf(tid);
  if (!q) return;
  std::unique_lock lock(UserLock());
  // For a window on another thread, this waits with no deadline, checking every 5 ms. It stops
  // once that thread's queue has nothing posted or sent and the thread is waiting.
  ClockWait(lock, kNoDeadline, [&] { return q->posted.empty() && q->sent.empty() && q->waiting; },
            std::chrono::milliseconds(5));
}

bool Robot::Click(int id) {
  HWND c = Item(id);
  if (!c || !IsWindowVisible(c) || !IsWindowEnabled(c)) return false;
  RECT rc;
  GetClientRect(c, &rc);
  // Targets the middle of the client area: a 100 by 40 control gets (50, 20).
  LPARAM at = MAKELPARAM(rc.right / 2, rc.bottom / 2);
  // Posted straight to the control in client coordinates, without the capture redirect that
  // PostMouse applies.
  Post(c, WM_LBUTTONDOWN, MK_LBUTTON, at);
  Post(c, WM_LBUTTONUP, 0, at);
  Pump();
  return true;
}

bool Robot::ClickAt(int id, POINT at) {
  HWND c = Item(id);
  if (!c || !IsWindowVisible(c) || !IsWindowEnabled(c)) return false;
  LPARAM where = MAKELPARAM(at.x, at.y);
  Post(c, WM_LBUTTONDOWN, MK_LBUTTON, where);
  Post(c, WM_LBUTTONUP, 0, where);
  Pump();
  return true;
}

bool Robot::PressChord(UINT modifier, UINT vk) {
  HWND f = Focus();
  if (!f) f = window_;
  if (!IsWindow(f)) return false;
  Post(f, WM_KEYDOWN, modifier, 1);
  Post(f, WM_KEYDOWN, vk, 1);
  Post(f, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001));
  Post(f, WM_KEYUP, modifier, static_cast<LPARAM>(0xC0000001));
  Pump();
  return true;
}

bool Robot::PostMouse(HWND under, UINT msg, WPARAM keys, POINT screen) {
  auto w = FindWindowObject(under);
  if (!w) return false;
  HWND target = under;
  if (auto q = QueueOf(w->tid)) {
    std::lock_guard lock(UserLock());
    // While the owning thread holds a capture, the message goes to the capture window instead.
    if (q->capture) target = q->capture;
  }
  POINT client = screen;
  // The point is made relative to whichever window finally receives the message; the screen point
  // also travels in the message.
  ScreenToClient(target, &client);
  auto tw = FindWindowObject(target);
  if (!tw) return false;
  return PostToThread(tw->tid, MSG{target, msg, keys, MAKELPARAM(client.x, client.y), static_cast<DWORD>(ClockNowMs()), screen});
}

bool Robot::MoveMouse(int id, int x, int y) {
  // An id of 0 targets the robot's own window.
  HWND c = id ? Item(id) : window_;
  if (!c || !IsWindowVisible(c)) return false;
  POINT at = {x, y};
  ClientToScreen(c, &at);
  bool ok = PostMouse(c, WM_MOUSEMOVE, 0, at);
  Pump();
  return ok;
}

bool Robot::PressMouse(int id) {
  HWND c = id ? Item(id) : window_;
  if (!c || !IsWindowVisible(c) || !IsWindowEnabled(c)) return false;
  RECT rc;
  GetClientRect(c, &rc);
  POINT at = {rc.right / 2, rc.bottom / 2};
  ClientToScreen(c, &at);
  bool ok = PostMouse(c, WM_LBUTTONDOWN, MK_LBUTTON, at);
  Pump();
  return ok;
}

bool Robot::ReleaseMouse(int id) {
  HWND c = id ? Item(id) : window_;
  // Unlike the press, release does not require the control to be visible or enabled.
  if (!c) return false;
  RECT rc;
  GetClientRect(c, &rc);
  POINT at = {rc.right / 2, rc.bottom / 2};
  ClientToScreen(c, &at);
  bool ok = PostMouse(c, WM_LBUTTONUP, 0, at);
  Pump();
  return ok;
}

bool Robot::Drag(int x, int y, int dx, int dy) {
  if (!IsWindowVisible(window_)) return false;
  POINT from = {x, y};
  ClientToScreen(window_, &from);
  // The offsets are applied in screen coordinates.
  POINT to = {from.x + dx, from.y + dy};
  // All of it waits before anything is handled, as a quick drag arrives.
  bool ok = PostMouse(window_, WM_LBUTTONDOWN, MK_LBUTTON, from) && PostMouse(window_, WM_MOUSEMOVE, MK_LBUTTON, to) &&
            PostMouse(window_, WM_LBUTTONUP, 0, to);
  Pump();
  return ok;
}

bool Robot::Type(std::u16string_view text) {
  HWND f = Focus();
  if (!f) return false;
  // Each UTF-16 unit is posted as its own WM_CHAR, so a surrogate pair arrives as two messages.
  for (char16_t ch : text) Post(f, WM_CHAR, ch, 1);
  Pump();
  return true;
}

bool Robot::PressKey(UINT vk) {
  HWND f = Focus();
  if (!f) f = window_;
  if (!IsWindow(f)) return false;
  Post(f, WM_KEYDOWN, vk, 1);
  Post(f, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001));
  Pump();
  return true;
}

bool Robot::PressTab(bool shift) {
  HWND f = Focus();
  if (!f) f = window_;
  if (!IsWindow(f)) return false;
  if (shift) Post(f, WM_KEYDOWN, VK_SHIFT, 1);
  Post(f, WM_KEYDOWN, VK_TAB, 1);
  Post(f, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC0000001));
  if (shift) Post(f, WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC0000001));
  Pump();
  return true;
}

bool Robot::Select(int id, std::u16string_view text) {
  HWND c = Item(id);
  if (!c || !IsWindowEnabled(c)) return false;
  auto w = FindWindowObject(c);
  // The class name is compared without case; any other class is handled as a list box.
  bool combo = EqualsNoCase(w->cls->name, u"ComboBox");
  std::u16string t(text);
  // A start index of -1 searches the whole list from the beginning.
  LRESULT i = Send(c, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(t.c_str()));
  // Without an exact match nothing is selected and false is returned.
  if (i < 0) return false;
  Send(c, RV_USER_SELECT, static_cast<WPARAM>(i));
  Pump();
  return true;
}

bool Robot::Scroll(int id, UINT code, int pos) {
  HWND c = Item(id);
  if (!c) return false;
  // Success is a nonzero answer from the control.
  bool ok = Send(c, RV_USER_SCROLL, code, pos) != 0;
  Pump();
  return ok;
}

bool Robot::Spin(int id, bool up) {
  HWND c = Item(id);
  if (!c) return false;
  bool ok = Send(c, RV_USER_SCROLL, up ? SB_LINEUP : SB_LINEDOWN, 0) != 0;
  Pump();
  return ok;
}

void Robot::OnNextDialog(std::function<void(Robot&)> script) {
  // The script runs for the next modal dialog, with a robot bound to that dialog whose queue has
  // been pumped once.
  testing::QueueModalScript([script = std::move(script)](HWND dialog) {
    Robot r(dialog);
    r.Pump();
    script(r);
  });
}

namespace {
// The calling thread's own next timer: the clock knows only the deadlines of threads that
// wait, and this one is busy advancing.
uint64_t OwnNextTimer() {
  std::lock_guard lock(UserLock());
  uint64_t due = kNoDeadline;
  // Takes the earliest due time among the thread's timers; with none it stays kNoDeadline.
  for (const auto& t : CurrentQueueLocked().timers) due = std::min(due, t.due);
  return due;
}
}  // namespace

void Robot::Advance(DWORD ms) {
  // Without a driven clock, time cannot be moved, so Advance only pumps.
  if (!clock_testing::IsDriven()) {
    Pump();
    return;
  }
  auto w = FindWindowObject(window_);
  // The window belongs to the calling thread, or no longer exists.
  bool own = !w || w->tid == CurrentTid();
  const uint64_t target = ClockNowMs() + ms;
  // Stops at each of this thread's timers and each other thread's deadline on the way, so
  // that this thread takes what falls due at the moment it falls due.
  uint64_t lastStop = kNoDeadline;
  for (;;) {
    uint64_t now = ClockNowMs();
    uint64_t stop = target;
    // The next stop is the earliest of target, own timer and other deadlines, never before now.
    // For example, now 100, target 200 and a timer due at 130 advance 30, pump, and loop.
    if (own) stop = std::max(now, std::min({target, OwnNextTimer(), clock_testing::NextDeadline()}));
    // A repeated stop at the current time means something stays due without being taken, so the
    // loop jumps to target instead of spinning.
    if (stop == lastStop && stop == now) stop = target;  // a timer nothing takes: go on
    lastStop = stop;
    // For a window on another thread, stop equals target, so time moves in a single step.
    clock_testing::Advance(stop - now);
    Pump();
    if (ClockNowMs() >= target) break;
  }
}

// Renders the top-level window that contains the robot's window.
bool Robot::Render(testing::Image* out) const { return testing::RenderWindow(GetAncestor(window_, GA_ROOT), out); }

}  // namespace win::test
