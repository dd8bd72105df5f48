// Named objects: one object per name machine-wide, seen through every handle to it.
#include <win/sync.h>
#include <winplat/machine/clock.h>
#include <winplat/sync/waitable.h>

#include <gtest/gtest.h>
#include <machine_fixture.h>

namespace {

using winplat::CloseKernelObject;

// Adds nothing to MachineTest. Unlike the other fixtures, it does not call clock_testing::Drive.
class NamedObjects : public rvtest::MachineTest {};

TEST_F(NamedObjects, SecondCreateOpensTheSameObjectWithAlreadyExists) {
  struct Kind {
    const char* what;
    HANDLE (*create)(const char* name);
    void (*signal)(HANDLE);
  } kinds[] = {
      {"event", [](const char* n) { return CreateEventA(nullptr, FALSE, FALSE, n); }, [](HANDLE h) { SetEvent(h); }},
      {"semaphore", [](const char* n) { return CreateSemaphoreA(nullptr, 0, 5, n); },
       [](HANDLE h) { ReleaseSemaphore(h, 1, nullptr); }},
      {"mutex", [](const char* n) { return CreateMutexA(nullptr, TRUE, n); }, [](HANDLE h) { ReleaseMutex(h); }},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    SetLastError(ERROR_ALREADY_EXISTS);  // a fresh create clears it
    HANDLE first = k.create("Global\\RvShared");
    ASSERT_TRUE(first);
    EXPECT_EQ(GetLastError(), 0u);
    HANDLE second = k.create("RvShared");  // the namespace prefix names the same object
    ASSERT_TRUE(second);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The second create returns a new handle to the existing object, not the same handle value.
    EXPECT_NE(first, second);
    k.signal(first);
    // A signal sent through first is seen through second. For the mutex, the first create owned
    // it, signal releases it, and this wait takes it again.
    EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseKernelObject(first);
    CloseKernelObject(second);
    // With the last handle gone the name is free again.
    HANDLE again = k.create("RvShared");
    // No SetLastError comes before this create, so only the create itself can replace the
    // ERROR_ALREADY_EXISTS left from the second create.
    EXPECT_EQ(GetLastError(), 0u);
    CloseKernelObject(again);
  }
}

TEST_F(NamedObjects, OpenFindsOnlyExistingNamesOfItsOwnKind) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"RvEvent");
  SetLastError(0);
  // A name that nobody has created fails with ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "RvMissing"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  SetLastError(0);
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "RvEvent"), nullptr);
  // The name exists but belongs to an event, so opening it as a mutex fails with
  // ERROR_INVALID_HANDLE. Creating a semaphore under that name, checked next, fails the same way.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_EQ(CreateSemaphoreA(nullptr, 1, 1, "RvEvent"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "rvevent"), nullptr);  // names are case-sensitive
  HANDLE opened = OpenEventA(EVENT_ALL_ACCESS, FALSE, "RvEvent");
  ASSERT_TRUE(opened);
  SetEvent(opened);
  // The event is manual-reset, so setting it through the opened handle leaves it signalled for the
  // creator's handle.
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseKernelObject(opened);
  CloseKernelObject(event);
  SetLastError(0);
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, nullptr), nullptr);
  // A null name passed to Open is refused as a bad parameter, not reported as not found.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(NamedObjects, NamedMutexKeepsOwnerRecursionAndItsRefusals) {
  HANDLE m = CreateMutexA(nullptr, TRUE, "RvMutex");
  HANDLE other = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "RvMutex");
  // m was created owned by this thread, so waiting through the second handle succeeds at once and
  // raises the recursion to 2. The two releases that follow, one through each handle, bring it
  // back to zero.
  EXPECT_EQ(WaitForSingleObject(other, 0), static_cast<DWORD>(WAIT_OBJECT_0));  // owner again
  EXPECT_TRUE(ReleaseMutex(other));
  EXPECT_TRUE(ReleaseMutex(m));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  // Created when it exists: opened, not owned.
  HANDLE third = CreateMutexA(nullptr, TRUE, "RvMutex");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The initial-owner TRUE has no effect on an existing mutex, so this thread does not own it and
  // the release fails.
  EXPECT_FALSE(ReleaseMutex(third));
  for (HANDLE h : {m, other, third}) CloseKernelObject(h);
}

struct Taker {
  HANDLE mutex;
  DWORD result = 0xDEAD;
};

// Takes the mutex and returns without releasing it, which leaves it owned by a thread that has
// ended.
DWORD WINAPI TakeAndEnd(LPVOID p) {
  auto* t = static_cast<Taker*>(p);
  t->result = WaitForSingleObject(t->mutex, INFINITE);
  return 0;
}

TEST_F(NamedObjects, NamedMutexOfAnEndedThreadIsAbandoned) {
  HANDLE m = CreateMutexA(nullptr, FALSE, "RvAbandoned");
  Taker taker{m};
  HANDLE t = CreateThread(nullptr, 0, TakeAndEnd, &taker, 0, nullptr);
  // The thread is joined before taker.result is read, so the result is final.
  WaitForSingleObject(t, INFINITE);
  CloseKernelObject(t);
  ASSERT_EQ(taker.result, static_cast<DWORD>(WAIT_OBJECT_0));
  // The owner has ended, so the wait returns at once with WAIT_ABANDONED and the calling thread
  // now owns the mutex. That ownership is why ReleaseMutex succeeds on the next line.
  EXPECT_EQ(WaitForSingleObject(m, 5000), static_cast<DWORD>(WAIT_ABANDONED));
  EXPECT_TRUE(ReleaseMutex(m));
  CloseKernelObject(m);
}

TEST_F(NamedObjects, PulseOfANamedEventReleasesAWaitThatBeganBeforeIt) {
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, "RvPulse");
  struct Pulser {
    HANDLE event;
  } pulser{e};
  // A lambda with no captures converts to the thread-routine pointer. Its 20 ms Sleep lets the
  // main thread begin waiting before the pulse.
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        Sleep(20);
        PulseEvent(static_cast<Pulser*>(p)->event);
        return 0;
      },
      &pulser, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(e, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // the pulse is used up
  WaitForSingleObject(t, INFINITE);
  CloseKernelObject(t);
  CloseKernelObject(e);
}

TEST_F(NamedObjects, OverlongNameIsRefused) {
  // The name is MAX_PATH characters long, not counting its terminator.
  std::string name(MAX_PATH, 'n');
  SetLastError(0);
  EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

}  // namespace
