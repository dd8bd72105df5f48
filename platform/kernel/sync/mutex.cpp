/*
 * Implements Windows mutexes in two forms: an unnamed one kept in process memory, and a named one
 * whose owner and recursion count live in a shared state file that other processes can see. Both
 * forms plug into the generic wait code through two calls: Ready says whether a thread may take
 * the mutex now, and Acquire takes it and reports whether it was abandoned. ReleaseMutex drops one
 * level of recursion and, once the count reaches zero, clears the owner and wakes waiters. A named
 * mutex is polled: waiters lock its file around Ready and Acquire through BeginPoll and EndPoll.
 */
#include <win/sync.h>
#include <winplat/machine/clock.h>
#include <winplat/text/codepage.h>
#include <winplat/sync/named_object.h>
#include <winplat/process/process_registry.h>
#include <winplat/text/text.h>

namespace winplat {
namespace {

// Common base so that ReleaseMutex can look up either form by HandleKind::Mutex and call Release
// without knowing which one it holds.
class MutexObject : public Waitable {
 public:
  HandleKind Kind() const override { return HandleKind::Mutex; }
  virtual BOOL Release() = 0;
};

// An owner whose thread ended leaves the mutex abandoned: the next thread to take it is told
// so (WAIT_ABANDONED) and owns it from then on.
class LocalMutex : public MutexObject {
 public:
  // With owned set, the creating thread holds the mutex once and must release it once before any
  // other thread can take it.
  explicit LocalMutex(bool owned) {
    if (owned) {
      owner_ = CurrentThreadRecord();
      count_ = 1;
    }
  }
  // A thread may take the mutex when nobody owns it, when it already owns it (recursion), or when
  // the owner's thread record is no longer alive.
  bool Ready(const std::shared_ptr<ThreadRecord>& thread, uint64_t) override {
    return !owner_ || owner_ == thread || !owner_->alive;
  }
  bool Acquire(const std::shared_ptr<ThreadRecord>& thread, uint64_t) override {
    if (owner_ == thread) {
      ++count_;
      return false;
    }
    // This is computed before owner_ is overwritten: a dead previous owner makes this the
    // abandoned case, so the waiter gets WAIT_ABANDONED.
    bool abandoned = owner_ && !owner_->alive;
    owner_ = thread;
    count_ = 1;
    return abandoned;
  }
  BOOL Release() override {
    // The wait code calls Ready and Acquire while holding this same lock, so owner_ and count_
    // never change under it.
    std::lock_guard guard(SyncLock());
    if (owner_ != CurrentThreadRecord()) {
      SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
    // Only the last of several nested releases frees the mutex: owned twice, the first release
    // leaves count_ at 1, and the second clears the owner and lets SyncSignalledLocked hand the
    // mutex to queued waiters.
    if (--count_ == 0) {
      owner_.reset();
      SyncSignalledLocked();
    }
    return TRUE;
  }

 private:
  std::shared_ptr<ThreadRecord> owner_;
  long count_ = 0;
};

class NamedMutex : public MutexObject {
 public:
  explicit NamedMutex(std::filesystem::path file) : link_(std::move(file)) {}
  bool Polled() const override { return true; }
  // The file path is the key, so two handles to the same named mutex count as duplicates in a
  // wait-all and are locked in a stable order.
  std::string Key() const override { return link_.File().string(); }
  bool BeginPoll() override { return link_.Begin(); }
  void EndPoll() override { link_.End(); }
  bool Ready(const std::shared_ptr<ThreadRecord>& thread, uint64_t) override {
    auto& s = link_.State();
    // Owners are stored as text thread keys; an owner whose key is no longer alive counts as gone,
    // so the mutex can be taken as abandoned.
    return s.owner.empty() || s.owner == ThreadKeyOf(*thread) || !ThreadKeyAlive(s.owner);
  }
  bool Acquire(const std::shared_ptr<ThreadRecord>& thread, uint64_t) override {
    auto& s = link_.State();
    std::string me = ThreadKeyOf(*thread);
    if (s.owner == me) {
      ++s.count;
      return false;
    }
    bool abandoned = !s.owner.empty();  // Ready let us in, so its owner is gone
    s.owner = me;
    s.count = 1;
    return abandoned;
  }
  BOOL Release() override {
    {
      // A release happens outside any poll, so the file is opened and locked here on its own; the
      // lock is dropped when f leaves the inner block.
      NamedStateFile f;
      if (!f.Open(link_.File())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      if (f.state.owner != CurrentThreadKey()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
      }
      // Testing <= 0 means a stored count at or below zero still frees the mutex and puts the
      // count back to 0 rather than leaving it negative.
      if (--f.state.count <= 0) {
        f.state.owner.clear();
        f.state.count = 0;
      }
      f.Save();
    }
    // This is called only after the inner block has saved and unlocked the file, so any waiter it
    // wakes can lock and read the new state.
    ClockNotify();
    return TRUE;
  }

 private:
  NamedLink link_;
};

// An empty name gives a private in-process mutex. A name maps to a state file that is either
// created or joined, and this process's reference is counted in it.
HANDLE CreateMutexImpl(bool initialOwner, std::u16string_view name) {
  if (name.empty()) {
    // Success is set explicitly because callers read the last error after a successful create to
    // tell a new object from an existing one.
    SetLastError(ERROR_SUCCESS);
    return AddHandle<HANDLE>(std::make_shared<LocalMutex>(initialOwner));
  }
  auto file = NamedObjectPath(name);
  if (!file) return nullptr;
  bool existed = false;
  // An existing mutex is opened as it is: the caller does not become its owner.
  if (!CreateNamed(*file, "mutex", &existed, [&](NamedState& s) {
        if (initialOwner) {
          s.owner = CurrentThreadKey();
          s.count = 1;
        }
      }))
    return nullptr;
  HANDLE h = AddHandle<HANDLE>(std::make_shared<NamedMutex>(*file));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE OpenMutexImpl(const void* name, std::u16string_view wide) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto file = NamedObjectPath(wide);
  // OpenNamed refuses a name that has no file or whose file holds another kind of object, and it
  // sets the error itself.
  if (!file || !OpenNamed(*file, "mutex")) return nullptr;
  return AddHandle<HANDLE>(std::make_shared<NamedMutex>(*file));
}

}  // namespace
}  // namespace winplat

using namespace winplat;

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
  return CreateMutexImpl(bInitialOwner != FALSE, WideView(lpName));
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
  return CreateMutexImpl(bInitialOwner != FALSE, AnsiToWide(lpName));
}

HANDLE WINAPI OpenMutexW(DWORD, BOOL, LPCWSTR lpName) { return OpenMutexImpl(lpName, WideView(lpName)); }
HANDLE WINAPI OpenMutexA(DWORD, BOOL, LPCSTR lpName) { return OpenMutexImpl(lpName, AnsiToWide(lpName)); }

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  auto mutex = LookupHandle<MutexObject>(hMutex, HandleKind::Mutex);
  // LookupHandle filters by kind, so a handle of any other type yields null and the call returns
  // FALSE.
  return mutex ? mutex->Release() : FALSE;
}
