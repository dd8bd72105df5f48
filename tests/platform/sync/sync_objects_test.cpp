// Events, mutexes, semaphores and the wait functions within one process.
#include <win/sync.h>
#include <winplat/machine/clock.h>
#include <winplat/sync/waitable.h>

#include <gtest/gtest.h>
#include <machine_fixture.h>

namespace {

using winplat::CloseKernelObject;
// Stored as a DWORD so that EXPECT_EQ compares like types without a cast at each use.
constexpr DWORD kTimeout = WAIT_TIMEOUT;

// Drive() with no argument puts the clock under the test's control. Time-outs such as 50, 100 or
// 5000 ms then pass as soon as every thread is blocked, instead of in real time.
class SyncObjects : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    winplat::clock_testing::Drive();
  }
};

TEST_F(SyncObjects, AutoResetEventReleasesOneWaitManualResetStaysSet) {
  struct Case {
    BOOL manual;
    DWORD second;
  } cases[] = {{FALSE, kTimeout}, {TRUE, WAIT_OBJECT_0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manual);
    HANDLE e = CreateEventW(nullptr, c.manual, FALSE, nullptr);
    ASSERT_TRUE(e);
    // Every event is created non-signalled, so the first zero time-out wait times out.
    EXPECT_EQ(WaitForSingleObject(e, 0), kTimeout);
    EXPECT_TRUE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(e, 0), c.second);
    EXPECT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), kTimeout);
    // A pulse with nobody waiting leaves the event reset.
    EXPECT_TRUE(PulseEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), kTimeout);
    CloseKernelObject(e);
  }
}

struct Waiter {
  HANDLE event;
  // Holds 0xDEAD until the wait returns. It is volatile because the waiter thread writes it while
  // the main thread reads it.
  volatile DWORD result = 0xDEAD;
};

// Waits at most 5000 ms, so a waiter that the pulse does not release ends with WAIT_TIMEOUT, and
// its thread can still be joined.
DWORD WINAPI WaitForever(LPVOID p) {
  auto* w = static_cast<Waiter*>(p);
  w->result = WaitForSingleObject(w->event, 5000);
  return 0;
}

TEST_F(SyncObjects, PulseReleasesTheWaitingThreadsOneForAutoReset) {
  struct Case {
    BOOL manual;
    int released;
  } cases[] = {{FALSE, 1}, {TRUE, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manual);
    HANDLE e = CreateEventA(nullptr, c.manual, FALSE, nullptr);
    Waiter waiters[2] = {{e}, {e}};
    HANDLE threads[2];
    for (int i = 0; i < 2; ++i) threads[i] = CreateThread(nullptr, 0, WaitForever, &waiters[i], 0, nullptr);
    winplat::clock_testing::Advance(0);  // both are waiting now
    EXPECT_TRUE(PulseEvent(e));
    // This lets the released threads run and store their results before the test counts them.
    winplat::clock_testing::Advance(0);
    int released = 0;
    // An auto-reset pulse releases exactly one of the two waiters, while a manual-reset pulse
    // releases both. In either case the event is left reset.
    for (auto& w : waiters) released += w.result == WAIT_OBJECT_0;
    EXPECT_EQ(released, c.released);
    EXPECT_EQ(WaitForSingleObject(e, 0), kTimeout);
    // The waiter left behind times out after 5000 simulated ms, which pass once this INFINITE join
    // blocks the last running thread.
    ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    for (auto& w : waiters) EXPECT_NE(w.result, 0xDEADu);
    for (HANDLE t : threads) CloseKernelObject(t);
    CloseKernelObject(e);
  }
}

TEST_F(SyncObjects, WaitAnyGivesTheLowestSignalledIndexWaitAllTakesAllOrNothing) {
  HANDLE e[3];
  for (auto& h : e) h = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // No event is set, so even a wait-any times out after its 10 ms.
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 10), kTimeout);
  SetEvent(e[2]);
  SetEvent(e[1]);
  // e[1] and e[2] are both set. Wait-any returns the lowest signalled index, 1, and consumes only
  // that auto-reset event, so the next call returns 2.
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0 + 2));

  SetEvent(e[0]);
  SetEvent(e[1]);
  // Two of three: the wait-all fails and consumes neither.
  EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 100), kTimeout);
  // e[0] is still set, which shows the failed wait-all consumed nothing. This wait consumes it, so
  // it is set again next.
  EXPECT_EQ(WaitForSingleObject(e[0], 0), static_cast<DWORD>(WAIT_OBJECT_0));
  SetEvent(e[0]);
  SetEvent(e[2]);
  EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  // The successful wait-all consumed all three auto-reset events.
  for (auto& h : e) EXPECT_EQ(WaitForSingleObject(h, 0), kTimeout);
  for (auto& h : e) CloseKernelObject(h);
}

