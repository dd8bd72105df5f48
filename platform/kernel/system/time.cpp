/*
 * Serves the Windows time calls from the platform clock. GetTickCount truncates the millisecond
 * count to 32 bits, so it wraps every 2^32 ms. Sleep with 0 only yields. Otherwise it waits on the
 * clock until the deadline or until an end of the thread is requested, with ThreadCheckpoint
 * called on both sides of the wait. GetSystemTime goes through GetSystemTimeAsFileTime and
 * FileTimeToSystemTime. The local-time calls copy their input unchanged.
 */
#include <win/time.h>
#include <winplat/machine/clock.h>
#include <winplat/sync/waitable.h>

#include <sched.h>

// The simulated machine keeps its clock in UTC, so local time and system time agree.

DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(winplat::ClockNowMs()); }

void WINAPI Sleep(DWORD dwMilliseconds) {
  winplat::ThreadCheckpoint();
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  // The mutex is local and is used only to provide the lock that ClockWait takes.
  std::mutex lock;
  std::unique_lock guard(lock);
  // The predicate lets a requested thread end cut the wait short before the deadline.
  winplat::ClockWait(guard, winplat::ClockDeadlineAfter(dwMilliseconds), [] { return winplat::ThreadEndRequested(); });
  guard.unlock();
  winplat::ThreadCheckpoint();
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  if (!lpSystemTimeAsFileTime) return;
  uint64_t now = winplat::ClockNowFileTime();
  lpSystemTimeAsFileTime->dwLowDateTime = static_cast<DWORD>(now);
  lpSystemTimeAsFileTime->dwHighDateTime = static_cast<DWORD>(now >> 32);
}

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (!lpSystemTime) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  FileTimeToSystemTime(&now, lpSystemTime);
}

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) { GetSystemTime(lpSystemTime); }

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  if (!lpFileTime || !lpLocalFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpLocalFileTime = *lpFileTime;
  return TRUE;
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  return FileTimeToLocalFileTime(lpLocalFileTime, lpFileTime);
}

// The counter runs in 100 ns steps of the platform clock, so driven tests see it move with
// the ticks.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpFrequency->QuadPart = 10000000;
  return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (winplat::clock_testing::IsDriven()) {
    // When the clock is driven, the counter moves in whole-millisecond steps: 5 ms gives 50000.
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(winplat::ClockNowMs() * 10000);
  } else {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Monotonic nanoseconds are divided by 100 to match the 10 MHz frequency: 1.5 s gives
    // 15000000.
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
  }
  return TRUE;
}
