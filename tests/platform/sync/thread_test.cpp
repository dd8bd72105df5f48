/*
 * Checks thread creation, suspension and resumption, exit codes from a return or ExitThread,
 * termination, pseudo handles and thread-local storage, all under a driven clock. Each thread gets
 * a small struct through its start parameter, writes what it observed into it, and the main thread
 * reads the struct only after joining the thread.
 */
#include <win/sync.h>
#include <winplat/machine/clock.h>
#include <winplat/sync/waitable.h>

#include <gtest/gtest.h>
#include <machine_fixture.h>

#include <atomic>

namespace {

using winplat::CloseKernelObject;

class Threads : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    winplat::clock_testing::Drive();
  }
};

// ran counts how many times RunJob ran and tid records the thread's id. exitWith and
// callExitThread choose how the thread ends.
struct Job {
  std::atomic<int> ran{0};
  DWORD tid = 0;
  DWORD exitWith = 0;
  bool callExitThread = false;
};

DWORD WINAPI RunJob(LPVOID p) {
  auto* job = static_cast<Job*>(p);
  job->tid = GetCurrentThreadId();
  ++job->ran;
  if (job->callExitThread) ExitThread(job->exitWith);
  // The return adds 1, so the exit code shows which path ended the thread: 8 for a return of 7 +
  // 1, or 7 straight from ExitThread.
  return job->exitWith + 1;
}

TEST_F(Threads, SuspendedThreadRunsOnResumeAndLeavesItsExitCode) {
  struct Case {
    bool exitThread;
    DWORD expected;
  } cases[] = {{false, 8}, {true, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exitThread);
    Job job;
    job.exitWith = 7;
    job.callExitThread = c.exitThread;
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, RunJob, &job, CREATE_SUSPENDED, &id);
    ASSERT_TRUE(t);
    EXPECT_NE(id, 0u);
    // The thread is still suspended, so the 100 ms wait times out and the job has not run.
    EXPECT_EQ(WaitForSingleObject(t, 100), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(job.ran, 0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    // The call returns the previous suspend count, which is 1 for a thread created suspended.
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(job.ran, 1);
    EXPECT_EQ(job.tid, id);
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, c.expected);
    // The thread has ended and was not suspended, so the previous count returned is 0.
    EXPECT_EQ(ResumeThread(t), 0u);
    CloseKernelObject(t);
  }
}

DWORD WINAPI SleepForever(LPVOID p) {
  // The first increment shows the thread started. The second runs only if Sleep returns.
  ++*static_cast<std::atomic<int>*>(p);
  Sleep(INFINITE);
  ++*static_cast<std::atomic<int>*>(p);  // never reached
  return 0;
}

TEST_F(Threads, TerminatedThreadEndsAtItsNextPlatformCall) {
  std::atomic<int> steps{0};
  HANDLE t = CreateThread(nullptr, 0, SleepForever, &steps, 0, nullptr);
  winplat::clock_testing::Advance(0);  // asleep now
  EXPECT_TRUE(TerminateThread(t, 42));
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  // steps is 1, so the thread was ended inside Sleep and never reached the code after it.
  EXPECT_EQ(steps, 1);
  CloseKernelObject(t);

  // Terminated while still suspended: it never runs.
  Job job;
  t = CreateThread(nullptr, 0, RunJob, &job, CREATE_SUSPENDED, nullptr);
  EXPECT_TRUE(TerminateThread(t, 5));
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(job.ran, 0);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 5u);
  CloseKernelObject(t);
}

TEST_F(Threads, PseudoHandlesAndBadHandles) {
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  // The calling thread cannot end while it waits on itself, so the wait times out.
  EXPECT_EQ(WaitForSingleObject(GetCurrentThread(), 10), static_cast<DWORD>(WAIT_TIMEOUT));
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  SetLastError(0);
  EXPECT_FALSE(GetExitCodeThread(e, &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // ResumeThread fails on a handle that is not a thread by returning (DWORD)-1.
  EXPECT_EQ(ResumeThread(e), 0xFFFFFFFFu);
  EXPECT_FALSE(TerminateThread(e, 0));
  CloseKernelObject(e);
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

struct TlsProbe {
  DWORD index;
  // Starts non-null, so a null value shows that the probe thread read its own empty slot.
  void* seen = reinterpret_cast<void*>(1);
};

TEST_F(Threads, TlsValuesArePerThreadAndClearedByFree) {
  DWORD index = TlsAlloc();
  ASSERT_NE(index, TLS_OUT_OF_INDEXES);
  int mine = 0;
  EXPECT_TRUE(TlsSetValue(index, &mine));
  TlsProbe probe{index};
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* pr = static_cast<TlsProbe*>(p);
        pr->seen = TlsGetValue(pr->index);
        return 0;
      },
      &probe, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  CloseKernelObject(t);
  // The new thread sees null in the slot, while the main thread still sees its own value.
  EXPECT_EQ(probe.seen, nullptr);
  EXPECT_EQ(TlsGetValue(index), &mine);
  EXPECT_TRUE(TlsFree(index));
  SetLastError(0);
  EXPECT_EQ(TlsGetValue(index), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD again = TlsAlloc();
  // The error is preset so that the 0 checked next must have been written by TlsGetValue for a
  // valid, empty slot.
  SetLastError(ERROR_INVALID_PARAMETER);
  EXPECT_EQ(TlsGetValue(again), nullptr);  // nothing left over from the last allocation
  EXPECT_EQ(GetLastError(), 0u);
  TlsFree(again);
  // A second free of the same index fails.
  EXPECT_FALSE(TlsFree(again));
}

}  // namespace
