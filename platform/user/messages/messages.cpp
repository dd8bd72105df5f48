// Message queues: one per thread. Sent messages run at once on the owner thread (another
// thread's send waits until the owner takes it), posted messages and timers are fetched by
// GetMessage/PeekMessage, and every wait goes through the platform clock so driven time
// moves timers.
#include <winplat/machine/clock.h>
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>
#include <winplat/user/user_remote.h>
#include <winplat/user/user_window.h>

#include <win/sync.h>

#include <algorithm>
#include <map>

using namespace winplat;
using namespace winplat::user;

namespace {

// Every thread's queue, keyed by thread id and made lazily; the map is accessed under UserLock.
std::map<DWORD, std::shared_ptr<ThreadQueue>>& Queues() {
  static std::map<DWORD, std::shared_ptr<ThreadQueue>> m;
  return m;
}

// Caches this thread's queue, so later calls skip the map lookup.
thread_local std::shared_ptr<ThreadQueue> t_queue;
// Depth of sent messages this thread is running, read by InSendMessage.
thread_local int t_inSendDepth = 0;

// Filter -1 takes only thread messages, which have no window. A window filter also takes its
// children's messages, and a 0,0 range takes every message number.
bool Matches(const MSG& m, HWND filter, UINT min, UINT max) {
  if (filter == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd) return false;
  } else if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) {
    return false;
  }
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

// A window of this thread waiting for WM_PAINT.
HWND PaintPending(DWORD tid, HWND filter) {
  // A window filter asks NextPaintPending about that window only. Otherwise the thread's own
  // windows are asked first, and then the whole window table is walked.
  if (filter && filter != reinterpret_cast<HWND>(-1)) return NextPaintPending(tid, filter);
  if (HWND h = NextPaintPending(tid, nullptr)) return h;
  // A child of this thread under another thread's window.
  for (uint32_t id : HandleTable::Instance().Ids(HandleKind::Window)) {
    auto w = std::dynamic_pointer_cast<Window>(HandleTable::Instance().Find(id, HandleKind::Window));
    // Skips windows of other threads, windows with nothing invalid, and windows being destroyed.
    if (!w || w->tid != tid || !w->invalid || w->destroying) continue;
    if (!IsVisibleChain(w->hwnd)) continue;
    return w->hwnd;
  }
  return nullptr;
}

uint64_t NextTimerDue(const ThreadQueue& q) {
  // With no timers the result is kNoDeadline, so the wait has no timer limit.
  uint64_t due = kNoDeadline;
  for (const auto& t : q.timers) due = std::min(due, t.due);
  return due;
}

// As in Matches, a 0,0 range lets every message number through.
bool PaintFilterOk(UINT min, UINT max) { return (min == 0 && max == 0) || (WM_PAINT >= min && WM_PAINT <= max); }
bool TimerFilterOk(UINT min, UINT max) { return (min == 0 && max == 0) || (WM_TIMER >= min && WM_TIMER <= max); }


// One pass over the queue; true with *msg filled when something was found.
bool FetchOnce(ThreadQueue& q, MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  // Posted messages come first, in queue order. WM_QUIT is returned only when no posted message
  // matches, and it ignores the filter.
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!Matches(*it, filter, min, max)) continue;
    *msg = *it;
    // The return right after erase keeps the invalidated iterator from being advanced.
    if (remove) q.posted.erase(it);
    return true;
  }
  if (q.quit) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, static_cast<DWORD>(ClockNowMs()), CursorPosition()};
    // A peek without removal leaves quit set, so the next GetMessage still returns WM_QUIT.
    if (remove) q.quit = false;
    return true;
  }
  return false;
}

// The thread's queue, made on first use; under UserLock.
std::shared_ptr<ThreadQueue>& QueueSlotLocked(DWORD tid) {
  // operator[] inserts an empty slot for an unknown tid, which is then filled. Nothing here ever
  // removes a queue.
  auto& slot = Queues()[tid];
  if (!slot) {
    slot = std::make_shared<ThreadQueue>();
    slot->tid = tid;
  }
  return slot;
}

