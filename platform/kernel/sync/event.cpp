/*
 * Implements Win32 events in two forms. An unnamed event is a LocalEvent held in process memory
 * and signalled under SyncLock. A named event is a NamedEvent whose state lives in a shared file
 * that waiters poll, so it works across processes. Waits ask Ready whether they can finish and
 * call Acquire, which consumes the signal of an auto-reset event so that only one waiter is
 * released. CreateEventImpl picks the form by whether a name was given, and OpenEventImpl opens
 * only named events.
 */
#include <win/sync.h>
#include <winplat/machine/clock.h>
#include <winplat/text/codepage.h>
#include <winplat/sync/named_object.h>
#include <winplat/text/text.h>

namespace winplat {
namespace {

class EventObject : public Waitable {
 public:
  HandleKind Kind() const override { return HandleKind::Event; }
  virtual BOOL Set() = 0;
  virtual BOOL Reset() = 0;
  virtual BOOL Pulse() = 0;
};

class LocalEvent : public EventObject {
 public:
  LocalEvent(bool manual, bool signaled) : manual_(manual), signaled_(signaled) {}
  bool Ready(const std::shared_ptr<ThreadRecord>&, uint64_t) override { return signaled_; }
  bool Acquire(const std::shared_ptr<ThreadRecord>&, uint64_t) override {
    // An auto-reset event is cleared by the waiter that takes it, so only one waiter is released
    // by each Set.
    if (!manual_) signaled_ = false;
    return false;
  }
  BOOL Set() override {
    std::lock_guard guard(SyncLock());
    signaled_ = true;
    SyncSignalledLocked();
    return TRUE;
  }
  BOOL Reset() override {
    std::lock_guard guard(SyncLock());
    signaled_ = false;
    return TRUE;
  }
  // Releases the threads waiting right now (one of them for an auto-reset event), then the
  // event is reset whether anybody was released or not.
  BOOL Pulse() override {
    std::lock_guard guard(SyncLock());
    signaled_ = true;
    SyncSignalledLocked();
    signaled_ = false;
    return TRUE;
  }

 private:
  bool manual_;
  bool signaled_;
};

class NamedEvent : public EventObject {
 public:
  explicit NamedEvent(std::filesystem::path file) : link_(std::move(file)) {}
  bool Polled() const override { return true; }
  std::string Key() const override { return link_.File().string(); }
  bool BeginPoll() override { return link_.Begin(); }
  void EndPoll() override { link_.End(); }
  // Records the pulse count when a wait begins, so only pulses that come later count for that
  // wait.
  void Mark(uint64_t& mark) override { mark = link_.State().pulses; }
  bool Ready(const std::shared_ptr<ThreadRecord>&, uint64_t mark) override {
    auto& s = link_.State();
    // For example, a mark of 3 with pulses at 4 is ready if the event is manual-reset, or if no
    // waiter has taken that pulse yet.
    return s.signaled || (s.pulses > mark && (s.manualReset || !s.pulseTaken));
  }
  bool Acquire(const std::shared_ptr<ThreadRecord>&, uint64_t) override {
    auto& s = link_.State();
    // An auto-reset event consumes a standing signal first, and a pulse only if it is not
    // signalled.
    if (s.manualReset) return false;
    if (s.signaled)
      s.signaled = false;
    else
      s.pulseTaken = true;
    return false;
  }
  BOOL Set() override {
    return Change([](NamedState& s) { s.signaled = true; });
  }
  BOOL Reset() override {
    return Change([](NamedState& s) { s.signaled = false; });
  }
  // Waits poll the shared state, so a pulse is counted: a wait that began before it is
  // released by it (the first such one, for an auto-reset event).
  BOOL Pulse() override {
    return Change([](NamedState& s) {
      s.signaled = false;
      ++s.pulses;
      s.pulseTaken = false;
    });
  }

 private:
  // Opens the shared state file, applies the change and saves it. The file is closed at the end of
  // the block, before local waiters are woken. If the file cannot be opened, the call fails with
  // ERROR_ACCESS_DENIED.
  BOOL Change(const std::function<void(NamedState&)>& change) {
    {
      NamedStateFile f;
      if (!f.Open(link_.File())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      change(f.state);
      f.Save();
    }
    ClockNotify();  // waiters of this process look again at once
    return TRUE;
  }
  NamedLink link_;
};

HANDLE CreateEventImpl(bool manual, bool initial, std::u16string_view name) {
  // An unnamed event always sets ERROR_SUCCESS, so a caller never sees a stale
  // ERROR_ALREADY_EXISTS.
  if (name.empty()) {
    SetLastError(ERROR_SUCCESS);
    return AddHandle<HANDLE>(std::make_shared<LocalEvent>(manual, initial));
  }
  auto file = NamedObjectPath(name);
  if (!file) return nullptr;
  bool existed = false;
  if (!CreateNamed(*file, "event", &existed, [&](NamedState& s) {
        s.manualReset = manual;
        s.signaled = initial;
      }))
    return nullptr;
  HANDLE h = AddHandle<HANDLE>(std::make_shared<NamedEvent>(*file));
  // Opening an existing named event succeeds but reports ERROR_ALREADY_EXISTS, as callers use that
  // to tell the two cases apart.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE OpenEventImpl(const void* name, std::u16string_view wide) {
  // The raw pointer is tested, because the converted name no longer shows whether none was passed.
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto file = NamedObjectPath(wide);
  if (!file || !OpenNamed(*file, "event")) return nullptr;
  return AddHandle<HANDLE>(std::make_shared<NamedEvent>(*file));
}

std::shared_ptr<EventObject> LookupEvent(HANDLE h) { return LookupHandle<EventObject>(h, HandleKind::Event); }

}  // namespace
}  // namespace winplat

using namespace winplat;

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
  // Any nonzero BOOL counts as true.
  return CreateEventImpl(bManualReset != FALSE, bInitialState != FALSE, WideView(lpName));
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  return CreateEventImpl(bManualReset != FALSE, bInitialState != FALSE, AnsiToWide(lpName));
}

HANDLE WINAPI OpenEventW(DWORD, BOOL, LPCWSTR lpName) { return OpenEventImpl(lpName, WideView(lpName)); }
HANDLE WINAPI OpenEventA(DWORD, BOOL, LPCSTR lpName) { return OpenEventImpl(lpName, AnsiToWide(lpName)); }

BOOL WINAPI SetEvent(HANDLE hEvent) {
  auto event = LookupEvent(hEvent);
  return event ? event->Set() : FALSE;
}

BOOL WINAPI ResetEvent(HANDLE hEvent) {
  auto event = LookupEvent(hEvent);
  return event ? event->Reset() : FALSE;
}

BOOL WINAPI PulseEvent(HANDLE hEvent) {
  auto event = LookupEvent(hEvent);
  return event ? event->Pulse() : FALSE;
}
