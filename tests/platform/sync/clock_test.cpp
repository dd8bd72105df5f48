// Driven time: time moves only when the test advances it or every thread is blocked.
#include <win/sync.h>
#include <winplat/machine/clock.h>
#include <winplat/sync/waitable.h>

#include <gtest/gtest.h>
#include <machine_fixture.h>

#include <vector>

namespace {

using winplat::CloseKernelObject;

// Every test starts with the clock driven from kStart, so each expected tick count is kStart plus
// the simulated milliseconds that passed. cs_ is shared by the helper threads; it is initialized
// after the machine is set up and deleted before the machine is torn down.
class DrivenClock : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    winplat::clock_testing::Drive(kStart);
    InitializeCriticalSection(&cs_);
  }
  void TearDown() override {
    DeleteCriticalSection(&cs_);
    MachineTest::TearDown();
  }
  static constexpr DWORD kStart = 100000;
  CRITICAL_SECTION cs_;
};

TEST_F(DrivenClock, LoneThreadSleepsAndTimesOutWithoutRealWaiting) {
  // With a single thread, each Sleep or wait blocks every thread, so time jumps straight to its
  // deadline: 100000 + 250 here, and the 500 ms time-out that follows brings it to kStart + 750.
  Sleep(250);
  EXPECT_EQ(GetTickCount(), kStart + 250);
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 500), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(GetTickCount(), kStart + 750);
  // A named object is polled: not there at once, it times out after its simulated time-out.
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, "DrivenSemaphore");
  // The 2 ms time-out adds exactly 2, so kStart + 750 becomes kStart + 752.
  EXPECT_EQ(WaitForSingleObject(semaphore, 2), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(GetTickCount(), kStart + 752);
  CloseKernelObject(semaphore);
  CloseKernelObject(event);
}

// Holds the arguments for one sleeping thread. All three sleepers share cs and woke, so each
// append to woke must happen under the lock.
struct Sleeper {
  DWORD ms;
  CRITICAL_SECTION* cs;
  std::vector<std::pair<DWORD, DWORD>>* woke;  // (sleep, tick on waking)
};

// The thread sleeps first and then appends (sleep, tick) under the shared critical section, so the
// order of entries in woke is the order in which the threads woke.
DWORD WINAPI SleepAndRecord(LPVOID p) {
  auto* s = static_cast<Sleeper*>(p);
  Sleep(s->ms);
  EnterCriticalSection(s->cs);
  s->woke->emplace_back(s->ms, GetTickCount());
  LeaveCriticalSection(s->cs);
  return 0;
}

TEST_F(DrivenClock, ThreadsWakeInTheOrderOfTheirDeadlines) {
  std::vector<std::pair<DWORD, DWORD>> woke;
  Sleeper sleepers[] = {{300, &cs_, &woke}, {100, &cs_, &woke}, {200, &cs_, &woke}};
  HANDLE threads[3];
  // The threads are started in the order 300, 100, 200, but expected is sorted by deadline. This
  // shows that waking follows deadlines, not creation order, and that each thread wakes at exactly
  // kStart + its sleep.
  for (int i = 0; i < 3; ++i) threads[i] = CreateThread(nullptr, 0, SleepAndRecord, &sleepers[i], 0, nullptr);
  // The main thread blocks here with INFINITE, so every thread is blocked and the clock may jump
  // to the next sleeper's deadline.
  ASSERT_EQ(WaitForMultipleObjects(3, threads, TRUE, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  std::vector<std::pair<DWORD, DWORD>> expected = {{100, kStart + 100}, {200, kStart + 200}, {300, kStart + 300}};
  EXPECT_EQ(woke, expected);
  for (HANDLE t : threads) CloseKernelObject(t);
}

struct Setter {
  HANDLE event;
  DWORD delay;
};

DWORD WINAPI SleepThenSet(LPVOID p) {
  auto* s = static_cast<Setter*>(p);
  Sleep(s->delay);
  SetEvent(s->event);
  return 0;
}

TEST_F(DrivenClock, WaitEndsWhenAnotherThreadSignalsBeforeTheTimeOut) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  Setter setter{event, 100};
  HANDLE thread = CreateThread(nullptr, 0, SleepThenSet, &setter, 0, nullptr);
  // The setter's 100 ms Sleep ends first and sets the auto-reset event, so the wait returns at
  // kStart + 100, well before its 1000 ms time-out.
  EXPECT_EQ(WaitForSingleObject(event, 1000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(GetTickCount(), kStart + 100);
  // The setter thread is joined before closing, because it reads setter from this stack frame.
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseKernelObject(thread);
  CloseKernelObject(event);
}

struct TimedWaiter {
  HANDLE event;
  // The result starts at 0xDEAD, which no wait result equals, so the test can tell whether the
  // wait has returned yet. The field is volatile because another thread writes it.
  volatile DWORD result = 0xDEAD;
};

DWORD WINAPI WaitASecond(LPVOID p) {
  auto* w = static_cast<TimedWaiter*>(p);
  w->result = WaitForSingleObject(w->event, 1000);
  return 0;
}

TEST_F(DrivenClock, AdvanceWakesWhatIsDueAndReturnsOnceTheThreadsSettled) {
  TimedWaiter waiter{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HANDLE thread = CreateThread(nullptr, 0, WaitASecond, &waiter, 0, nullptr);
  // 999 ms leaves the one-second wait one millisecond short of its deadline. The next Advance(1)
  // reaches it, and Advance returns only after the woken thread has stored its result.
  winplat::clock_testing::Advance(999);
  EXPECT_EQ(waiter.result, 0xDEADu);
  winplat::clock_testing::Advance(1);
  EXPECT_EQ(waiter.result, static_cast<DWORD>(WAIT_TIMEOUT));
  // A zero time-out wait on the thread succeeds, which shows the thread had already ended when
  // Advance returned.
  EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseKernelObject(thread);
  CloseKernelObject(waiter.event);
}

struct Holder {
  CRITICAL_SECTION* cs;
  DWORD enteredAt = 0;
};

DWORD WINAPI HoldWhileSleeping(LPVOID p) {
  auto* h = static_cast<Holder*>(p);
  EnterCriticalSection(h->cs);
  Sleep(100);
  LeaveCriticalSection(h->cs);
  return 0;
}

DWORD WINAPI EnterLater(LPVOID p) {
  auto* h = static_cast<Holder*>(p);
  Sleep(50);
  EnterCriticalSection(h->cs);
  h->enteredAt = GetTickCount();
  LeaveCriticalSection(h->cs);
  return 0;
}

// A thread waiting for a critical section counts as blocked, so the holder's Sleep can end.
TEST_F(DrivenClock, CriticalSectionWaiterDoesNotHoldTimeStill) {
  Holder holder{&cs_};
  HANDLE threads[2] = {CreateThread(nullptr, 0, HoldWhileSleeping, &holder, 0, nullptr),
                       CreateThread(nullptr, 0, EnterLater, &holder, 0, nullptr)};
  ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  // Trace: the holder enters at kStart and sleeps 100 ms. The other thread sleeps 50 ms, then
  // blocks on the section at kStart + 50. With both threads blocked, time moves to kStart + 100,
  // the holder leaves, and the other thread enters at exactly kStart + 100.
  EXPECT_EQ(holder.enteredAt, kStart + 100);
  for (HANDLE t : threads) CloseKernelObject(t);
}

}  // namespace
