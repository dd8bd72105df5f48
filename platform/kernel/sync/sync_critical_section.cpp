#include <win/sync.h>
#include <winplat/machine/clock.h>
#include <winplat/sync/waitable.h>

namespace winplat {
namespace {

struct CriticalState {
  std::shared_ptr<ThreadRecord> owner;
  LONG count = 0;
  int waiters = 0;
};

// One lock for all critical sections; a thread that must wait blocks on the clock, so driven
// time sees it as blocked and moves on when everyone else is too.
std::mutex& CsLock() {
  static auto* lock = new std::mutex();
  return *lock;
}

CriticalState* StateOf(LPCRITICAL_SECTION cs) {
  // A section used without InitializeCriticalSection gets its state here rather than crash.
  if (!cs->DebugInfo) cs->DebugInfo = new CriticalState();
  return static_cast<CriticalState*>(cs->DebugInfo);
}

void Publish(LPCRITICAL_SECTION cs, const CriticalState& s) {
  cs->RecursionCount = s.count;
  cs->LockCount = s.owner ? s.waiters : -1;
  cs->OwningThread = s.owner ? UlongToHandle(s.owner->tid) : nullptr;
}

}  // namespace
}  // namespace winplat

using namespace winplat;

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (!lpCriticalSection) return;
  *lpCriticalSection = CRITICAL_SECTION{};
  lpCriticalSection->DebugInfo = new CriticalState();
  lpCriticalSection->LockCount = -1;
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
  InitializeCriticalSection(lpCriticalSection);
  if (lpCriticalSection) lpCriticalSection->SpinCount = dwSpinCount;
  return TRUE;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (!lpCriticalSection) return;
  auto me = CurrentThreadRecord();
  std::unique_lock guard(CsLock());
  CriticalState* s = StateOf(lpCriticalSection);
  if (s->owner != me && s->owner) {
    ++s->waiters;
    Publish(lpCriticalSection, *s);
    ClockWait(guard, kNoDeadline, [&] { return !s->owner || ThreadEndRequested(); });
    --s->waiters;
    if (s->owner) {
      guard.unlock();
      ThreadCheckpoint();
      return;
    }
  }
  s->owner = me;
  ++s->count;
  Publish(lpCriticalSection, *s);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (!lpCriticalSection) return FALSE;
  auto me = CurrentThreadRecord();
  std::lock_guard guard(CsLock());
  CriticalState* s = StateOf(lpCriticalSection);
  if (s->owner && s->owner != me) return FALSE;
  s->owner = me;
  ++s->count;
  Publish(lpCriticalSection, *s);
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (!lpCriticalSection) return;
  std::lock_guard guard(CsLock());
  CriticalState* s = StateOf(lpCriticalSection);
  // Leaving a section one does not own would break it for its owner; it is ignored.
  if (s->owner != CurrentThreadRecord()) return;
  if (--s->count == 0) {
    s->owner.reset();
    if (s->waiters > 0) ClockNotify();
  }
  Publish(lpCriticalSection, *s);
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (!lpCriticalSection) return;
  std::lock_guard guard(CsLock());
  delete static_cast<CriticalState*>(lpCriticalSection->DebugInfo);
  *lpCriticalSection = CRITICAL_SECTION{};
}
