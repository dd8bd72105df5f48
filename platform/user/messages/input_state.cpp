// The keyboard and mouse state programs read: each thread's key state as of the last input
// message it took from its queue (GetKeyState), the machine's keys as last pressed
// (GetAsyncKeyState), and the cursor, which follows the mouse messages taken.
#include <winplat/user/user_window.h>

#include <array>
#include <atomic>

using namespace winplat;
using namespace winplat::user;

namespace {

constexpr BYTE kDown = 0x80, kToggled = 0x01;
thread_local std::array<BYTE, 256> t_keys{};
std::array<std::atomic<bool>, 256> g_down{};
std::mutex g_cursorLock;
POINT g_cursor{0, 0};

void SetKey(int vk, bool down) {
  BYTE& k = t_keys[static_cast<size_t>(vk & 0xFF)];
  if (down && !(k & kDown)) k ^= kToggled;
  k = static_cast<BYTE>(down ? (k | kDown) : (k & ~kDown));
  g_down[static_cast<size_t>(vk & 0xFF)] = down;
}

}  // namespace

namespace winplat::user {

void NoteInputMessage(const MSG& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
      int vk = static_cast<int>(m.wParam & 0xFF);
      SetKey(vk, down);
      // The left and right keys count as the plain one too.
      if (vk == VK_SHIFT) SetKey(VK_LSHIFT, down);
      if (vk == VK_CONTROL) SetKey(VK_LCONTROL, down);
      if (vk == VK_MENU) SetKey(VK_LMENU, down);
      return;
    }
    default:
      break;
  }
  if (m.message < WM_MOUSEMOVE || m.message > 0x0209) return;
  if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP) SetKey(VK_LBUTTON, m.message == WM_LBUTTONDOWN);
  if (m.message == WM_RBUTTONDOWN || m.message == WM_RBUTTONUP) SetKey(VK_RBUTTON, m.message == WM_RBUTTONDOWN);
  // Input that carries its screen point keeps it: its window may have moved since it was posted.
  POINT p = m.pt;
  if (p.x == 0 && p.y == 0) {
    if (!m.hwnd) return;
    p = POINT{static_cast<SHORT>(LOWORD(m.lParam)), static_cast<SHORT>(HIWORD(m.lParam))};
    ClientToScreen(m.hwnd, &p);
  }
  std::lock_guard lock(g_cursorLock);
  g_cursor = p;
}

POINT CursorPosition() {
  std::lock_guard lock(g_cursorLock);
  return g_cursor;
}

}  // namespace winplat::user

SHORT WINAPI GetKeyState(int vk) {
  BYTE k = t_keys[static_cast<size_t>(vk & 0xFF)];
  return static_cast<SHORT>(((k & kDown) ? 0x8000 : 0) | (k & kToggled));
}

SHORT WINAPI GetAsyncKeyState(int vk) {
  return static_cast<SHORT>(g_down[static_cast<size_t>(vk & 0xFF)] ? 0x8000 : 0);
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  *point = CursorPosition();
  return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
  std::lock_guard lock(g_cursorLock);
  g_cursor = POINT{x, y};
  return TRUE;
}
