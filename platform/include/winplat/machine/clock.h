// The platform's one clock. GetTickCount, the system time, every time-out of a wait and
// every timer read it; everything that blocks until a moment blocks through ClockWait.
//
// Normally the clock follows real time. A test can drive it instead (clock_testing::Drive).
// Then time moves only
//   1. when a test calls clock_testing::Advance: the clock stops at every deadline on the
//      way, in order, and lets the threads due there run before it goes on, or
//   2. when every participating thread is blocked in ClockWait and one of them waits for a
//      time-out (Sleep, a wait's time-out): the clock moves the same way, one deadline at a
//      time, towards it. A message queue waiting for its next timer is no time-out: alone
//      it holds time still, so timers fire only as far as the test advances time.
// Participants are every thread that has called ClockWait or ClockJoin, and a thread made by
// CreateThread from the moment it is created (its creator joins too), until they end. A
// thread blocked anywhere else than ClockWait (a host join, a pipe read) counts as running and
// so holds time still; tests drive their threads with platform calls only.
// What follows from the rule:
//   - a lone thread's Sleep(100) returns at once and the clock reads 100 ms later; a single
//     thread can never hang on a finite time-out;
//   - while a test waits for another process (whose posts are polled for), a dialog's timers
//     do not race ahead;
//   - in a multi-threaded test time never moves while any thread still works, so deadlines
//     fire in the order of their times, whatever the host scheduler does;
//   - Advance moves time only once every other participant is blocked, and returns only once
//     they are blocked again, so the test sees what the woken threads did.
// Waits that poll state kept outside this process (named objects, other processes) count as
// blocked between polls: the other process runs outside simulated time, and a driven wait on
// it that is not satisfied at once times out after its time-out of simulated time.
#pragma once

#include <win/base.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

namespace winplat {

inline constexpr uint64_t kNoDeadline = UINT64_MAX;

// Milliseconds on the tick line; GetTickCount is its low 32 bits.
uint64_t ClockNowMs();
// UTC as a FILETIME count: 100 ns units since 1601-01-01.
uint64_t ClockNowFileTime();
// The deadline a time-out in milliseconds gives; INFINITE (0xFFFFFFFF) gives kNoDeadline.
uint64_t ClockDeadlineAfter(DWORD timeoutMs);

// Blocks the calling thread, which holds `lock`, until ready() is true or the clock reaches
// `deadline`; returns the last ready(). ready() is always called with `lock` held. Whoever
// changes what ready() reads calls ClockNotify() afterwards. With poll > 0 ready() is also
// re-checked after every `poll` of real time, for state that nobody here is told about.
bool ClockWait(std::unique_lock<std::mutex>& lock, uint64_t deadline, const std::function<bool()>& ready,
               std::chrono::milliseconds poll = std::chrono::milliseconds(0));
// What a wait's deadline is: a time-out the caller wants to pass, or only the moment
// something becomes due (a message queue's next timer), which moves no driven time.
enum class ClockDeadline { TimeOut, Due };
bool ClockWaitFor(std::unique_lock<std::mutex>& lock, uint64_t deadline, ClockDeadline kind,
                  const std::function<bool()>& ready, std::chrono::milliseconds poll = std::chrono::milliseconds(0));
// Wakes every ClockWait to re-check its condition.
void ClockNotify();

// The calling thread takes part in driven time until it ends (no effect when it already does).
void ClockJoin();
// For a thread about to be created: it counts from now on. The new thread calls
// ClockAdoptReservation first; if it cannot be created, the creator cancels.
void ClockReserve();
void ClockAdoptReservation();
void ClockCancelReservation();

namespace clock_testing {
// 2007-06-01 08:00:00 UTC, a fixed moment for driven tests.
inline constexpr uint64_t kDefaultStartFileTime = 128251584000000000ull;
// Switches to driven time, starting at the given tick and wall time. The next machine reload
// (every rvtest::MachineTest set-up and tear-down) returns to real time.
void Drive(uint64_t startTickMs = 1000000, uint64_t startFileTime = kDefaultStartFileTime);
void UseRealTime();
bool IsDriven();
// Waits until every other participant is blocked, moves driven time on deadline by deadline,
// waking the waiters due at each and letting them settle, and returns once every other
// participant is blocked again. The caller joins.
void Advance(uint64_t ms);
// The earliest deadline another thread waits for after now, once they all are blocked
// (kNoDeadline when none).
uint64_t NextDeadline();
}  // namespace clock_testing

}  // namespace winplat