// Queues a message sent from this thread on the window's thread and wakes it; the caller
// waits for `done`.
std::shared_ptr<SentMessage> SendToThread(DWORD tid, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // Shared by sender and receiver: the receiver sets result and done under UserLock, and the
  // sender reads them after its wait.
  auto s = std::make_shared<SentMessage>();
  s->hwnd = hwnd;
  s->msg = msg;
  s->wParam = wParam;
  s->lParam = lParam;
  s->unicode = unicode;
  {
    std::lock_guard lock(UserLock());
    QueueSlotLocked(tid)->sent.push_back(s);
  }
  // Wakes waiters on the platform clock, including the target thread blocked in Fetch.
  ClockNotify();
  return s;
}

}  // namespace

namespace winplat::user {

DWORD CurrentTid() { return GetCurrentThreadId(); }

// The caller holds UserLock. The first call on a thread finds or makes its queue and caches it in
// t_queue.
ThreadQueue& CurrentQueueLocked() {
  if (!t_queue) {
    t_queue = QueueSlotLocked(CurrentTid());
  }
  return *t_queue;
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
  std::lock_guard lock(UserLock());
  CurrentQueueLocked();
  return t_queue;
}

std::shared_ptr<ThreadQueue> QueueOf(DWORD tid) {
  std::lock_guard lock(UserLock());
  auto it = Queues().find(tid);
  return it == Queues().end() ? nullptr : it->second;
}

// Always returns true, making the target's queue if it has none, so posts to a thread without a
// queue are kept for it.
bool PostToThread(DWORD tid, const MSG& msg) {
  {
    std::lock_guard lock(UserLock());
    QueueSlotLocked(tid)->posted.push_back(msg);
  }
  ClockNotify();
  return true;
}

// Runs sent messages in arrival order until none remain. The lock is held only to pop and to
// publish the result, never during the window procedure, so handlers may send messages themselves.
void ProcessIncomingSends() {
  for (;;) {
    std::shared_ptr<SentMessage> s;
    {
      std::lock_guard lock(UserLock());
      auto& q = CurrentQueueLocked();
      if (q.sent.empty()) return;
      s = q.sent.front();
      q.sent.pop_front();
      // inSend counts messages taken from the sent list whose result is not yet published.
      ++q.inSend;
    }
    LRESULT r = 0;
    if (auto w = FindWindowObject(s->hwnd)) {
      ++t_inSendDepth;
      // A message with an action runs that action instead of the window procedure. A window that
      // is already gone yields 0.
      r = s->action ? s->action() : CallProc(w->proc, w->unicode, s->hwnd, s->msg, s->wParam, s->lParam, s->unicode);
      --t_inSendDepth;
    }
    // reply runs outside the lock and before done is set.
    if (s->reply) s->reply(r);
    {
      std::lock_guard lock(UserLock());
      s->result = r;
      s->done = true;
      --CurrentQueueLocked().inSend;
    }
    // Wakes the sender blocked in ClockWait.
    ClockNotify();
  }
}

// Clears every thread's posted messages, timers, quit flag and focus state. Pending sent messages
// and the map itself are kept.
void ResetQueues() {
  std::lock_guard lock(UserLock());
  for (auto& [tid, q] : Queues()) {
    q->posted.clear();
    q->timers.clear();
    q->quit = false;
    q->focus = q->active = q->capture = nullptr;
  }
}

// Drops the window's posted messages and timers from its thread's queue; an unknown thread is left
// as it is.
void PurgeWindowMessages(HWND hwnd, DWORD tid) {
  std::lock_guard lock(UserLock());
  auto it = Queues().find(tid);
  if (it == Queues().end()) return;
  auto& q = *it->second;
  q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                 q.posted.end());
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 q.timers.end());
}

// A window on this thread is called directly, and one on another thread is queued there and waited
// for. An unknown handle goes to the other process that owns it, if any; otherwise the result is
// 0.
LRESULT SendMessageCore(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  auto w = FindWindowObject(hwnd);
  if (!w) {
    // Another process's window: the send waits for its answer, or for the process's end.
    LRESULT result = 0;
    if (auto r = FindRemoteWindow(hwnd)) SendRemote(*r, msg, wParam, lParam, INFINITE, &result);
    return result;
  }
  if (w->tid == CurrentTid()) return CallProc(w->proc, w->unicode, hwnd, msg, wParam, lParam, unicode);
  auto s = SendToThread(w->tid, hwnd, msg, wParam, lParam, unicode);
  for (;;) {
    std::unique_lock lock(UserLock());
    auto& me = CurrentQueueLocked();
    // Waits without a deadline but also wakes when a send arrives for this thread.
    ClockWait(lock, kNoDeadline, [&] { return s->done || !me.sent.empty(); });
    if (s->done) return s->result;
    lock.unlock();
    // A send back to this thread while it waits is handled here, so the two never deadlock.
    ProcessIncomingSends();
  }
}

}  // namespace winplat::user

LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendMessageCore(hwnd, msg, wParam, lParam, true);
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendMessageCore(hwnd, msg, wParam, lParam, false);
}

namespace {

// Returns TRUE when the answer arrived and 0 on timeout or for an unknown window; *result is set
// only on success. flags is unused.
LRESULT SendTimeoutCore(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                        PDWORD_PTR result, bool unicode) {
  (void)flags;
  // Broadcast sends to each top-level window not being destroyed. Each window of another thread
  // gets its own full timeout, and the call reports TRUE with result 0.
  if (hwnd == HWND_BROADCAST) {
    for (HWND t : TopLevelWindows()) {
      auto w = FindWindowObject(t);
      if (!w || w->destroying) continue;
      if (w->tid == CurrentTid()) SendMessageCore(t, msg, wParam, lParam, unicode);
      else SendTimeoutCore(t, msg, wParam, lParam, flags, timeoutMs, nullptr, unicode);
    }
    if (result) *result = 0;
    return TRUE;
  }
  auto w = FindWindowObject(hwnd);
  if (!w) {
    if (auto r = FindRemoteWindow(hwnd)) {
      LRESULT answer = 0;
      if (!SendRemote(*r, msg, wParam, lParam, timeoutMs, &answer)) return 0;
      if (result) *result = static_cast<DWORD_PTR>(answer);
      return TRUE;
    }
    return 0;
  }
  if (w->tid == CurrentTid()) {
    LRESULT r = SendMessageCore(hwnd, msg, wParam, lParam, unicode);
    if (result) *result = static_cast<DWORD_PTR>(r);
    return TRUE;
  }
  auto s = SendToThread(w->tid, hwnd, msg, wParam, lParam, unicode);
  // The deadline is computed once, so time spent running sends back to this thread counts against
  // it.
  uint64_t deadline = ClockDeadlineAfter(timeoutMs);
  for (;;) {
    std::unique_lock lock(UserLock());
    auto& me = CurrentQueueLocked();
    ClockWait(lock, deadline, [&] { return s->done || !me.sent.empty(); });
    if (s->done) {
      if (result) *result = static_cast<DWORD_PTR>(s->result);
      return TRUE;
    }
    if (me.sent.empty()) {
      // Timed out: the message stays queued for the owner but nobody waits for it.
      SetLastError(ERROR_TIMEOUT);
      return 0;
    }
    lock.unlock();
    ProcessIncomingSends();
  }
}

// A null window posts to this thread. Broadcast and null-window posts carry time 0, while posts to
// a window carry the clock.
BOOL PostCore(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND t : TopLevelWindows())
      if (auto w = FindWindowObject(t)) PostToThread(w->tid, MSG{t, msg, wParam, lParam, 0, {}});
    return TRUE;
  }
  if (!hwnd) return PostToThread(CurrentTid(), MSG{nullptr, msg, wParam, lParam, 0, {}});
  auto w = FindWindowObject(hwnd);
  if (!w) {
    if (auto r = FindRemoteWindow(hwnd)) return PostRemote(*r, msg, wParam, lParam) ? TRUE : FALSE;
    return FALSE;
  }
  return PostToThread(w->tid, MSG{hwnd, msg, wParam, lParam, static_cast<DWORD>(ClockNowMs()), {}});
}

