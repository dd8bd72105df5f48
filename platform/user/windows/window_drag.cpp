// Moving a window by its caption: the loop Windows runs inside DefWindowProc for a press on
// the caption. Headless, the mouse is what the queue holds; once no mouse input waits the
// button counts as released.
#include <winplat/user/user_window.h>

using namespace winplat;
using namespace winplat::user;

namespace winplat::user {

void MoveWithMouse(HWND hwnd, POINT start) {
  RECT origin;
  if (!GetWindowRect(hwnd, &origin)) return;
  SetCapture(hwnd);
  MSG m;
  while (IsWindow(hwnd) && PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    if (m.message != WM_MOUSEMOVE && m.message != WM_LBUTTONUP) continue;
    POINT at = m.pt;  // the screen point, whatever the window's position is now
    SetWindowPos(hwnd, nullptr, origin.left + at.x - start.x, origin.top + at.y - start.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m.message == WM_LBUTTONUP) break;
  }
  if (GetCapture() == hwnd) ReleaseCapture();
}

}  // namespace winplat::user
