#include <winplat/machine/clock.h>
#include <winplat/machine/machine.h>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <list>

namespace winplat {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;

struct Waiter {
  uint64_t deadline = kNoDeadline;
  bool timeOut = true;  // the deadline is a time-out the caller asked to pass
  bool idle = false;
  bool woken = false;
  std::condition_variable cv;
};

struct ClockState {
  std::mutex lock;
  std::condition_variable settled;  // idle count rose or a participant left
  bool driven = false;
  uint64_t nowMs = 0;
  uint64_t startMs = 0;
  uint64_t startFileTime = 0;
  int participants = 0;
  int idle = 0;
  std::list<Waiter*> waiters;
};

ClockState& State() {
  static auto* state = new ClockState();  // never destroyed: threads end after static teardown
  return *state;
}

uint64_t RealTickMs() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

uint64_t NowLocked(const ClockState& s) { return s.driven ? s.nowMs : RealTickMs(); }

void WakeLocked(ClockState& s, Waiter& w) {
  if (w.woken) return;
  w.woken = true;
  if (w.idle) {
    w.idle = false;
    --s.idle;
  }
  w.cv.notify_one();
}

void WakeDueLocked(ClockState& s) {
  for (Waiter* w : s.waiters)
    if (w->deadline <= s.nowMs) WakeLocked(s, *w);
}

// The earliest deadline among the blocked waiters after `after`.
uint64_t NextDeadlineLocked(const ClockState& s, uint64_t after) {
  uint64_t next = kNoDeadline;
  for (const Waiter* w : s.waiters)
    if (w->idle && w->deadline > after) next = std::min(next, w->deadline);
  return next;
}

// Once nobody is left working, driven time moves on for a time-out somebody waits for, one
// deadline at a time: to the earliest deadline of any waiter, so that the timers and sleeps
// due before the time-out come first and in order. A message queue's next timer alone never
// moves it.
void MaybeJumpLocked(ClockState& s) {
  if (!s.driven || s.participants <= 0 || s.idle < s.participants) return;
  bool timeOutPending = false;
  for (const Waiter* w : s.waiters)
    if (w->idle && w->timeOut && w->deadline != kNoDeadline) timeOutPending = true;
  if (!timeOutPending) return;
  uint64_t next = NextDeadlineLocked(s, 0);
  if (next == kNoDeadline) return;
  s.nowMs = std::max(s.nowMs, next);
  WakeDueLocked(s);
}

void LeaveLocked(ClockState& s) {
  --s.participants;
  s.settled.notify_all();
  MaybeJumpLocked(s);
}

struct Participation {
  bool joined = false;
  ~Participation() {
    if (!joined) return;
    auto& s = State();
    std::lock_guard guard(s.lock);
    LeaveLocked(s);
  }
};
thread_local Participation t_participation;

const bool g_resetOnReload = [] {
  OnMachineReload([] { clock_testing::UseRealTime(); });
  return true;
}();

}  // namespace

uint64_t ClockNowMs() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  return NowLocked(s);
}

uint64_t ClockNowFileTime() {
  auto& s = State();
  {
    std::lock_guard guard(s.lock);
    if (s.driven) return s.startFileTime + (s.nowMs - s.startMs) * 10000;
  }
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return kUnixEpochFileTime + static_cast<uint64_t>(ts.tv_sec) * 10000000 + static_cast<uint64_t>(ts.tv_nsec) / 100;
}

uint64_t ClockDeadlineAfter(DWORD timeoutMs) {
  if (timeoutMs == 0xFFFFFFFFu) return kNoDeadline;
  return ClockNowMs() + timeoutMs;
}

void ClockJoin() {
  if (t_participation.joined) return;
  t_participation.joined = true;
  auto& s = State();
  std::lock_guard guard(s.lock);
  ++s.participants;
}

void ClockReserve() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  ++s.participants;
}

void ClockAdoptReservation() {
  if (t_participation.joined) {  // cannot happen for a fresh thread; keep the count right anyway
    ClockCancelReservation();
    return;
  }
  t_participation.joined = true;
}

