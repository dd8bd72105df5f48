/*
 * Implements Windows semaphores, either in-process or named, with a named semaphore's count and
 * maximum kept in a shared state file. As with mutexes, the wait code asks Ready whether the count
 * is positive and calls Acquire to take one unit. ReleaseSemaphore adds units through AddCount,
 * which enforces the maximum, and then wakes waiters. Waiters poll a named semaphore between
 * BeginPoll and EndPoll, while a release locks the file by itself, saves it and notifies the
 * clock.
 */
#include <win/sync.h>
#include <winplat/machine/clock.h>
#include <winplat/text/codepage.h>
#include <winplat/sync/named_object.h>
#include <winplat/text/text.h>

namespace winplat {
namespace {

// Common base so that ReleaseSemaphore can reach either form by HandleKind::Semaphore.
class SemaphoreObject : public Waitable {
 public:
  HandleKind Kind() const override { return HandleKind::Semaphore; }
  virtual BOOL Release(LONG count, LPLONG previous) = 0;
};

// A release that would pass the maximum fails and changes nothing.
bool AddCount(long* count, long maximum, LONG add, LPLONG previous) {
  // The check compares against the room left rather than computing a sum: with count 3 and maximum
  // 5, adding 2 passes, while adding 3 fails with ERROR_TOO_MANY_POSTS and leaves both the count
  // and *previous untouched.
  if (add > maximum - *count) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return false;
  }
  // previous is optional; when given, it receives the count as it was before the addition.
  if (previous) *previous = static_cast<LONG>(*count);
  *count += add;
  return true;
}

class LocalSemaphore : public SemaphoreObject {
 public:
  LocalSemaphore(long count, long maximum) : count_(count), maximum_(maximum) {}
  // Each acquire takes exactly one unit, so Ready needs only a positive count; a semaphore has no
  // owner, so the thread is ignored.
  bool Ready(const std::shared_ptr<ThreadRecord>&, uint64_t) override { return count_ > 0; }
  bool Acquire(const std::shared_ptr<ThreadRecord>&, uint64_t) override {
    --count_;
    return false;
  }
  BOOL Release(LONG count, LPLONG previous) override {
    // The wait code reads and decrements count_ under this same lock.
    std::lock_guard guard(SyncLock());
    if (!AddCount(&count_, maximum_, count, previous)) return FALSE;
    // Every waiter in the queue is tried, so releasing 2 into an empty semaphore can let two
    // queued waiters each take one unit.
    SyncSignalledLocked();
    return TRUE;
  }

 private:
  long count_;
  long maximum_;
};

class NamedSemaphore : public SemaphoreObject {
 public:
  explicit NamedSemaphore(std::filesystem::path file) : link_(std::move(file)) {}
  bool Polled() const override { return true; }
  std::string Key() const override { return link_.File().string(); }
  bool BeginPoll() override { return link_.Begin(); }
  void EndPoll() override { link_.End(); }
  // The count is read from the file that BeginPoll locked, so the test and the decrement in
  // Acquire happen under one lock.
  bool Ready(const std::shared_ptr<ThreadRecord>&, uint64_t) override { return link_.State().count > 0; }
  bool Acquire(const std::shared_ptr<ThreadRecord>&, uint64_t) override {
    --link_.State().count;
    return false;
  }
  BOOL Release(LONG count, LPLONG previous) override {
    {
      // A release happens outside any poll, so it opens and locks the file on its own; the lock is
      // dropped at the end of the block.
      NamedStateFile f;
      if (!f.Open(link_.File())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      // The maximum comes from the file, where it was set by whoever created the name.
      if (!AddCount(&f.state.count, f.state.maximum, count, previous)) return FALSE;
      f.Save();
    }
    ClockNotify();
    return TRUE;
  }

 private:
  NamedLink link_;
};

HANDLE CreateSemaphoreImpl(LONG initial, LONG maximum, std::u16string_view name) {
  // These checks run before the name is looked at, so bad counts fail even for an existing named
  // semaphore: a maximum of 0, a negative initial count, or an initial count of 6 with a maximum
  // of 5 all fail.
  if (maximum <= 0 || initial < 0 || initial > maximum) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (name.empty()) {
    SetLastError(ERROR_SUCCESS);
    return AddHandle<HANDLE>(std::make_shared<LocalSemaphore>(initial, maximum));
  }
  auto file = NamedObjectPath(name);
  if (!file) return nullptr;
  bool existed = false;
  // An existing semaphore keeps its count and maximum.
  if (!CreateNamed(*file, "semaphore", &existed, [&](NamedState& s) {
        s.count = initial;
        s.maximum = maximum;
      }))
    return nullptr;
  // The handle is returned together with ERROR_ALREADY_EXISTS when the name was already in use.
  HANDLE h = AddHandle<HANDLE>(std::make_shared<NamedSemaphore>(*file));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE OpenSemaphoreImpl(const void* name, std::u16string_view wide) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto file = NamedObjectPath(wide);
  if (!file || !OpenNamed(*file, "semaphore")) return nullptr;
  return AddHandle<HANDLE>(std::make_shared<NamedSemaphore>(*file));
}

}  // namespace
}  // namespace winplat

using namespace winplat;

HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCWSTR lpName) {
  return CreateSemaphoreImpl(lInitialCount, lMaximumCount, WideView(lpName));
}

HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName) {
  return CreateSemaphoreImpl(lInitialCount, lMaximumCount, AnsiToWide(lpName));
}

HANDLE WINAPI OpenSemaphoreW(DWORD, BOOL, LPCWSTR lpName) { return OpenSemaphoreImpl(lpName, WideView(lpName)); }
HANDLE WINAPI OpenSemaphoreA(DWORD, BOOL, LPCSTR lpName) { return OpenSemaphoreImpl(lpName, AnsiToWide(lpName)); }

BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
  auto semaphore = LookupHandle<SemaphoreObject>(hSemaphore, HandleKind::Semaphore);
  if (!semaphore) return FALSE;
  // This is checked after the handle lookup, so a bad handle reports its own error first; a count
  // of zero or less fails without touching the semaphore.
  if (lReleaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return semaphore->Release(lReleaseCount, lpPreviousCount);
}
