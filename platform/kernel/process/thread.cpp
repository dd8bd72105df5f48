/*
 * Provides Win32 threads on detached pthreads. CreateThread registers a LocalThread handle, and
 * Start launches Run and waits until the new thread has reported its id. Run waits while the
 * thread is suspended, then runs the start routine, and its Finish guard records the exit code and
 * wakes waiters however the thread leaves. Ending a thread from outside is cooperative: Terminate
 * marks the ThreadRecord, and the target ends itself at its next ThreadCheckpoint. Once
 * BeginProcessExit has been called, every thread except the one that called it stops at its next
 * checkpoint. Thread state shared between threads is read and written under SyncLock.
 */
#include <win/sync.h>
#include <winplat/machine/clock.h>
#include <winplat/sync/thread_object.h>

#include <pthread.h>
#include <unistd.h>

namespace winplat {
namespace {

// Set by BeginProcessExit. While it is true, every thread other than g_endingThread is treated as
// ending.
std::atomic<bool> g_processEnding{false};
std::atomic<pthread_t> g_endingThread{};

// Ends when the host thread does: mutexes it still owns are abandoned from then on.
struct RecordHolder {
  std::shared_ptr<ThreadRecord> record;
  // Also runs for threads not started by CreateThread, such as the main thread, if they ever
  // called CurrentThreadRecord.
  ~RecordHolder() {
    if (!record) return;
    std::lock_guard guard(SyncLock());
    record->alive = false;
    SyncSignalledLocked();
  }
};
thread_local RecordHolder t_record;

class LocalThread : public ThreadObject {
 public:
  LocalThread(LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended)
      : start_(start), parameter_(parameter), suspendCount_(suspended ? 1 : 0) {}

  // Returns 0 until Start has created the record.
  DWORD Id() const override { return record_ ? record_->tid : 0; }
  bool Ended() override { return ended_; }
  DWORD ExitCode() override { return ended_ ? exitCode_ : STILL_ACTIVE; }

  // Returns the count from before the call and never takes it below zero. For example, a count of
  // 1 gives 1, leaves 0 and wakes the thread waiting in Run.
  DWORD Resume() override {
    std::lock_guard guard(SyncLock());
    DWORD previous = suspendCount_;
    if (suspendCount_ > 0 && --suspendCount_ == 0) ClockNotify();
    return previous;
  }

  // Ending the calling thread does not return. Otherwise only the first request's code is kept,
  // through the exchange, and ClockNotify wakes the target if it is waiting, so that it sees the
  // request.
  BOOL Terminate(DWORD exitCode) override {
    std::unique_lock guard(SyncLock());
    if (ended_) return TRUE;
    if (record_->tid == CurrentThreadRecord()->tid) {
      guard.unlock();
      EndCurrentThread(exitCode);
    }
    if (!record_->endRequested.exchange(true)) record_->endCode = exitCode;
    guard.unlock();
    ClockNotify();
    return TRUE;
  }

  // Takes over the heap-held shared pointer from Start, which keeps the LocalThread alive as long
  // as this thread runs.
  static void* Run(void* arg) {
    auto* passed = static_cast<std::shared_ptr<LocalThread>*>(arg);
    std::shared_ptr<LocalThread> self = std::move(*passed);
    delete passed;
    ClockAdoptReservation();
    t_record.record = self->record_;
    self->record_->tid = static_cast<DWORD>(gettid());
    // Set after the tid is stored, because Start reads the tid as soon as it sees this flag.
    self->started_ = true;
    // Runs on the way out, also when ExitThread unwinds the stack.
    struct Finish {
      LocalThread* thread;
      ~Finish() {
        std::lock_guard guard(SyncLock());
        thread->record_->alive = false;
        // The end code of a Terminate request takes precedence over the routine's return value or
        // ExitThread's code.
        thread->exitCode_ = thread->record_->endRequested ? thread->record_->endCode.load() : thread->record_->exitCode;
        thread->ended_ = true;
        SyncSignalledLocked();
      }
    } finish{self.get()};
    {
      std::unique_lock guard(SyncLock());
      // A suspended thread waits here. A Terminate request also releases it, so it can end without
      // having been resumed.
      ClockWait(guard, kNoDeadline, [&] { return self->suspendCount_ == 0 || self->record_->endRequested; });
    }
    // Ends the thread here, before its routine runs, if an end was requested while it waited.
    ThreadCheckpoint();
    self->record_->exitCode = self->start_(self->parameter_);
    return nullptr;
  }

