// The progress bar: a range, a position and a step.
#include <winplat/user/user_window.h>

#include <algorithm>

using namespace winplat;
using namespace winplat::user;

namespace {

// Per-window state reached through ControlStateOf. The defaults give a 0 to 100 range with a step
// of 10, so PBM_STEPIT already moves the bar before any range or step is set.
struct ProgressState : ControlState {
  int low = 0, high = 100, pos = 0, step = 10;
};

ProgressState* StateOf(HWND hwnd) { return ControlStateOf<ProgressState>(hwnd); }

// Clamps between the smaller and the larger bound, so a range given with high below low still
// holds the position. It repaints only when the value changes and returns the previous position,
// which PBM_SETPOS, PBM_DELTAPOS and the range messages rely on. Example: range 0..100 and pos 150
// gives 100.
LRESULT SetPos(HWND hwnd, ProgressState* s, int pos) {
  int old = s->pos;
  s->pos = std::clamp(pos, std::min(s->low, s->high), std::max(s->low, s->high));
  if (s->pos != old) InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

void Paint(HWND hwnd, HDC hdc) {
  auto* s = StateOf(hwnd);
  if (!s) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillSolid(hdc, rc, GetSysColor(COLOR_BTNFACE));
  DrawEdge3d(hdc, rc, true, true);
  // A span of at least 1 keeps an empty range (low == high) from dividing by zero.
  int span = std::max(s->high - s->low, 1);
  // The filled width is the interior width (client width minus the two border pixels) scaled by
  // the position's share of the range, computed in 64 bits so the product cannot overflow.
  // Example: client width 202, range 0..100, pos 50 gives 200 * 50 / 100 = 100 pixels.
  LONG w = static_cast<LONG>(static_cast<long long>(rc.right - 2) * (s->pos - s->low) / span);
  if (w > 0) FillSolid(hdc, RECT{1, 1, 1 + w, rc.bottom - 1}, GetSysColor(COLOR_HIGHLIGHT));
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf(hwnd);
  if (!s) return 0;
  switch (msg) {
    case PBM_SETRANGE: {
      // The old range is returned packed as two WORDs, so bounds outside 16 bits come back
      // truncated. SetPos runs after the new bounds so the current position is clamped into them.
      LRESULT old = MAKELRESULT(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
      s->low = LOWORD(lParam);
      s->high = HIWORD(lParam);
      SetPos(hwnd, s, s->pos);
      return old;
    }
    case PBM_SETRANGE32: {
      LRESULT old = MAKELRESULT(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
      s->low = static_cast<int>(wParam);
      s->high = static_cast<int>(lParam);
      SetPos(hwnd, s, s->pos);
      return old;
    }
    case PBM_GETRANGE:
      if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{s->low, s->high};
      // A nonzero wParam asks for the low bound, zero for the high one; the PBRANGE output is
      // optional.
      return wParam ? s->low : s->high;
    case PBM_SETPOS:
      return SetPos(hwnd, s, static_cast<int>(wParam));
    case PBM_DELTAPOS:
      return SetPos(hwnd, s, s->pos + static_cast<int>(wParam));
    case PBM_SETSTEP: {
      int old = s->step;
      s->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      // Past the end the bar starts over from the beginning.
      int old = s->pos;
      int next = s->pos + s->step;
      // An overshoot carries over from the other end. Example: range 0..100, pos 95, step 10 gives
      // 105, then 0 + 5 = 5. With step -10 and pos 3 the result is -7, then 100 - 7 = 93.
      if (next > s->high) next = s->low + (next - s->high);
      if (next < s->low) next = s->high - (s->low - next);
      SetPos(hwnd, s, next);
      return old;
    }
    case PBM_GETPOS:
      return s->pos;
    default:
      return ControlDefProc(hwnd, msg, wParam, lParam, Paint);
  }
}

}  // namespace

namespace winplat::user {
void RegisterProgressClass() { RegisterSystemClass(u"msctls_progress32", ProgressProc, 0, nullptr, CS_HREDRAW | CS_VREDRAW); }
}  // namespace winplat::user

void WINAPI InitCommonControls(void) { RegisterSystemClasses(); }
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  // Only the size field is checked; once it matches, every system class is registered, just as
  // InitCommonControls does.
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  RegisterSystemClasses();
  return TRUE;
}
