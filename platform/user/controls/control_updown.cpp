// The up-down control: a range and a position, optionally shown as an integer in its buddy
// window. A user's click sends UDN_DELTAPOS (which the parent may refuse), then
// WM_VSCROLL/WM_HSCROLL with SB_THUMBPOSITION and SB_ENDSCROLL.
#include <winplat/text/text.h>
#include <winplat/user/user_window.h>

#include "../paint/paint_helpers.h"

#include <algorithm>

using namespace winplat;
using namespace winplat::user;

namespace {

// State kept for each up-down window. low and high may come in either order, so any code that
// needs the bounds goes through Lo and Hi.
struct UpDownState : ControlState {
  int low = 100, high = 0;  // Windows' default range runs from 100 down to 0
  // The position as last set, stepped or read back from the buddy. UDM_SETRANGE and UDM_SETRANGE32
  // do not clamp it to a new range.
  int pos = 0;
  // AttachBuddy stores the buddy even when it is null or not a window. ShowInBuddy and the
  // read-backs test only that it is non-null.
  HWND buddy = nullptr;
};

UpDownState* StateOf(HWND hwnd) { return ControlStateOf<UpDownState>(hwnd); }

DWORD StyleOf(HWND hwnd) { return StyleOfWindow(hwnd); }

// Builds the decimal text, with a comma every three digits from the right when thousands is set:
// -1234567 gives digits 1234567 and comes out as -1,234,567. The magnitude is taken in long long
// so that the most negative int can be negated.
std::u16string Format(int v, bool thousands) {
  std::string digits = std::to_string(v < 0 ? -static_cast<long long>(v) : static_cast<long long>(v));
  std::string out = v < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (thousands && i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return FromUtf8(out);
}

// Writes the position into the buddy only when there is a buddy and UDS_SETBUDDYINT is set.
// UDS_NOTHOUSANDS turns the commas off.
void ShowInBuddy(HWND hwnd, UpDownState* s) {
  if (!s->buddy || !(StyleOf(hwnd) & UDS_SETBUDDYINT)) return;
  std::u16string t = Format(s->pos, !(StyleOf(hwnd) & UDS_NOTHOUSANDS));
  Send(s->buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
}

// The buddy's text read back as the position, as UDM_GETPOS does; false when it is no number.
bool ReadBuddy(UpDownState* s, int* out) {
  std::u16string t = TextOf(s->buddy);
  // Commas are dropped, so text written with thousands separators reads back. Any non-ASCII
  // character becomes '?', which makes strtol stop early and the read fail.
  std::string a;
  for (char16_t c : t)
    if (c != u',') a.push_back(static_cast<char>(c < 0x80 ? c : '?'));
  if (a.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(a.c_str(), &end, 10);
  // The text must be a number to its very end: "12x" leaves end on the x and fails. Leading spaces
  // and a sign are accepted by strtol.
  if (!end || *end) return false;
  *out = static_cast<int>(v);
  return true;
}

constexpr char16_t kBuddyProp[] = u"RvUpDownOfBuddy";
constexpr char16_t kBuddyProcProp[] = u"RvUpDownBuddyProc";

// With UDS_ARROWKEYS the buddy's up and down arrows work the control.
LRESULT CALLBACK BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // AttachBuddy sets both properties. Without the saved procedure there is nothing to pass
  // messages on to.
  auto updown = static_cast<HWND>(GetPropW(hwnd, reinterpret_cast<LPCWSTR>(kBuddyProp)));
  auto old = reinterpret_cast<WNDPROC>(GetPropW(hwnd, reinterpret_cast<LPCWSTR>(kBuddyProcProp)));
  if (!old) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Once UDM_SETBUDDY has moved this control to another buddy, kBuddyProp is gone and this buddy's
  // messages only pass through.
  if (updown && IsWindow(updown)) {
    // Adds DLGC_WANTARROWS so that IsDialogMessageW leaves the arrow keys to the buddy instead of
    // moving focus within the group.
    if (msg == WM_GETDLGCODE) return CallWindowProcW(old, hwnd, msg, wParam, lParam) | DLGC_WANTARROWS;
    if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
      // Up steps as SB_LINEUP and down as SB_LINEDOWN, the same path a click takes. The key itself
      // is swallowed.
      Send(updown, RV_USER_SCROLL, wParam == VK_UP ? SB_LINEUP : SB_LINEDOWN);
      return 0;
    }
  }
  // On the last message the original procedure and both properties are put back before the message
  // is forwarded.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    RemovePropW(hwnd, reinterpret_cast<LPCWSTR>(kBuddyProp));
    RemovePropW(hwnd, reinterpret_cast<LPCWSTR>(kBuddyProcProp));
  }
  return CallWindowProcW(old, hwnd, msg, wParam, lParam);
}

// Takes a buddy: sits at its right or left edge, the buddy narrowed to make room, and
// listens to its arrow keys, as the styles ask.
void AttachBuddy(HWND hwnd, UpDownState* s, HWND buddy) {
  s->buddy = buddy;
  DWORD style = StyleOf(hwnd);
  if (!buddy || !IsWindow(buddy)) return;
  // Example: a buddy 100 wide and an up-down 16 wide leave the buddy 84 wide. With UDS_ALIGNRIGHT
  // the up-down then sits at the buddy's left plus 84. Both take the buddy's height.
  if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    RECT b, me;
    GetWindowRect(buddy, &b);
    GetWindowRect(hwnd, &me);
    HWND parent = GetParent(hwnd);
    // Only the buddy's rectangle is mapped into parent coordinates. The up-down's own rectangle is
    // used just for its width.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
    int width = me.right - me.left;
    int buddyWidth = std::max<int>(0, b.right - b.left - width);
    if (style & UDS_ALIGNRIGHT) {
      MoveWindow(buddy, b.left, b.top, buddyWidth, b.bottom - b.top, TRUE);
      MoveWindow(hwnd, b.left + buddyWidth, b.top, width, b.bottom - b.top, TRUE);
    } else {
      MoveWindow(hwnd, b.left, b.top, width, b.bottom - b.top, TRUE);
      MoveWindow(buddy, b.left + width, b.top, buddyWidth, b.bottom - b.top, TRUE);
    }
  }
  // The buddy is subclassed once. A buddy that already carries the saved procedure keeps it, so
  // attaching twice never chains BuddyProc to itself.
  if ((style & UDS_ARROWKEYS) && !GetPropW(buddy, reinterpret_cast<LPCWSTR>(kBuddyProcProp))) {
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC));
    SetPropW(buddy, reinterpret_cast<LPCWSTR>(kBuddyProcProp), reinterpret_cast<HANDLE>(old));
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BuddyProc));
  }
  // The link back to this control is refreshed on every attach, so the newest up-down with arrow
  // keys takes the buddy's keys.
  if (style & UDS_ARROWKEYS) SetPropW(buddy, reinterpret_cast<LPCWSTR>(kBuddyProp), hwnd);
}