  // ClockJoin and ClockReserve come before the thread exists, and Run adopts the reservation. If
  // creation fails, the reservation is cancelled and CreateThread removes the handle.
  HANDLE Start(LPDWORD threadId) {
    record_ = std::make_shared<ThreadRecord>();
    auto* arg = new std::shared_ptr<LocalThread>(std::static_pointer_cast<LocalThread>(Self()));
    ClockJoin();
    ClockReserve();
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, &LocalThread::Run, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
      delete arg;
      ClockCancelReservation();
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // The id is known once the thread runs; it does so at once, suspended or not.
    while (!started_) sched_yield();
    if (threadId) *threadId = record_->tid;
    return handle_;
  }

  // self_ is a weak pointer set by CreateThread, so the object does not hold itself alive.
  std::shared_ptr<HandleObject> Self() { return self_.lock(); }
  std::weak_ptr<HandleObject> self_;
  HANDLE handle_ = nullptr;

 private:
  LPTHREAD_START_ROUTINE start_;
  LPVOID parameter_;
  DWORD suspendCount_;
  std::shared_ptr<ThreadRecord> record_;
  std::atomic<bool> started_{false};
  bool ended_ = false;
  DWORD exitCode_ = 0;
};

// GetCurrentThread's pseudo-handle, and its process counterpart, as Windows numbers them.
constexpr uint32_t kCurrentThreadId = 0xFFFFFFFE;

}  // namespace

// Threads not started by CreateThread get their record the first time it is asked for.
std::shared_ptr<ThreadRecord> CurrentThreadRecord() {
  if (!t_record.record) {
    auto record = std::make_shared<ThreadRecord>();
    record->tid = static_cast<DWORD>(gettid());
    t_record.record = record;
  }
  return t_record.record;
}

// Does not return; Run's Finish guard records the code for threads started by CreateThread.
void EndCurrentThread(DWORD exitCode) {
  CurrentThreadRecord()->exitCode = exitCode;
  pthread_exit(nullptr);
}

// During process exit, every thread other than the one ending the process is told to end.
bool ThreadEndRequested() {
  if (g_processEnding && !pthread_equal(g_endingThread.load(), pthread_self())) return true;
  return t_record.record && t_record.record->endRequested;
}

void ThreadCheckpoint() {
  if (g_processEnding && !pthread_equal(g_endingThread.load(), pthread_self())) {
    for (;;) pause();  // the process is going; this thread must not touch its state any more
  }
  auto& record = t_record.record;
  // Ends the thread with the code of the first Terminate request.
  if (record && record->endRequested) EndCurrentThread(record->endCode);
}

void BeginProcessExit() {
  // The thread is stored before the flag is set, so a thread that sees the flag also sees which
  // thread is exempt.
  g_endingThread = pthread_self();
  g_processEnding = true;
  ClockNotify();
}

}  // namespace winplat

using namespace winplat;

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId) {
  // A thread that is being ended stops here instead of starting another thread.
  ThreadCheckpoint();
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<LocalThread>(lpStartAddress, lpParameter, (dwCreationFlags & CREATE_SUSPENDED) != 0);
  thread->self_ = thread;
  // The handle is registered before Start, because Start returns handle_ and needs Self().
  thread->handle_ = AddHandle<HANDLE>(thread);
  HANDLE handle = thread->Start(lpThreadId);
  if (!handle) HandleTable::Instance().Remove(HandleId(thread->handle_), HandleKind::Thread);
  return handle;
}

void WINAPI ExitThread(DWORD dwExitCode) { EndCurrentThread(dwExitCode); }

HANDLE WINAPI GetCurrentThread(void) { return MakeHandle<HANDLE>(kCurrentThreadId); }

DWORD WINAPI GetCurrentThreadId(void) { return CurrentThreadRecord()->tid; }

namespace {
std::shared_ptr<ThreadObject> LookupThread(HANDLE h) {
  return LookupHandle<ThreadObject>(h, HandleKind::Thread);
}
}  // namespace

// The current-thread pseudo-handle always reports STILL_ACTIVE.
BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  if (HandleId(hThread) == kCurrentThreadId) {
    if (lpExitCode) *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto thread = LookupThread(hThread);
  if (!thread) return FALSE;
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(SyncLock());
  *lpExitCode = thread->ExitCode();
  return TRUE;
}

DWORD WINAPI ResumeThread(HANDLE hThread) {
  // The current thread is running, so resuming it reports a previous count of 0.
  if (HandleId(hThread) == kCurrentThreadId) return 0;
  auto thread = LookupThread(hThread);
  return thread ? thread->Resume() : 0xFFFFFFFF;
}

BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode) {
  // Terminating the current-thread pseudo-handle ends the caller and does not return.
  if (HandleId(hThread) == kCurrentThreadId) EndCurrentThread(dwExitCode);
  auto thread = LookupThread(hThread);
  return thread ? thread->Terminate(dwExitCode) : FALSE;
}
