// COMBOBOX: a drop-down (with an edit control, id 1001) or a drop-down list. A program's
// changes (CB_SETCURSEL, WM_SETTEXT) send no notification; a user's selection sends
// CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP and CBN_SELCHANGE in that order, and typing in the
// edit sends CBN_EDITUPDATE then CBN_EDITCHANGE.
#include <winplat/user/user_item_list.h>
#include <winplat/user/user_window.h>

#include <algorithm>

using namespace winplat;
using namespace winplat::user;

namespace {

// The id given to the child edit, so the edit's WM_COMMAND messages carry it.
constexpr int kEditId = 1001;

struct ComboState : ControlState {
  ItemList list;
  HWND edit = nullptr;
  // Only a flag: no list window is shown. It is set by CB_SHOWDROPDOWN and during a user
  // selection, and read by CB_GETDROPPEDSTATE.
  bool dropped = false;
  bool focused = false;
  // Replaced by the font's text height whenever FitHeight runs.
  int itemHeight = 13;
  int droppedHeight = 0;  // the height asked for at creation is the open list's
};

// A closed combo box is as high as its selection field, whatever height it was created with.
void FitHeight(HWND hwnd, ComboState* s) {
  // The font is measured in a memory DC, so nothing is drawn on screen.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, WindowFont(hwnd));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  // A failed or zero measurement keeps the previous item height.
  if (tm.tmHeight > 0) s->itemHeight = tm.tmHeight;
  RECT r;
  GetWindowRect(hwnd, &r);
  // The window is 8 pixels taller than the text: for a tmHeight of 16 it becomes 24 high and the
  // edit 18 high at y 3.
  int height = s->itemHeight + 8;
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The edit ends left of the button, which sits at the client's right edge: narrower than
  // the window when a scroll bar style takes its strip.
  RECT client;
  GetClientRect(hwnd, &client);
  // The edit is 22 pixels narrower than the client area, leaving room for the button; with a
  // 120-pixel client it is 98 wide, and never less than 0.
  if (s->edit) MoveWindow(s->edit, 3, 3, std::max<LONG>(client.right - 22, 0), height - 6, TRUE);
}

ComboState* StateOf(HWND hwnd) { return ControlStateOf<ComboState>(hwnd); }

DWORD StyleOf(HWND hwnd) { return StyleOfWindow(hwnd); }

bool HasStrings(DWORD style) {
  // Owner-drawn combo boxes without CBS_HASSTRINGS keep lParam as item data instead of text.
  return !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style & CBS_HASSTRINGS);
}