// Normalized bounds, needed because the default range, and any range set high to low, runs
// downward.
int Lo(const UpDownState* s) { return std::min(s->low, s->high); }
int Hi(const UpDownState* s) { return std::max(s->low, s->high); }

// Two raised arrow buttons, the upper half and the lower half.
void Paint(HWND hwnd, HDC hdc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool horizontal = (StyleOf(hwnd) & UDS_HORZ) != 0;
  // Vertical styles split the client area into top and bottom halves, UDS_HORZ into left and
  // right; each half is one button.
  RECT first = horizontal ? RECT{0, 0, rc.right / 2, rc.bottom} : RECT{0, 0, rc.right, rc.bottom / 2};
  RECT second = horizontal ? RECT{rc.right / 2, 0, rc.right, rc.bottom} : RECT{0, rc.bottom / 2, rc.right, rc.bottom};
  COLORREF glyph = GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  struct Button {
    RECT r;
    ArrowDirection d;
  } buttons[] = {{first, horizontal ? ArrowDirection::Left : ArrowDirection::Up},
                 {second, horizontal ? ArrowDirection::Right : ArrowDirection::Down}};
  for (const Button& b : buttons) {
    FillSolid(hdc, b.r, GetSysColor(COLOR_BTNFACE));
    DrawEdge3d(hdc, b.r, false);
    // The arrow is drawn 2 pixels inside each button's edge, grey when the control is disabled.
    DrawArrowGlyph(hdc, RECT{b.r.left + 2, b.r.top + 2, b.r.right - 2, b.r.bottom - 2}, b.d, glyph);
  }
}

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf(hwnd);
  // Messages that arrive with no state attached are answered with 0.
  if (!s) return 0;
  switch (msg) {
    case WM_CREATE:
      // UDS_AUTOBUDDY takes the previous window in z-order as the buddy and shows the position in
      // it at once.
      if (StyleOf(hwnd) & UDS_AUTOBUDDY) {
        // The buddy is the window created just before this one.
        HWND prev = GetWindow(hwnd, GW_HWNDPREV);
        if (prev) AttachBuddy(hwnd, s, prev);
        ShowInBuddy(hwnd, s);
      }
      return 0;
    case UDM_SETRANGE:
      // The 16-bit form packs the maximum in the low word and the minimum in the high word, each
      // sign-extended from SHORT. UDM_GETRANGE packs them back the same way.
      s->high = static_cast<SHORT>(LOWORD(lParam));
      s->low = static_cast<SHORT>(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(s->high), static_cast<WORD>(s->low));
    case UDM_SETRANGE32:
      s->low = static_cast<int>(wParam);
      s->high = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE32:
      // Either out pointer may be null.
      if (wParam) *reinterpret_cast<int*>(wParam) = s->low;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->high;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = s->pos;
      // UDM_SETPOS takes a 16-bit signed value. Both forms clamp into the range and return the
      // previous position: with range 0..10, setting 15 stores 10.
      int v = msg == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam);
      s->pos = std::clamp(v, Lo(s), Hi(s));
      ShowInBuddy(hwnd, s);
      return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      bool error = false;
      // With a buddy integer, the buddy's text wins. A valid in-range number replaces pos. Text
      // that is no number or is out of range keeps pos and reports an error.
      if (s->buddy && (StyleOf(hwnd) & UDS_SETBUDDYINT)) {
        int v;
        if (ReadBuddy(s, &v) && v >= Lo(s) && v <= Hi(s)) s->pos = v;
        else error = true;
      }
      if (msg == UDM_GETPOS32) {
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
        return s->pos;
      }
      // The 16-bit form returns the position's low 16 bits in the low word and the error flag in
      // the high word.
      return MAKELONG(static_cast<WORD>(s->pos), error ? 1 : 0);
    }
    case UDM_SETBUDDY: {
      HWND old = s->buddy;
      // The old buddy loses its link, so its arrow keys stop driving this control. Its subclass
      // stays and just passes messages on.
      if (old && old != reinterpret_cast<HWND>(wParam)) RemovePropW(old, reinterpret_cast<LPCWSTR>(kBuddyProp));
      AttachBuddy(hwnd, s, reinterpret_cast<HWND>(wParam));
      ShowInBuddy(hwnd, s);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    case RV_USER_SCROLL: {
      // wParam: SB_LINEUP for the up arrow, SB_LINEDOWN for the down arrow.
      if (!IsWindowEnabled(hwnd)) return FALSE;
      // With the default range (low 100, high 0) the range runs downward, so the up arrow gives
      // -1.
      int delta = wParam == SB_LINEUP ? 1 : -1;
      if (s->low > s->high) delta = -delta;
      if (s->buddy && (StyleOf(hwnd) & UDS_SETBUDDYINT)) {
        int v;
        // Text the user typed into the buddy is taken into pos first, clamped, so that steps start
        // from what the user sees.
        if (ReadBuddy(s, &v)) s->pos = std::clamp(v, Lo(s), Hi(s));
      }
      NMUPDOWN nm{};
      nm.hdr.hwndFrom = hwnd;
      nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
      nm.hdr.code = UDN_DELTAPOS;
      nm.iPos = s->pos;
      nm.iDelta = delta;
      HWND parent = GetParent(hwnd);
      // A nonzero answer to UDN_DELTAPOS refuses the step. The parent may also change iDelta, and
      // the changed value is what gets used.
      if (Send(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm))) return FALSE;
      int next = s->pos + nm.iDelta;
      // Past an end, the position wraps with UDS_WRAP or else stops at that end. Example: range
      // 0..10 at 10 stepping up goes to 0 when wrapping; otherwise it stays at 10 and nothing is
      // sent.
      if (next > Hi(s)) next = (StyleOf(hwnd) & UDS_WRAP) ? Lo(s) : Hi(s);
      if (next < Lo(s)) next = (StyleOf(hwnd) & UDS_WRAP) ? Hi(s) : Lo(s);
      if (next == s->pos) return FALSE;
      s->pos = next;
      ShowInBuddy(hwnd, s);
      UINT m = (StyleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
      // Both scroll messages carry the position, truncated to 16 bits, in the high word of wParam
      // and the control in lParam.
      Send(parent, m, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s->pos)), reinterpret_cast<LPARAM>(hwnd));
      Send(parent, m, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s->pos)), reinterpret_cast<LPARAM>(hwnd));
      return TRUE;
    }
    default:
      return ControlDefProc(hwnd, msg, wParam, lParam, Paint);
  }
}

}  // namespace

namespace winplat::user {
// The control redraws on any resize, since Paint divides the whole client area in half.
void RegisterUpDownClass() { RegisterSystemClass(u"msctls_updown32", UpDownProc, 0, nullptr, CS_HREDRAW | CS_VREDRAW); }
}  // namespace winplat::user
