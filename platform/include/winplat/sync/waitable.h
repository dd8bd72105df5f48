// Kernel objects a thread can wait on (events, mutexes, semaphores, threads, processes) and
// the threads of this process as the wait functions see them.
#pragma once

#include <win/error.h>
#include <winplat/machine/handles.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace winplat {

// One host thread of this process, whether CreateThread made it or not.
struct ThreadRecord {
  DWORD tid = 0;
  std::atomic<bool> alive{true};
  // TerminateThread asks; the thread ends at its next platform call with endCode.
  std::atomic<bool> endRequested{false};
  std::atomic<DWORD> endCode{0};
  DWORD exitCode = 0;  // what ExitThread or the start routine left
};

std::shared_ptr<ThreadRecord> CurrentThreadRecord();
// Ends the calling thread (ExitThread): unwinds its stack, then its handle is signalled.
[[noreturn]] void EndCurrentThread(DWORD exitCode);
// Ends the calling thread if TerminateThread or ExitProcess asked it to; every blocking
// platform call passes here.
void ThreadCheckpoint();
bool ThreadEndRequested();

// Guards the state of every in-process kernel object.
std::mutex& SyncLock();

class Waitable : public HandleObject {
 public:
  // True for objects whose state lives outside this process (named objects, processes):
  // a wait polls them instead of being handed them.
  virtual bool Polled() const { return false; }
  // Same key, same object: wait-all refuses duplicates, polled ones are locked in key order.
  virtual std::string Key() const;
  // Polled objects: BeginPoll loads and locks the shared state, EndPoll stores and unlocks.
  // False when the state cannot be read; the object then counts as not signalled.
  virtual bool BeginPoll() { return true; }
  virtual void EndPoll() {}
  // Called once at the start of a wait, inside BeginPoll/EndPoll; `mark` is handed back to
  // Ready and Acquire of the same wait (a named event's pulse count).
  virtual void Mark(uint64_t& mark) { (void)mark; }
  // Under SyncLock: could `thread` take the object now, and take it. Acquire returns true
  // when the object was a mutex abandoned by its owner.
  virtual bool Ready(const std::shared_ptr<ThreadRecord>& thread, uint64_t mark) = 0;
  virtual bool Acquire(const std::shared_ptr<ThreadRecord>& thread, uint64_t mark) = 0;
};

// The waitable object a handle names (also GetCurrentThread/GetCurrentProcess); null with
// ERROR_INVALID_HANDLE for anything else.
std::shared_ptr<Waitable> LookupWaitable(HANDLE handle);

// After an in-process object became signalled, with SyncLock held: hands it to waiting
// threads in the order they started waiting, and wakes them.
void SyncSignalledLocked();

// The wait functions' core: WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i, WAIT_TIMEOUT or
// WAIT_FAILED (last error set).
DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD timeoutMs);

// Closes a handle of this area (event, mutex, semaphore, thread, process, snapshot, token):
// the handle goes at once, the object when its last user lets go; a named object stops
// existing machine-wide when no process holds a handle to it. FALSE with
// ERROR_INVALID_HANDLE for any other handle.
BOOL CloseKernelObject(HANDLE handle);
bool IsKernelObjectHandle(HANDLE handle);

}  // namespace winplat