void SetEditQuietly(ComboState* s, const std::u16string& text) {
  if (!s->edit) return;
  // The quiet flag is turned on before the text changes and off only after the selection is set,
  // so both changes fall inside it.
  Send(s->edit, RV_EM_QUIET, TRUE);
  Send(s->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  Send(s->edit, EM_SETSEL, 0, -1);
  Send(s->edit, RV_EM_QUIET, FALSE);
}

void Select(HWND hwnd, ComboState* s, int index) {
  // An invalid index, -1 included, clears the selection and empties the edit.
  s->list.current = s->list.Valid(index) ? index : -1;
  if (s->edit) SetEditQuietly(s, s->list.current >= 0 ? s->list.items[static_cast<size_t>(s->list.current)].text : u"");
  InvalidateRect(hwnd, nullptr, TRUE);
}

void UserSelect(HWND hwnd, ComboState* s, int index) {
  if (!s->list.Valid(index)) return;
  // The comparison is made before Select overwrites current; reselecting the same item sends every
  // notification except CBN_SELCHANGE.
  bool changed = s->list.current != index;
  NotifyParent(hwnd, CBN_DROPDOWN);
  // dropped is true between CBN_DROPDOWN and CBN_CLOSEUP, so a parent that asks for
  // CB_GETDROPPEDSTATE while handling CBN_SELENDOK gets TRUE.
  s->dropped = true;
  Select(hwnd, s, index);
  NotifyParent(hwnd, CBN_SELENDOK);
  s->dropped = false;
  NotifyParent(hwnd, CBN_CLOSEUP);
  if (changed) NotifyParent(hwnd, CBN_SELCHANGE);
}

void Paint(HWND hwnd, HDC hdc) {
  auto* s = StateOf(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  COLORREF color;
  // When disabled, the static colours are requested and the text is then forced to grey.
  HBRUSH bg = ControlColors(hwnd, IsWindowEnabled(hwnd) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, hdc, &color);
  if (!IsWindowEnabled(hwnd)) color = GetSysColor(COLOR_GRAYTEXT);
  FillRect(hdc, &rc, bg);
  DrawEdge3d(hdc, rc, true);
  int bw = 16;
  // The drop button is 16 pixels wide, inset 2 pixels from the right, top and bottom edges.
  RECT button{rc.right - bw - 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
  FillSolid(hdc, button, GetSysColor(COLOR_BTNFACE));
  DrawEdge3d(hdc, button, false);
  // The arrow: a small triangle of lines.
  int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 - 1;
  // Four rows of 7, 5, 3 and 1 pixels: row k spans cx−3+k to cx+4−k.
  for (int k = 0; k < 4; ++k) FillSolid(hdc, RECT{cx - 3 + k, cy + k, cx + 4 - k, cy + k + 1}, GetSysColor(COLOR_BTNTEXT));
  // Only a drop-down list draws its selection text; with an edit, the edit draws its own.
  if (!s->edit && s->list.current >= 0) {
    HGDIOBJ old = SelectObject(hdc, WindowFont(hwnd));
    RECT tr{rc.left + 3, rc.top + 2, button.left - 1, rc.bottom - 2};
    if (s->focused) FillSolid(hdc, tr, GetSysColor(COLOR_HIGHLIGHT));
    DrawTextIn(hdc, s->list.items[static_cast<size_t>(s->list.current)].text, RECT{tr.left + 1, tr.top, tr.right, tr.bottom},
               RV_DT_LEFT | RV_DT_VCENTER | RV_DT_SINGLELINE | RV_DT_NOPREFIX,
               s->focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : color);
    SelectObject(hdc, old);
  }
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf(hwnd);
  if (!s) return 0;
  DWORD style = StyleOf(hwnd);
  // The low two style bits pick the kind. Every kind except CBS_DROPDOWNLIST gets an edit.
  bool list = (style & 3) == CBS_DROPDOWNLIST;
  auto& L = s->list;
  int index = static_cast<int>(wParam);
  // A null lParam, or a style without strings, gives empty text.
  auto text = [&]() { return lParam && HasStrings(style) ? std::u16string(WideView(reinterpret_cast<LPCWSTR>(lParam))) : std::u16string(); };
  switch (msg) {
    case WM_CREATE: {
      // The height the window was created with is kept as the open list's height before FitHeight
      // shrinks the window.
      if (auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam)) s->droppedHeight = cs->cy;
      if (!list) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        s->edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 3, 3,
                                  std::max<LONG>(rc.right - 22, 0), std::max<LONG>(rc.bottom - 6, 0), hwnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)),
                                  reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE)), nullptr);
        // Returning -1 from WM_CREATE makes the creation of the combo box fail.
        if (!s->edit) return -1;
      }
      FitHeight(hwnd, s);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_COMMAND:
      // Only notifications from the combo's own edit are translated into CBN_ codes.
      if (reinterpret_cast<HWND>(lParam) == s->edit && s->edit) {
        switch (HIWORD(wParam)) {
          case EN_CHANGE: NotifyParent(hwnd, CBN_EDITCHANGE); break;
          case EN_UPDATE: NotifyParent(hwnd, CBN_EDITUPDATE); break;
          case EN_SETFOCUS: s->focused = true; NotifyParent(hwnd, CBN_SETFOCUS); break;
          case EN_KILLFOCUS: s->focused = false; NotifyParent(hwnd, CBN_KILLFOCUS); break;
          default: break;
        }
      }
      return 0;
    case CB_ADDSTRING: {
      // Sorting applies only when the items have text.
      int i = L.Add(text(), (style & CBS_SORT) && HasStrings(style));
      if (!HasStrings(style)) L.items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
      return i;
    }
    case CB_INSERTSTRING: {
      // Indexes from -1 to the current count are accepted; anything else returns CB_ERR.
      if (index < -1 || index > L.Count()) return CB_ERR;
      int i = L.Insert(index, text());
      if (!HasStrings(style)) L.items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
      return i;
    }
    case CB_DELETESTRING: {
      int r = L.Delete(index);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r < 0 ? CB_ERR : r;
    }
    // Clearing sends no notification, even when an item was selected.
    case CB_RESETCONTENT:
      L.items.clear();
      L.current = -1;
      SetEditQuietly(s, u"");
      InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETCOUNT:
      return L.Count();
    case CB_GETCURSEL:
      return L.current;
    case CB_SETCURSEL:
      Select(hwnd, s, index);
      // CB_SETCURSEL with -1 clears the selection and still returns CB_ERR, because -1 is not a
      // valid index.
      return L.Valid(index) ? index : CB_ERR;
    case CB_GETLBTEXT: {
      int n = L.CopyText(index, HasStrings(style), reinterpret_cast<void*>(lParam));
      return n < 0 ? CB_ERR : n;
    }
    case CB_GETLBTEXTLEN: {
      int n = L.TextLength(index, HasStrings(style));
      return n < 0 ? CB_ERR : n;
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
      // Without strings the search compares item data, and the start index is not used.
      int i = HasStrings(style) ? L.Find(index, WideView(reinterpret_cast<LPCWSTR>(lParam)), msg == CB_FINDSTRINGEXACT)
                                : L.FindData(static_cast<ULONG_PTR>(lParam));
      return i < 0 ? CB_ERR : i;
    }
    case CB_SELECTSTRING: {
      // This always searches by text, whatever the style, and selects the match without sending a
      // notification.
      int i = L.Find(index, WideView(reinterpret_cast<LPCWSTR>(lParam)), false);
      if (i < 0) return CB_ERR;
      Select(hwnd, s, i);
      return i;
    }
    case CB_GETITEMDATA:
      return L.Valid(index) ? static_cast<LRESULT>(L.items[static_cast<size_t>(index)].data) : CB_ERR;
    case CB_SETITEMDATA:
      if (!L.Valid(index)) return CB_ERR;
      L.items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    case CB_LIMITTEXT:
      if (!s->edit) return FALSE;
      Send(s->edit, EM_LIMITTEXT, wParam);
      return TRUE;
    case CB_GETEDITSEL:
      return s->edit ? Send(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      // Both halves are sign-extended, so -1 in either half reaches the edit as -1.
      Send(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
           static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lParam))));
      return TRUE;
    case CB_SHOWDROPDOWN:
      // Only the flag changes; no notification is sent and nothing is drawn.
      s->dropped = wParam != 0;
      return TRUE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT r;
      GetWindowRect(hwnd, &r);
      // The dropped rectangle is at least as tall as the window: created 200 high and now 24, it
      // reaches 200 below the window's top.
      r.bottom = r.top + std::max<LONG>(s->droppedHeight, r.bottom - r.top);
      *reinterpret_cast<RECT*>(lParam) = r;
      return TRUE;
    }
    case CB_GETDROPPEDSTATE:
      return s->dropped ? TRUE : FALSE;
    case CB_GETITEMHEIGHT:
      return s->itemHeight;
    case CB_SETITEMHEIGHT:
      // A zero height is rejected, and only the low word of lParam is used.
      if (LOWORD(lParam) == 0) return CB_ERR;
      s->itemHeight = LOWORD(lParam);
      return 0;
    case RV_USER_SELECT:
      if (!L.Valid(index)) return CB_ERR;
      // The focus moves first, so the parent sees the CBN_SETFOCUS notification before the
      // selection notifications.
      SetFocus(hwnd);
      UserSelect(hwnd, s, index);
      return index;
    case WM_SETTEXT: {
      if (s->edit) {
        // With an edit, any text is accepted and set without notification. A drop-down list needs
        // an exact match among its items.
        SetEditQuietly(s, text());
        return TRUE;
      }
      // This reads lParam directly, bypassing text(), so a null lParam here is not turned into
      // empty text.
      int i = L.Find(-1, WideView(reinterpret_cast<LPCWSTR>(lParam)), true);
      if (i < 0) return CB_ERR;
      Select(hwnd, s, i);
      return TRUE;
    }
    case WM_GETTEXT:
      if (s->edit) return Send(s->edit, WM_GETTEXT, wParam, lParam);
      // With no selection, the text is empty.
      return CopyTextResult(L.current >= 0 ? L.items[static_cast<size_t>(L.current)].text : u"", wParam, lParam);
    case WM_GETTEXTLENGTH:
      if (s->edit) return Send(s->edit, WM_GETTEXTLENGTH);
      return L.current >= 0 ? static_cast<LRESULT>(L.items[static_cast<size_t>(L.current)].text.size()) : 0;
    case WM_SETFOCUS:
      if (s->edit) {
        // With an edit, the focus passes on to it, and the edit's EN_SETFOCUS produces
        // CBN_SETFOCUS through WM_COMMAND.
        SetFocus(s->edit);
        Send(s->edit, EM_SETSEL, 0, -1);
      } else {
        s->focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS:
      if (!s->edit) {
        s->focused = false;
        // Losing focus while flagged as dropped closes the list and sends CBN_CLOSEUP before
        // CBN_KILLFOCUS.
        if (s->dropped) {
          s->dropped = false;
          NotifyParent(hwnd, CBN_CLOSEUP);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, CBN_KILLFOCUS);
      }
      return 0;
    case WM_KEYDOWN: {
      int next = L.current;
      switch (wParam) {
        // From no selection (-1), both up and down move to item 0. Up from item 0 stays at 0,
        // which counts as no change.
        case VK_UP: next = L.current > 0 ? L.current - 1 : 0; break;
        case VK_DOWN: next = L.current + 1 < L.Count() ? L.current + 1 : L.current; break;
        case VK_HOME: next = 0; break;
        // On an empty list, End gives -1, which is invalid, so nothing happens.
        case VK_END: next = L.Count() - 1; break;
        default: return 0;
      }
      if (L.Valid(next) && next != L.current) {
        Select(hwnd, s, next);
        // The keyboard sends only CBN_SELCHANGE, not the drop-down sequence that a user selection
        // sends.
        NotifyParent(hwnd, CBN_SELCHANGE);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_SETFONT:
      SetWindowFontValue(hwnd, reinterpret_cast<HFONT>(wParam));
      if (s->edit) Send(s->edit, WM_SETFONT, wParam, lParam);
      // A new font can change the text height, so the closed height and the edit are fitted again.
      FitHeight(hwnd, s);
      return 0;
    default:
      return ControlDefProc(hwnd, msg, wParam, lParam, Paint);
  }
}

}  // namespace

namespace winplat::user {
void RegisterComboBoxClass() { RegisterSystemClass(u"ComboBox", ComboProc, 0, nullptr, CS_DBLCLKS | CS_PARENTDC); }
}  // namespace winplat::user
