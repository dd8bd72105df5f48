// Messages: re-entrant and cross-thread sends, posts from other threads, the queue's order
// and filters, WM_QUIT, time-outs, broadcasts, and timers on the driven clock.
#include "user_fixture.h"

#include <win/test_robot.h>
#include <winplat/machine/clock.h>

#include <atomic>

using namespace usertest;

namespace {

// Adds nothing to UserTest; the fixture is named for the group.
class Messaging : public UserTest {};

// NestingProc keeps these: g_depth is the current nesting of WM_USER, and g_maxDepth is the
// deepest reached, reset by the test that reads it.
int g_depth = 0, g_maxDepth = 0;
// Thread that last handled WM_USER, so tests can see where a send ran.
DWORD g_handledOn = 0;
// A window on the main thread that WM_USER + 1 sends back to.
HWND g_other = nullptr;

// WM_USER with wParam n sends itself n − 1 and adds 1, so it returns n and nests n + 1 deep: 5
// gives 5 at depth 6.
LRESULT CALLBACK NestingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) {
    g_handledOn = GetCurrentThreadId();
    ++g_depth;
    g_maxDepth = std::max(g_maxDepth, g_depth);
    LRESULT r = wParam > 0 ? SendMessageW(hwnd, WM_USER, wParam - 1, 0) + 1 : 0;
    --g_depth;
    return r;
  }
  // With wParam 2, the back send returns 2, so the result is 1002.
  if (msg == WM_USER + 1) return SendMessageW(g_other, WM_USER, 2, 0) + 1000;  // sends back across threads
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Each call makes a new window of the class, owned by the calling thread.
HWND NestingWindow() {
  static bool registered = false;
  WNDCLASSW wc{};
  wc.lpfnWndProc = NestingProc;
  wc.lpszClassName = u"RvNesting";
  // Registers on the first call, and again whenever GetClassInfoW no longer finds the class.
  if (!registered || !GetClassInfoW(nullptr, u"RvNesting", &wc)) RegisterClassW(&wc), registered = true;
  return CreateWindowExW(0, u"RvNesting", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(Messaging, SendMessageIsSynchronousAndReentrant) {
  HWND w = NestingWindow();
  g_maxDepth = 0;
  EXPECT_EQ(SendMessageW(w, WM_USER, 5, 0), 5);
  EXPECT_EQ(g_maxDepth, 6);
}

// Shared with the worker; main reads result only after its loop has ended.
struct CrossThread {
  HWND mainWindow = nullptr;
  LRESULT result = 0;
  DWORD mainTid = 0;
};

DWORD WINAPI SendFromWorker(LPVOID p) {
  auto* c = static_cast<CrossThread*>(p);
  c->result = SendMessageW(c->mainWindow, WM_USER, 3, 0);
  // Posted after the send has returned, so result is written before main's GetMessage loop ends on
  // this WM_QUIT carrying 7.
  PostThreadMessageW(c->mainTid, WM_QUIT, 7, 0);
  return 0;
}

TEST_F(Messaging, ASendFromAnotherThreadRunsOnTheOwnerThreadWhileItWaitsForMessages) {
  CrossThread c{NestingWindow(), 0, GetCurrentThreadId()};
  MSG m;
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before the worker posts
  HANDLE t = CreateThread(nullptr, 0, SendFromWorker, &c, 0, nullptr);
  // Reset so the check below proves the handler ran during this test.
  g_handledOn = 0;
  while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
  // After the loop, m holds the WM_QUIT, whose wParam is the worker's 7.
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(c.result, 3);
  // The send came from the worker, but the procedure ran on main while main waited in GetMessage.
  EXPECT_EQ(g_handledOn, GetCurrentThreadId());
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
}

// Hands the worker's window to the main thread; ready is set once that window exists.
struct Worker {
  HWND window = nullptr;
  HANDLE ready = nullptr;
};

DWORD WINAPI WorkerWithWindow(LPVOID p) {
  auto* w = static_cast<Worker*>(p);
  w->window = NestingWindow();
  SetEvent(w->ready);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
  DestroyWindow(w->window);
  return 0;
}

TEST_F(Messaging, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  Worker w;
  // Manual-reset and unsignalled until the worker has made its window.
  w.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = CreateThread(nullptr, 0, WorkerWithWindow, &w, 0, nullptr);
  WaitForSingleObject(w.ready, INFINITE);
  g_other = NestingWindow();
  // Main sends to the worker's window, whose procedure sends back to main's window.
  EXPECT_EQ(SendMessageW(w.window, WM_USER + 1, 0, 0), 1002);
  // g_handledOn was last set by the nested WM_USER 2, which ran on main while main was blocked in
  // its own send to the worker.
  EXPECT_EQ(g_handledOn, GetCurrentThreadId());
  DWORD_PTR r = 0;
  // The worker pumps, so the send returns 4 well inside the 1000 ms.
  EXPECT_TRUE(SendMessageTimeoutW(w.window, WM_USER, 4, 0, SMTO_NORMAL, 1000, &r));
  EXPECT_EQ(r, 4u);
  PostMessageW(w.window, WM_QUIT, 0, 0);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  CloseHandle(w.ready);
}

// Makes its window, then sleeps 300 ms without reading messages, then handles whatever has queued
// before destroying the window.
DWORD WINAPI Sleeper(LPVOID p) {
  auto* w = static_cast<Worker*>(p);
  w->window = NestingWindow();
  SetEvent(w->ready);
  Sleep(300);  // not pumping
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  DestroyWindow(w->window);
  return 0;
}

TEST_F(Messaging, SendMessageTimeoutGivesUpOnABusyThread) {
  Worker w;
  w.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = CreateThread(nullptr, 0, Sleeper, &w, 0, nullptr);
  WaitForSingleObject(w.ready, INFINITE);
  DWORD_PTR r = 99;
  SetLastError(0);
  // 50 ms is far shorter than the 300 ms sleep, so the send returns 0 with ERROR_TIMEOUT.
  EXPECT_EQ(SendMessageTimeoutW(w.window, WM_USER, 1, 0, SMTO_NORMAL, 50, &r), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  CloseHandle(w.ready);
}

struct Poster {
  DWORD tid;
  int base;
};

DWORD WINAPI PostMany(LPVOID p) {
  auto* ps = static_cast<Poster*>(p);
  // Thread a posts wParam 0 to 199 and thread b posts 1000 to 1199, each in rising order.
  for (int i = 0; i < 200; ++i) PostThreadMessageW(ps->tid, WM_APP, static_cast<WPARAM>(ps->base + i), 0);
  return 0;
}

TEST_F(Messaging, PostsFromSeveralThreadsAllArriveInEachThreadsOrder) {
  MSG m;
  // Creates this thread's queue before the posters start, so none of their posts finds the thread
  // without one.
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
  Poster a{GetCurrentThreadId(), 0}, b{GetCurrentThreadId(), 1000};
  HANDLE ta = CreateThread(nullptr, 0, PostMany, &a, 0, nullptr);
  HANDLE tb = CreateThread(nullptr, 0, PostMany, &b, 0, nullptr);
  HANDLE both[] = {ta, tb};
  // Both posters are finished before the queue is read, so all 400 posts are waiting.
  WaitForMultipleObjects(2, both, TRUE, INFINITE);
  // lastB starts at 999 so b's first value, 1000, passes the rising check.
  int lastA = -1, lastB = 999, count = 0;
  while (PeekMessageW(&m, nullptr, WM_APP, WM_APP, PM_REMOVE)) {
    int v = static_cast<int>(m.wParam);
    if (v < 1000) {
      EXPECT_GT(v, lastA);
      lastA = v;
    } else {
      EXPECT_GT(v, lastB);
      lastB = v;
    }
    ++count;
  }
  // 200 posts from each of the two threads.
  EXPECT_EQ(count, 400);
  CloseHandle(ta);
  CloseHandle(tb);
  SetLastError(0);
  // An id that no thread here has is refused.
  EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), 1444u);
}

TEST_F(Messaging, QueueOrderFiltersAndQuit) {
  HWND a = MakeWindow(u"a");
  HWND b = MakeWindow(u"b");
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);  // first paints
  PostMessageW(a, WM_APP + 1, 1, 0);
  PostMessageW(b, WM_APP + 2, 2, 0);
  // The quit is requested between posts but comes out only after all posted messages.
  PostQuitMessage(3);
  PostMessageW(a, WM_APP + 3, 3, 0);
  // PM_NOREMOVE shows the oldest message, WM_APP + 1, and leaves it queued.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 1));
  ASSERT_TRUE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));  // window filter
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 2));
  // Takes WM_APP + 3 ahead of the older WM_APP + 1.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_APP + 3, WM_APP + 3, PM_REMOVE));  // range filter
  EXPECT_EQ(m.wParam, 3u);
  // WM_QUIT comes once the posted messages are gone.
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 1));
  // Only the quit is left, so GetMessage returns FALSE with the exit code 3 from PostQuitMessage.
  EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  // WM_QUIT is given out once; the queue is then empty.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messaging, BroadcastReachesEveryTopLevelWindow) {
  HWND a = MakeWindow(u"a");
  HWND b = MakeWindow(u"b");
  // The child must not receive the broadcast; only a and b are expected.
  MakeChild(a, kLogClass, 0, 5);
  Log().clear();
  DWORD_PTR r;
  EXPECT_TRUE(SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, 0, SMTO_ABORTIFHUNG, 100, &r));
  std::vector<HWND> got;
  for (auto& l : Log())
    if (l.msg == WM_SETTINGCHANGE) got.push_back(l.hwnd);
  // Both lists are sorted because the order of delivery is not asserted.
  std::sort(got.begin(), got.end());
  std::vector<HWND> want{a, b};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

