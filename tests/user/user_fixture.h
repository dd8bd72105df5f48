// A fresh machine per test, a message log that window procedures write to, and a plain
// test window class.
#pragma once

#include <machine_fixture.h>

#include <win/windows.h>
#include <winplat/user/user_testing.h>

#include <string>
#include <vector>

namespace usertest {

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// The messages every window of the log class and every logging dialog receives.
std::vector<Logged>& Log();
// Messages of one kind, in order, as "hwnd-index:msg" is too noisy to compare.
std::vector<UINT> Messages(const std::vector<UINT>& only);
// WM_COMMAND notification codes sent for one control id, in order.
std::vector<WORD> Notifications(int id);

LRESULT CALLBACK LogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LogDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class UserTest : public rvtest::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A visible top-level window of the log class.
  HWND MakeWindow(const char16_t* title = u"Test window");
  HWND MakeChild(HWND parent, const char16_t* cls, DWORD style, int id, const char16_t* text = u"");
  static constexpr const char16_t* kLogClass = u"RvLogWindow";
};

}  // namespace usertest