TEST_F(SyncObjects, BadArgumentsAndHandlesFail) {
  HANDLE e = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  HANDLE dup[2] = {e, e};
  HANDLE many[MAXIMUM_WAIT_OBJECTS + 1];
  // many holds MAXIMUM_WAIT_OBJECTS + 1 copies of e, one more than a wait may take.
  for (auto& h : many) h = e;
  HANDLE stale = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  // stale is closed before it is used, so it names no object.
  CloseKernelObject(stale);
  struct Case {
    const char* what;
    DWORD count;
    const HANDLE* handles;
    BOOL all;
    DWORD error;
  } cases[] = {
      {"no handles", 0, dup, FALSE, ERROR_INVALID_PARAMETER},
      {"more than 64", MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, ERROR_INVALID_PARAMETER},
      {"duplicate in wait-all", 2, dup, TRUE, ERROR_INVALID_PARAMETER},
      {"closed handle", 1, &stale, FALSE, ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    // Each bad case fails the whole call with WAIT_FAILED and sets the error listed for it.
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Duplicates are allowed in a wait-any. e is manual-reset and created set, so the result is
  // index 0.
  EXPECT_EQ(WaitForMultipleObjects(2, dup, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  SetLastError(0);
  // The handles are valid but of the wrong kind: setting a mutex, releasing an event as a mutex
  // and posting to a mutex as a semaphore all fail.
  EXPECT_FALSE(SetEvent(m));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReleaseMutex(e));
  EXPECT_FALSE(ReleaseSemaphore(m, 1, nullptr));
  // Closing a handle a second time fails.
  EXPECT_FALSE(CloseKernelObject(stale));
  CloseKernelObject(m);
  CloseKernelObject(e);
}

struct MutexUser {
  HANDLE mutex;
  DWORD result = 0xDEAD;
  bool release = false;
};

// Tries to take the mutex without waiting. With release set it then calls ReleaseMutex, so a
// successful take leaves the mutex free again.
DWORD WINAPI TakeMutex(LPVOID p) {
  auto* u = static_cast<MutexUser*>(p);
  u->result = WaitForSingleObject(u->mutex, 0);
  if (u->release) ReleaseMutex(u->mutex);
  return 0;
}

// Runs TakeMutex on a new thread and joins it, so the result is final when read.
DWORD RunOnThread(MutexUser* user) {
  HANDLE t = CreateThread(nullptr, 0, TakeMutex, user, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  CloseKernelObject(t);
  return user->result;
}

TEST_F(SyncObjects, MutexIsRecursiveForItsOwnerOnly) {
  HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
  // The initial ownership plus this wait make a recursion count of 2. The other thread is refused
  // until both releases have been made.
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  MutexUser other{m, 0xDEAD, true};
  EXPECT_EQ(RunOnThread(&other), kTimeout);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(RunOnThread(&other), kTimeout);  // still owned once
  EXPECT_TRUE(ReleaseMutex(m));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  // Now that the mutex is free, the other thread takes it, and its release flag frees it again.
  EXPECT_EQ(RunOnThread(&other), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseKernelObject(m);
}

TEST_F(SyncObjects, MutexOfAThreadThatEndedIsAbandonedOnce) {
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  MutexUser quitter{m};  // takes it and ends without releasing
  ASSERT_EQ(RunOnThread(&quitter), static_cast<DWORD>(WAIT_OBJECT_0));
  HANDLE both[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), m};
  // The event at index 0 is not set and the mutex at index 1 is abandoned, so the result is
  // WAIT_ABANDONED_0 + 1, and this thread now owns the mutex.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), static_cast<DWORD>(WAIT_ABANDONED_0 + 1));
  // Now ours, and no longer abandoned.
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(ReleaseMutex(m));
  CloseKernelObject(both[0]);
  CloseKernelObject(m);
}

TEST_F(SyncObjects, SemaphoreCountsAndRefusesPostsBeyondItsMaximum) {
  HANDLE s = CreateSemaphoreA(nullptr, 2, 3, nullptr);
  EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  // Two takes brought the count from 2 to 0, so a third wait times out after its 50 ms.
  EXPECT_EQ(WaitForSingleObject(s, 50), kTimeout);
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(previous, 0);
  previous = -1;
  SetLastError(0);
  // The count is 2 and the maximum 3, so a post of 2 would make 4. It is refused, and previous is
  // left unwritten at -1.
  EXPECT_FALSE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  EXPECT_EQ(previous, -1);
  EXPECT_TRUE(ReleaseSemaphore(s, 1, &previous));
  // A post of 1 brings the count to exactly the maximum of 3, and previous reports the 2 it had
  // before.
  EXPECT_EQ(previous, 2);
  SetLastError(0);
  EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseKernelObject(s);

  // The pairs are {initial, maximum}: a maximum of zero, a negative initial count, and an initial
  // count above the maximum.
  const LONG bad[][2] = {{0, 0}, {-1, 1}, {2, 1}};
  for (auto& b : bad) {
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreA(nullptr, b[0], b[1], nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST_F(SyncObjects, CriticalSectionIsRecursiveAndExcludesOthers) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  // Two entries by the same thread are counted in RecursionCount instead of blocking.
  EXPECT_EQ(cs.RecursionCount, 2);
  struct Probe {
    CRITICAL_SECTION* cs;
    // got starts TRUE, so a FALSE proves that the probe thread's try was refused.
    BOOL got = TRUE;
  } probe{&cs};
  // Leaves at once if it got in, so the section is free again for the main thread.
  auto tryEnter = [](LPVOID p) -> DWORD {
    auto* pr = static_cast<Probe*>(p);
    pr->got = TryEnterCriticalSection(pr->cs);
    if (pr->got) LeaveCriticalSection(pr->cs);
    return 0;
  };
  auto run = [&] {
    HANDLE t = CreateThread(nullptr, 0, tryEnter, &probe, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
    CloseKernelObject(t);
    return probe.got;
  };
  EXPECT_FALSE(run());
  LeaveCriticalSection(&cs);
  // One Leave still leaves a count of 1, so the section stays owned and other threads are still
  // kept out.
  EXPECT_FALSE(run());
  LeaveCriticalSection(&cs);
  EXPECT_TRUE(run());
  DeleteCriticalSection(&cs);
}

}  // namespace