// Each call of TimerProc records the timer id and the clock's time.
std::vector<std::pair<UINT_PTR, uint64_t>> g_timerLog;
VOID CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) { g_timerLog.push_back({id, winplat::ClockNowMs()}); }

TEST_F(Messaging, TimersFireOnTheDrivenClock) {
  // The clock moves only through the test's Advance calls, so the counts and times below are
  // exact.
  winplat::clock_testing::Drive();
  HWND w = MakeWindow();
  win::test::Robot robot(w);
  robot.Pump();
  ASSERT_EQ(SetTimer(w, 1, 100, nullptr), 1u);
  ASSERT_EQ(SetTimer(w, 2, 250, nullptr), 2u);
  Log().clear();
  // Ten steps of 50 make 500 ms: timer 1 falls due at 100, 200, …, 500 (5 times) and timer 2 at
  // 250 and 500 (2 times).
  for (int i = 0; i < 10; ++i) robot.Advance(50);
  int one = 0, two = 0;
  for (auto& l : Log()) {
    if (l.msg == WM_TIMER) (l.wParam == 1 ? one : two)++;
  }
  EXPECT_EQ(one, 5);
  EXPECT_EQ(two, 2);
  // A long advance delivers every period on the way, not one WM_TIMER for the jump.
  Log().clear();
  robot.Advance(1000);
  // Ten more periods of timer 1 and four of timer 2 (750, 1000, 1250, 1500) make 14.
  EXPECT_EQ(Messages({WM_TIMER}).size(), 14u);
  EXPECT_TRUE(KillTimer(w, 1));
  // The timer is gone after the first KillTimer, so a second fails.
  EXPECT_FALSE(KillTimer(w, 1));
  Log().clear();
  robot.Advance(500);
  for (auto& l : Log()) {
    if (l.msg == WM_TIMER) {
      EXPECT_EQ(l.wParam, 2u);
    }
  }
  // A timer procedure is called by DispatchMessage once the timer's moment has come.
  KillTimer(w, 2);
  g_timerLog.clear();
  uint64_t start = winplat::ClockNowMs();
  // With no window and id 0, SetTimer chooses the id and returns it.
  UINT_PTR id = SetTimer(nullptr, 0, 300, TimerProc);
  ASSERT_NE(id, 0u);
  MSG m;
  // Nothing is due before the clock moves.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  // The clock is moved without pumping, so the WM_TIMER waits for GetMessage below.
  winplat::clock_testing::Advance(300);
  ASSERT_TRUE(GetMessageW(&m, nullptr, WM_TIMER, WM_TIMER));
  DispatchMessageW(&m);
  ASSERT_EQ(g_timerLog.size(), 1u);
  EXPECT_EQ(g_timerLog[0].first, id);
  // The clock moved only by the 300 ms Advance, so the procedure saw exactly start + 300.
  EXPECT_EQ(g_timerLog[0].second - start, 300u);
  KillTimer(nullptr, id);
}

}  // namespace
