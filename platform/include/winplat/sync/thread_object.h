// What a thread handle stands for: a thread of this process, or the main thread of a
// process CreateProcess started.
#pragma once

#include <winplat/sync/waitable.h>

namespace winplat {

class ThreadObject : public Waitable {
 public:
  HandleKind Kind() const override { return HandleKind::Thread; }
  virtual DWORD Id() const = 0;
  // Under SyncLock for threads of this process.
  virtual bool Ended() = 0;
  virtual DWORD ExitCode() = 0;
  // Previous suspend count, or 0xFFFFFFFF with the last error set.
  virtual DWORD Resume() = 0;
  virtual BOOL Terminate(DWORD exitCode) = 0;

  bool Ready(const std::shared_ptr<ThreadRecord>&, uint64_t) override { return Ended(); }
  bool Acquire(const std::shared_ptr<ThreadRecord>&, uint64_t) override { return false; }
};

// ExitProcess and TerminateProcess on this process: every other thread stops at its next
// platform call, so none of them runs while the process winds down.
void BeginProcessExit();

}  // namespace winplat
