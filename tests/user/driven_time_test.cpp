// Timers and posts on the driven clock: time moves only when the test advances it, and an
// advance delivers everything that fell due on the way, in the order it fell due.
#include "user_fixture.h"

#include <win/test_robot.h>
#include <winplat/machine/clock.h>

#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using namespace usertest;

namespace {

struct Tick {
  UINT_PTR id;
  uint64_t at;  // ms after the start
  bool operator==(const Tick&) const = default;
};

std::vector<Tick>& Ticks() {
  static std::vector<Tick> t;
  return t;
}
uint64_t g_start = 0;

LRESULT CALLBACK TickProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) Ticks().push_back({wParam, winplat::ClockNowMs() - g_start});
  if (msg >= WM_APP && msg < WM_APP + 100) Ticks().push_back({msg - WM_APP, winplat::ClockNowMs() - g_start});
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class DrivenTime : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    winplat::clock_testing::Drive();
    WNDCLASSW wc{};
    wc.lpfnWndProc = TickProc;
    wc.lpszClassName = u"RvTick";
    ASSERT_NE(RegisterClassW(&wc), 0);
    window_ = CreateWindowExW(0, u"RvTick", u"Test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_TRUE(window_);
    robot_.SetWindow(window_);
    robot_.Pump();
    Ticks().clear();
    g_start = winplat::ClockNowMs();
  }
  HWND window_ = nullptr;
  win::test::Robot robot_;
};

TEST_F(DrivenTime, AnAdvanceDeliversEveryTimerPeriodInTheOrderItFellDue) {
  struct Case {
    const char* name;
    std::vector<std::pair<UINT_PTR, UINT>> timers;  // id, period
    DWORD advance;
    std::vector<Tick> expected;
  };
  const Case cases[] = {
      {"one timer over many periods", {{1, 100}}, 450, {{1, 100}, {1, 200}, {1, 300}, {1, 400}}},
      {"the later-made timer falls due first", {{1, 250}, {2, 100}}, 450,
       {{2, 100}, {2, 200}, {1, 250}, {2, 300}, {2, 400}}},
      {"nothing before its first period", {{7, 500}}, 499, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ticks().clear();
    g_start = winplat::ClockNowMs();
    for (auto [id, period] : c.timers) ASSERT_EQ(SetTimer(window_, id, period, nullptr), id);
    robot_.Advance(c.advance);
    EXPECT_EQ(Ticks(), c.expected);
    EXPECT_EQ(winplat::ClockNowMs() - g_start, c.advance);
    for (auto [id, period] : c.timers) KillTimer(window_, id);
  }
}

struct Poster {
  HWND target;
  int count;
};

DWORD WINAPI PostEvery100(LPVOID p) {
  auto* s = static_cast<Poster*>(p);
  for (int i = 1; i <= s->count; ++i) {
    Sleep(100);
    PostMessageW(s->target, WM_APP + i, 0, 0);
  }
  return 0;
}

// A worker that posts after each of its sleeps: one advance over all of them brings every post,
// each at its own moment and in between the window's own timer ticks.
TEST_F(DrivenTime, AnAdvanceBringsEveryPostAnotherThreadMakesOnTheWay) {
  Poster poster{window_, 5};
  ASSERT_EQ(SetTimer(window_, 50, 150, nullptr), 50u);
  HANDLE thread = CreateThread(nullptr, 0, PostEvery100, &poster, 0, nullptr);
  ASSERT_TRUE(thread);
  robot_.Advance(500);
  KillTimer(window_, 50);
  std::vector<Tick> expected{{1, 100}, {50, 150}, {2, 200}, {3, 300}, {50, 300}, {4, 400}, {50, 450}, {5, 500}};
  EXPECT_EQ(Ticks(), expected);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(thread);
}

// A message loop waiting for another process's post holds driven time still: the dialog's
// timer does not tick on its own while the other process takes real time to answer.
TEST_F(DrivenTime, WaitingForAnotherProcessMovesNoTime) {
  ASSERT_EQ(SetTimer(window_, 9, 100, nullptr), 9u);
  std::string out = (root_ / "peer.txt").string();
  std::string exe = USER_WINDOW_PEER;
  char* args[] = {exe.data(), out.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, args, environ), 0);
  HWND peer = nullptr;
  for (int i = 0; i < 1000 && !peer; ++i) {
    peer = FindWindowW(u"RvPeer", u"Peer window");
    if (!peer) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(peer);
  ASSERT_TRUE(PostMessageW(peer, WM_APP + 5, 1, 0));
  MSG m{};
  while (GetMessageW(&m, nullptr, 0, 0) > 0 && m.message != WM_APP + 6) DispatchMessageW(&m);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 6));
  EXPECT_EQ(Ticks(), std::vector<Tick>{});
  EXPECT_EQ(winplat::ClockNowMs(), g_start);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Once the test moves time, the timer runs again.
  robot_.Advance(100);
  EXPECT_EQ(Ticks(), (std::vector<Tick>{{9, 100}}));
}

}  // namespace
