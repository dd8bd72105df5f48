// The test robot's part in property sheets and help requests.
#include <win/help.h>
#include <win/prsht.h>
#include <win/test_robot.h>
#include <winplat/user/user_window.h>

using namespace winplat;
using namespace winplat::user;

namespace win::test {

namespace {

// WM_HELP as the system sends it for a window: to the window, which passes it up.
void SendHelp(HWND target, POINT at) {
  // Only the fields a WM_HELP handler reads are filled in; the struct is passed by address, and
  // SendMessageW returns only after the handler has run, so a local is enough.
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = GetDlgCtrlID(target);
  info.hItemHandle = target;
  info.MousePos = at;
  SendMessageW(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

POINT CentreOnScreen(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  // Integer midpoint of the window rectangle in screen coordinates; e.g. left 100, right 201 gives
  // x 150.
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

HWND Robot::SheetPage() const { return reinterpret_cast<HWND>(SendMessageW(window_, PSM_GETCURRENTPAGEHWND, 0, 0)); }

bool Robot::SelectTab(int index) {
  HWND tab = GetDlgItem(window_, IDC_PSTABCONTROL);
  RECT r{};
  // TCM_GETITEMRECT returns zero for an index the tab control lacks, so an out-of-range index
  // fails before any click is posted.
  if (!tab || !SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r))) return false;
  // The click lands at the tab's centre in the tab control's client coordinates, which is how
  // mouse messages carry positions.
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Post(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
  Post(tab, WM_LBUTTONUP, 0, at);
  Pump();
  // Success means the control's selection actually moved to the tab, not merely that the click was
  // delivered.
  return SendMessageW(tab, TCM_GETCURSEL, 0, 0) == index;
}

bool Robot::PressF1() {
  HWND f = Focus();
  if (!f) f = window_;
  if (!IsWindow(f)) return false;
  // The posted keys run through the window's own key handling when the queue is pumped; the
  // WM_HELP after them is sent explicitly.
  Post(f, WM_KEYDOWN, VK_F1, 1);
  Post(f, WM_KEYUP, VK_F1, static_cast<LPARAM>(0xC0000001));
  Pump();
  SendHelp(f, CentreOnScreen(f));
  Pump();
  return true;
}

bool Robot::ContextHelp(int id) {
  HWND page = SheetPage();
  // A control on the current page is preferred over one with the same id elsewhere; Item(id) is
  // tried when the page has none.
  HWND target = page ? GetDlgItem(page, id) : nullptr;
  if (!target) target = Item(id);
  if (!target || !IsWindowVisible(target)) return false;
  SendHelp(target, CentreOnScreen(target));
  Pump();
  return true;
}

}  // namespace win::test
