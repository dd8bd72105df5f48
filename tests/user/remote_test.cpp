// Windows of another process: FindWindow sees them, PostMessage reaches them, and their
// handles die with the process.
#include "user_fixture.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using namespace usertest;

namespace {

class RemoteWindows : public UserTest {};

TEST_F(RemoteWindows, FindAndPostAcrossProcesses) {
  HWND host = MakeWindow(u"Test host");
  ASSERT_TRUE(host);
  std::string out = (root_ / "peer.txt").string();
  pid_t pid = 0;
  std::string exe = USER_WINDOW_PEER;
  char* args[] = {exe.data(), out.data(), nullptr};
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, args, environ), 0);

  HWND peer = nullptr;
  for (int i = 0; i < 1000 && !peer; ++i) {
    peer = FindWindowW(u"RvPeer", u"Peer window");
    if (!peer) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(peer);
  EXPECT_TRUE(IsWindow(peer));
  EXPECT_EQ(FindWindowW(u"RvPeer", nullptr), peer);  // one handle per remote window
  EXPECT_EQ(FindWindowW(u"RvPeer", u"Another title"), nullptr);
  ASSERT_TRUE(PostMessageW(peer, WM_APP + 5, 41, -7));

  // The answer comes back through this process's mailbox into its queue.
  MSG m{};
  bool answered = false;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!answered && std::chrono::steady_clock::now() < until) {
    if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_APP + 6) answered = true;
      else DispatchMessageW(&m);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ASSERT_TRUE(answered);
  EXPECT_EQ(m.hwnd, host);
  EXPECT_EQ(m.wParam, 42u);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream f(out);
  unsigned long w = 0;
  long l = 0;
  f >> w >> l;
  EXPECT_EQ(w, 41u);
  EXPECT_EQ(l, -7);
  // The window went with its process: the handle is dead and posts fail.
  EXPECT_FALSE(IsWindow(peer));
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(peer, WM_APP + 5, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(FindWindowW(u"RvPeer", nullptr), nullptr);
}

// What a program does with another program's window: find it by its title in any case,
// ask who owns it and what it is called, show, minimise and bring it forward, and send to it,
// waiting for the answer, or giving up on a hung one.
TEST_F(RemoteWindows, AnotherProcessesWindowAnswersAsOnWindows) {
  std::string out = (root_ / "peer.txt").string();
  pid_t pid = 0;
  std::string exe = USER_WINDOW_PEER;
  char* args[] = {exe.data(), out.data(), nullptr};
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, args, environ), 0);
  HWND peer = nullptr;
  for (int i = 0; i < 1000 && !peer; ++i) {
    peer = FindWindowW(nullptr, u"PEER WINDOW");
    if (!peer) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(peer);
  EXPECT_EQ(FindWindowW(u"rvpeer", u"peer window"), peer);

  DWORD owner = 0;
  EXPECT_NE(GetWindowThreadProcessId(peer, &owner), 0u);
  EXPECT_EQ(owner, static_cast<DWORD>(pid));
  WCHAR title[32];
  EXPECT_EQ(GetWindowTextW(peer, title, 32), 11);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(title)), u"Peer window");
  EXPECT_EQ(GetWindowTextLengthW(peer), 11);
  char titleA[4];
  EXPECT_EQ(GetWindowTextA(peer, titleA, 4), 3);
  EXPECT_STREQ(titleA, "Pee");

  struct Step {
    const char* name;
    std::function<BOOL()> act;
    BOOL result;
    bool visible, iconic;
  };
  const Step steps[] = {
      {"shown (it was hidden)", [&] { return ShowWindow(peer, SW_SHOW); }, FALSE, true, false},
      {"minimised (it was shown)", [&] { return ShowWindow(peer, SW_MINIMIZE); }, TRUE, true, true},
      {"restored", [&] { return ShowWindow(peer, SW_RESTORE); }, TRUE, true, false},
      {"brought forward", [&] { return SetForegroundWindow(peer); }, TRUE, true, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.act(), s.result);
    EXPECT_EQ(IsWindowVisible(peer) != FALSE, s.visible);
    EXPECT_EQ(IsIconic(peer) != FALSE, s.iconic);
  }

  // A send waits for the other program's answer; a hung one makes the time-out form fail.
  EXPECT_EQ(SendMessageW(peer, WM_APP + 7, 21, 0), 42);
  DWORD_PTR r = 0;
  EXPECT_TRUE(SendMessageTimeoutW(peer, WM_APP + 7, 5, 0, SMTO_NORMAL, 5000, &r));
  EXPECT_EQ(r, 10u);
  SetLastError(0);
  EXPECT_FALSE(SendMessageTimeoutW(peer, WM_APP + 8, 0, 0, SMTO_ABORTIFHUNG, 50, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));

  ASSERT_TRUE(PostMessageW(peer, WM_CLOSE, 0, 0));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(IsWindow(peer));
  EXPECT_EQ(SendMessageW(peer, WM_APP + 7, 1, 0), 0);
  // Nothing of the ended program is left under run/.
  EXPECT_EQ(FindWindowW(u"RvPeer", nullptr), nullptr);
  std::error_code ec;
  std::string key = std::to_string(pid) + ".";
  for (const auto& e : std::filesystem::recursive_directory_iterator(root_ / "run", ec))
    EXPECT_NE(e.path().filename().string().rfind(key, 0), 0u) << e.path();
}

}  // namespace
