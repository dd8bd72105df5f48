/*
 * Implements WaitForSingleObject and WaitForMultipleObjects over objects that expose Ready and
 * Acquire. A wait on in-process objects only runs under SyncLock: the thread tries once, then
 * queues a WaitBlock and sleeps on the clock. Whoever signals an object calls SyncSignalledLocked,
 * which satisfies queued blocks in order and stores the result in them. A wait that includes a
 * polled, named object instead locks each object's state in key order, tests the objects and
 * unlocks them, and repeats this on each clock wakeup until it succeeds, times out or the thread
 * is told to end. The file also owns the shared SyncLock, maps the two pseudo-handles to an object
 * that is never ready, and closes kernel object handles.
 */
#include <win/sync.h>
#include <winplat/machine/clock.h>
#include <winplat/sync/waitable.h>

#include <algorithm>
#include <list>
#include <numeric>

namespace winplat {
namespace {

// Threads waiting on in-process objects only, in the order they started waiting: a signalled
// object goes to the first of them that can take it, as Windows hands objects out.
struct WaitBlock {
  // Borrowed from the waiting call; it stays valid because the block leaves the queue before that
  // call returns.
  const std::vector<std::shared_ptr<Waitable>>* objects;
  bool all;
  std::shared_ptr<ThreadRecord> thread;
  // Set by whoever satisfies the block; it stays at -1 while the block waits, which is how the
  // sleeper tells success from a timeout.
  int index = -1;
  bool abandoned = false;
};

// Only touched with SyncLock held.
std::list<WaitBlock*>& Queue() {
  static auto* queue = new std::list<WaitBlock*>();
  return *queue;
}

// `usable` says which objects could be looked at (a polled one whose state cannot be read
// is never signalled).
bool TrySatisfy(const std::vector<std::shared_ptr<Waitable>>& objects, bool all,
                const std::shared_ptr<ThreadRecord>& thread, const std::vector<uint64_t>& marks,
                const std::vector<bool>& usable, int* index, bool* abandoned) {
  size_t n = objects.size();
  // Wait-all is all or nothing: every object must be usable and ready before any is acquired, so a
  // partial set is never taken.
  if (all) {
    for (size_t i = 0; i < n; ++i)
      if (!usable[i] || !objects[i]->Ready(thread, marks[i])) return false;
    int first = -1;
    for (size_t i = 0; i < n; ++i)
      if (objects[i]->Acquire(thread, marks[i]) && first < 0) first = static_cast<int>(i);
    *abandoned = first >= 0;
    *index = first >= 0 ? first : 0;
    return true;
  }
  // Wait-any takes the lowest-indexed ready object: with objects 1 and 3 both ready, the result is
  // WAIT_OBJECT_0 + 1.
  for (size_t i = 0; i < n; ++i) {
    if (!usable[i] || !objects[i]->Ready(thread, marks[i])) continue;
    *abandoned = objects[i]->Acquire(thread, marks[i]);
    *index = static_cast<int>(i);
    return true;
  }
  return false;
}

DWORD Result(int index, bool abandoned) {
  // For example, index 2 abandoned gives WAIT_ABANDONED_0 + 2.
  return static_cast<DWORD>((abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + index);
}

// GetCurrentThread and GetCurrentProcess: a wait on oneself never ends.
struct Never : Waitable {
  HandleKind Kind() const override { return HandleKind::Other; }
  bool Ready(const std::shared_ptr<ThreadRecord>&, uint64_t) override { return false; }
  bool Acquire(const std::shared_ptr<ThreadRecord>&, uint64_t) override { return false; }
};

// Only these kinds can be waited on; any other handle type fails lookup with ERROR_INVALID_HANDLE.
bool IsWaitableKind(HandleKind kind) {
  return kind == HandleKind::Event || kind == HandleKind::Mutex || kind == HandleKind::Semaphore ||
         kind == HandleKind::Thread || kind == HandleKind::Process;
}

}  // namespace

std::mutex& SyncLock() {
  static auto* lock = new std::mutex();
  return *lock;
}

std::string Waitable::Key() const {
  std::string key = "@";
  // The default key is '@' followed by the object's address, which is unique while the object
  // lives.
  key += std::to_string(reinterpret_cast<uintptr_t>(this));
  return key;
}

std::shared_ptr<Waitable> LookupWaitable(HANDLE handle) {
  uint32_t id = HandleId(handle);
  // These two ids are the pseudo-handles, and both share one Never object.
  if (id == 0xFFFFFFFE || id == 0xFFFFFFFF) {
    static auto* never = new std::shared_ptr<Waitable>(std::make_shared<Never>());
    return *never;
  }
  auto object = HandleTable::Instance().FindAny(id);
  if (!object) return nullptr;
  auto waitable = std::dynamic_pointer_cast<Waitable>(object);
  if (!waitable || !IsWaitableKind(object->Kind())) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return waitable;
}

void SyncSignalledLocked() {
  bool woke = false;
  auto& queue = Queue();
  for (auto it = queue.begin(); it != queue.end();) {
    WaitBlock& b = **it;
    // Queued blocks hold only in-process objects, so they are tested with zero marks and with
    // every object usable.
    std::vector<uint64_t> marks(b.objects->size(), 0);
    std::vector<bool> usable(b.objects->size(), true);
    // Blocks are tried oldest first and the scan goes on after a success, so a release of 3 can
    // wake up to three waiters in queue order.
    if (TrySatisfy(*b.objects, b.all, b.thread, marks, usable, &b.index, &b.abandoned)) {
      it = queue.erase(it);
      woke = true;
    } else {
      ++it;
    }
  }
  // One notify after the scan wakes the sleepers so that each can check whether its block was
  // filled.
  if (woke) ClockNotify();
}

DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD timeoutMs) {
  size_t n = objects.size();
  // An empty list, or more than MAXIMUM_WAIT_OBJECTS, fails before anything is locked.
  if (n == 0 || n > MAXIMUM_WAIT_OBJECTS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // A wait-all that lists the same object twice, through any handles, is refused; sorting the keys
  // puts duplicates next to each other.
  if (waitAll) {
    std::vector<std::string> keys;
    for (auto& o : objects) keys.push_back(o->Key());
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
  }
  ThreadCheckpoint();
  auto me = CurrentThreadRecord();
  // The deadline is fixed once, so polling retries never extend the timeout.
  uint64_t deadline = ClockDeadlineAfter(timeoutMs);
  bool polled = std::any_of(objects.begin(), objects.end(), [](auto& o) { return o->Polled(); });
  std::vector<uint64_t> marks(n, 0);
  std::vector<bool> usable(n, true);
  int index = -1;
  bool abandoned = false;
  bool got = false;

  std::unique_lock guard(SyncLock());
  if (!polled) {
    // The block lives on this stack and must be out of the queue before return; the remove below
    // does this when no signaller took it out.
    WaitBlock block{&objects, waitAll, me};
    got = TrySatisfy(objects, waitAll, me, marks, usable, &block.index, &block.abandoned);
    // A zero timeout tries once and never queues.
    if (!got && timeoutMs != 0) {
      Queue().push_back(&block);
      // The sleep ends when a signaller has filled the block or the thread is being ended; got is
      // read again from the block, because a signal may land just as the deadline passes.
      got = ClockWait(guard, deadline, [&] { return block.index >= 0 || ThreadEndRequested(); }) && block.index >= 0;
      if (block.index < 0) Queue().remove(&block);
      got = block.index >= 0;
    }
    index = block.index;
    abandoned = block.abandoned;
  } else {
    // Polled objects are locked in key order, so two processes never wait on each other.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::string> keys;
    for (auto& o : objects) keys.push_back(o->Key());
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    bool first = true;
    auto attempt = [&] {
      for (size_t i : order) usable[i] = objects[i]->BeginPoll();
      if (first) {
        // Mark records a per-object value once, on the first attempt, and every later Ready and
        // Acquire is passed those same marks.
        for (size_t i = 0; i < n; ++i)
          if (usable[i]) objects[i]->Mark(marks[i]);
        first = false;
      }
      bool ok = TrySatisfy(objects, waitAll, me, marks, usable, &index, &abandoned);
      // Unlocked in reverse key order, and only the objects whose BeginPoll succeeded.
      for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (usable[*it]) objects[*it]->EndPoll();
      return ok;
    };
    got = attempt();
    if (!got && timeoutMs != 0) {
      // got is assigned inside the predicate, so a success found on a wakeup is kept after
      // ClockWait returns.
      ClockWait(
          guard, deadline, [&] { return ThreadEndRequested() || (got = attempt()); }, std::chrono::milliseconds(2));
    }
  }
  guard.unlock();
  ThreadCheckpoint();
  return got ? Result(index, abandoned) : WAIT_TIMEOUT;
}

bool IsKernelObjectHandle(HANDLE handle) {
  auto object = HandleTable::Instance().FindAny(HandleId(handle));
  if (!object) return false;
  auto kind = object->Kind();
  // Snapshots and tokens cannot be waited on, but they are still closed here.
  return IsWaitableKind(kind) || kind == HandleKind::Snapshot || kind == HandleKind::Token;
}

BOOL CloseKernelObject(HANDLE handle) {
  uint32_t id = HandleId(handle);
  if (id == 0xFFFFFFFE || id == 0xFFFFFFFF) return TRUE;  // pseudo-handles close as a no-op
  if (!IsKernelObjectHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Dropped outside any lock: a named object's last reference writes its state file.
  auto object = HandleTable::Instance().RemoveAny(id);
  return object ? TRUE : FALSE;
}

}  // namespace winplat

using namespace winplat;

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  auto object = LookupWaitable(hHandle);
  if (!object) return WAIT_FAILED;
  return WaitForObjects({object}, false, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> objects;
  for (DWORD i = 0; i < nCount; ++i) {
    auto object = LookupWaitable(lpHandles[i]);
    // One handle that does not resolve fails the whole call before anything is waited on.
    if (!object) return WAIT_FAILED;
    objects.push_back(std::move(object));
  }
  return WaitForObjects(objects, bWaitAll != FALSE, dwMilliseconds);
}