// The heart of GetMessage and PeekMessage.
bool Fetch(MSG* msg, HWND filter, UINT min, UINT max, bool remove, bool wait) {
  // Each pass runs sent messages, then other processes' mail, then looks at posted messages and
  // WM_QUIT, WM_PAINT and due timers, in that order; only after all of that does a wait begin.
  for (;;) {
    ProcessIncomingSends();
    DrainMailbox();
    std::unique_lock lock(UserLock());
    auto& q = CurrentQueueLocked();
    // A send that arrived after ProcessIncomingSends and before the lock restarts the pass, so it
    // runs before anything is fetched.
    if (!q.sent.empty()) continue;
    if (FetchOnce(q, msg, filter, min, max, remove)) {
      q.messageTime = msg->time;
      if (remove) {
        lock.unlock();
        // Input state is noted only when a message is removed, so peeks change neither key state
        // nor cursor. The mouse point is then rewritten with the cursor just recorded.
        NoteInputMessage(*msg);
        if (msg->message >= WM_MOUSEMOVE && msg->message <= 0x0209) msg->pt = CursorPosition();
      }
      return true;
    }
    // PaintPending walks the window table, so the queue lock is dropped around it.
    lock.unlock();
    HWND paint = PaintFilterOk(min, max) ? PaintPending(q.tid, filter) : nullptr;
    lock.lock();
    if (paint) {
      *msg = MSG{paint, WM_PAINT, 0, 0, static_cast<DWORD>(ClockNowMs()), {}};
      return true;
    }
    uint64_t now = ClockNowMs();
    if (TimerFilterOk(min, max)) {
      // The timer that fell due first goes first.
      Timer* first = nullptr;
      for (auto& t : q.timers) {
        if (t.due > now) continue;
        // The window filter matches timers exactly, so children's timers are skipped, and filter
        // -1 takes every timer.
        if (filter && filter != reinterpret_cast<HWND>(-1) && t.hwnd != filter) continue;
        if (!first || t.due < first->due) first = &t;
      }
      if (first) {
        *msg = MSG{first->hwnd, WM_TIMER, first->id, reinterpret_cast<LPARAM>(first->proc), static_cast<DWORD>(now), {}};
        // Elapsed periods coalesce into one WM_TIMER, as Windows does.
        if (remove) first->due = now + first->elapse;
        return true;
      }
    }
    if (!wait) return false;
    // waiting is set and announced through ClockNotify before blocking.
    q.waiting = true;
    ClockNotify();
    uint64_t due = NextTimerDue(q);
    // Other processes' posts arrive in a file nobody signals us about: it is polled.
    // The next timer is no time-out: waiting for it moves no driven time.
    ClockWaitFor(
        lock, due, ClockDeadline::Due,
        [&] {
          // Any of these ends the wait, and the loop starts over; paintHint is cleared after each
          // wake.
          return !q.sent.empty() || !q.posted.empty() || q.quit || q.paintHint || ClockNowMs() >= due ||
                 MailboxHasMail();
        },
        std::chrono::milliseconds(20));
    q.waiting = false;
    q.paintHint = false;
  }
}

}  // namespace

LRESULT WINAPI SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                                   PDWORD_PTR result) {
  return SendTimeoutCore(hwnd, msg, wParam, lParam, flags, timeoutMs, result, true);
}

LRESULT WINAPI SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                                   PDWORD_PTR result) {
  return SendTimeoutCore(hwnd, msg, wParam, lParam, flags, timeoutMs, result, false);
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return PostCore(hwnd, msg, wParam, lParam); }
BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return PostCore(hwnd, msg, wParam, lParam); }

BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!QueueOf(threadId)) {
    // Windows refuses a thread that has never made a queue.
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  // Thread posts share the window-post queue and carry a null hwnd.
  return PostToThread(threadId, MSG{nullptr, msg, wParam, lParam, static_cast<DWORD>(ClockNowMs()), {}});
}