void ClockCancelReservation() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  LeaveLocked(s);
}

void ClockNotify() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  for (Waiter* w : s.waiters) WakeLocked(s, *w);
}

bool ClockWait(std::unique_lock<std::mutex>& lock, uint64_t deadline, const std::function<bool()>& ready,
               milliseconds poll) {
  return ClockWaitFor(lock, deadline, ClockDeadline::TimeOut, ready, poll);
}

bool ClockWaitFor(std::unique_lock<std::mutex>& lock, uint64_t deadline, ClockDeadline kind,
                  const std::function<bool()>& ready, milliseconds poll) {
  ClockJoin();
  auto& s = State();
  for (;;) {
    if (ready()) return true;
    Waiter w;
    w.deadline = deadline;
    w.timeOut = kind == ClockDeadline::TimeOut;
    {
      std::lock_guard guard(s.lock);
      if (NowLocked(s) >= deadline) return false;
      w.idle = true;
      ++s.idle;
      s.waiters.push_back(&w);
    }
    // Registered first, checked again: a change made before the registration is seen here,
    // one made after it wakes us.
    bool done = ready();
    lock.unlock();
    {
      std::unique_lock guard(s.lock);
      if (!done) {
        s.settled.notify_all();
        MaybeJumpLocked(s);
        auto polledFrom = steady_clock::now();
        while (!w.woken) {
          uint64_t now = NowLocked(s);
          if (now >= deadline) break;
          auto until = steady_clock::time_point::max();
          if (!s.driven) {
            uint64_t left = std::min<uint64_t>(deadline - now, 24ull * 3600 * 1000);
            until = steady_clock::now() + milliseconds(left);
          }
          if (poll.count() > 0) until = std::min(until, polledFrom + poll);
          if (until == steady_clock::time_point::max()) {
            w.cv.wait(guard);
          } else if (w.cv.wait_until(guard, until) == std::cv_status::timeout && poll.count() > 0 &&
                     steady_clock::now() >= polledFrom + poll) {
            break;
          }
        }
      }
      if (w.idle) {
        w.idle = false;
        --s.idle;
      }
      s.waiters.remove(&w);
    }
    lock.lock();
    if (done) return true;
  }
}

namespace clock_testing {

void Drive(uint64_t startTickMs, uint64_t startFileTime) {
  auto& s = State();
  std::lock_guard guard(s.lock);
  s.driven = true;
  s.nowMs = s.startMs = startTickMs;
  s.startFileTime = startFileTime;
  for (Waiter* w : s.waiters) WakeLocked(s, *w);
}

void UseRealTime() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  if (!s.driven) return;
  s.driven = false;
  for (Waiter* w : s.waiters) WakeLocked(s, *w);
}

bool IsDriven() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  return s.driven;
}

void Advance(uint64_t ms) {
  ClockJoin();
  auto& s = State();
  std::unique_lock guard(s.lock);
  if (!s.driven) return;
  // Settled before every step: a thread still starting up must not see the new time as the
  // time it began to wait. A thread that never blocks again would hold the test forever; a
  // minute is far beyond any settling a test needs.
  auto settled = [&] { return s.idle >= s.participants - 1; };
  s.settled.wait_for(guard, std::chrono::minutes(1), settled);
  const uint64_t target = s.nowMs + ms;
  // One deadline at a time, so that what a woken thread does (post, set a timer, sleep
  // again) is seen at its own moment and every period of a timer is delivered.
  for (;;) {
    uint64_t next = std::min(target, NextDeadlineLocked(s, s.nowMs));
    s.nowMs = std::max(s.nowMs, next);
    WakeDueLocked(s);
    s.settled.wait_for(guard, std::chrono::minutes(1), settled);
    if (s.nowMs >= target) break;
  }
}

uint64_t NextDeadline() {
  ClockJoin();
  auto& s = State();
  std::unique_lock guard(s.lock);
  s.settled.wait_for(guard, std::chrono::minutes(1), [&] { return s.idle >= s.participants - 1; });
  return NextDeadlineLocked(s, s.nowMs);
}

}  // namespace clock_testing
}  // namespace winplat