BOOL WINAPI PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostThreadMessageW(threadId, msg, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
  {
    std::lock_guard lock(UserLock());
    auto& q = CurrentQueueLocked();
    // Only a flag: a second call before the quit is fetched just replaces the exit code.
    q.quit = true;
    q.quitCode = exitCode;
  }
  ClockNotify();
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // An unknown window filter fails with -1 before any waiting.
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !FindWindowObject(hwnd)) return -1;
  Fetch(msg, hwnd, filterMin, filterMax, true, true);
  // Fetch with wait returns only once it has found a message, so msg is filled here.
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  return GetMessageW(msg, hwnd, filterMin, filterMax);
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only the PM_REMOVE bit is looked at.
  return Fetch(msg, hwnd, filterMin, filterMax, (remove & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  return PeekMessageW(msg, hwnd, filterMin, filterMax, remove);
}

BOOL WINAPI WaitMessage(void) {
  MSG m;
  // Returns once a posted message, quit, paint or due timer is present, leaving it queued. Sent
  // messages that arrive meanwhile run without ending the wait.
  Fetch(&m, nullptr, 0, 0, false, true);
  return TRUE;
}

BOOL WINAPI InSendMessage(void) { return t_inSendDepth > 0 ? TRUE : FALSE; }

DWORD WINAPI GetMessageTime(void) {
  std::lock_guard lock(UserLock());
  // The time of the last message fetched, peeks included.
  return CurrentQueueLocked().messageTime;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  // Only WM_KEYDOWN makes characters, and only for the keys below and for Ctrl with a letter; any
  // other key gives FALSE and posts nothing.
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  WPARAM ch = 0;
  switch (msg->wParam) {
    case VK_RETURN: ch = u'\r'; break;
    case VK_TAB: ch = u'\t'; break;
    case VK_ESCAPE: ch = 0x1B; break;
    case VK_BACK: ch = 0x08; break;
    case VK_SPACE: ch = u' '; break;
    default:
      // Ctrl with a letter types its control character (Ctrl+V is 0x16, which edits paste).
      if (msg->wParam >= 'A' && msg->wParam <= 'Z' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
        // 'V' is 0x56, and 0x56 - 0x41 + 1 gives 0x16.
        ch = msg->wParam - 'A' + 1;
        break;
      }
      return FALSE;
  }
  // The character goes to the front so it follows its key at once.
  {
    std::lock_guard lock(UserLock());
    auto& q = CurrentQueueLocked();
    q.posted.push_front(MSG{msg->hwnd, WM_CHAR, ch, msg->lParam, msg->time, msg->pt});
  }
  return TRUE;
}

namespace {
LRESULT DispatchCore(const MSG* msg, bool unicode) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A timer message with a callback in lParam calls the callback instead of the window procedure,
  // passing the current clock as the time.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(ClockNowMs()));
    return 0;
  }
  if (!msg->hwnd) return 0;
  auto w = FindWindowObject(msg->hwnd);
  if (!w) return 0;
  // Only the owner thread may dispatch to a window.
  if (w->tid != CurrentTid()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  if (msg->message == WM_PAINT) {
    // Paint goes through DeliverPaint instead of the window procedure.
    DeliverPaint(msg->hwnd);
    return 0;
  }
  return CallProc(w->proc, w->unicode, msg->hwnd, msg->message, msg->wParam, msg->lParam, unicode);
}
}  // namespace

LRESULT WINAPI DispatchMessageW(const MSG* msg) { return DispatchCore(msg, true); }
LRESULT WINAPI DispatchMessageA(const MSG* msg) { return DispatchCore(msg, false); }

UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
  // Names compare without case and get ids counting up from 0xC000: the first name gets 0xC000,
  // and "foo" after "FOO" returns the same id.
  static std::map<std::u16string, UINT> names;
  static UINT next = 0xC000;
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(UserLock());
  auto key = Upcase(WideView(name));
  auto it = names.find(key);
  if (it != names.end()) return it->second;
  return names[key] = next++;
}

UINT WINAPI RegisterWindowMessageA(LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string w = AnsiToWide(name);
  return RegisterWindowMessageW(w.c_str());
}

// ---- Timers ------------------------------------------------------------------------------------

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  // Window timers are keyed by window and id. A thread timer gets a fresh id on each call, so a
  // call never resets an existing one.
  DWORD tid = CurrentTid();
  if (hwnd) {
    auto w = FindWindowObject(hwnd);
    if (!w) return 0;
    if (w->tid != tid) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  // Windows clamps the period to at least 10 ms.
  elapseMs = std::max<UINT>(elapseMs, 10);
  std::lock_guard lock(UserLock());
  auto& q = CurrentQueueLocked();
  if (!hwnd) {
    // Thread timers get fresh ids.
    static UINT_PTR nextId = 0x7FF0;
    id = ++nextId;
  }
  // A timer that is set again starts its period over from now.
  uint64_t due = ClockNowMs() + elapseMs;
  for (auto& t : q.timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapseMs;
      t.proc = proc;
      t.due = due;
      // A window timer with id 0 reports 1 to the caller, though it is stored under 0.
      return hwnd ? (id ? id : 1) : id;
    }
  }
  q.timers.push_back(Timer{hwnd, id, elapseMs, proc, due});
  ClockNotify();
  return hwnd ? (id ? id : 1) : id;
}

// Only timers in the calling thread's queue can be killed.
BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard lock(UserLock());
  auto& q = CurrentQueueLocked();
  auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == q.timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  q.timers.erase(it);
  // A WM_TIMER already fetched but not yet dispatched is dropped too.
  q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(),
                                [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; }),
                 q.posted.end());
  return TRUE;
}
