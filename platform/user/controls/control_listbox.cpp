// LISTBOX: sorted or unsorted items with data; LBN_SELCHANGE only when the user changes the
// selection (and only with LBS_NOTIFY), never for LB_SETCURSEL. A list made with WS_VSCROLL
// shows its scroll bar while its items do not fit (always with LBS_DISABLENOSCROLL), and a
// selection is scrolled into view.
#include <winplat/user/user_item_list.h>
#include <winplat/user/user_window.h>

#include <algorithm>

using namespace winplat;
using namespace winplat::user;

namespace {

struct ListBoxState : ControlState {
  ItemList list;
  int top = 0;
  int itemHeight = 13;
  int caret = -1;
  bool scrollBar = false;  // made with WS_VSCROLL
};

ListBoxState* StateOf(HWND hwnd) { return ControlStateOf<ListBoxState>(hwnd); }

DWORD StyleOf(HWND hwnd) { return StyleOfWindow(hwnd); }

// An owner-drawn list keeps strings only with LBS_HASSTRINGS. Otherwise each item's lParam is kept
// as its data, and its text stays empty.
bool HasStrings(DWORD style) {
  return !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
}

bool Multi(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// In a list without strings, lParam is never read as a pointer and the text is empty. A null
// lParam also gives an empty text.
std::u16string ItemText(HWND hwnd, LPARAM lParam) {
  if (HasStrings(StyleOf(hwnd))) return lParam ? std::u16string(WideView(reinterpret_cast<LPCWSTR>(lParam))) : u"";
  return {};
}

// Counts the whole rows that fit in the client height, at least 1. For example, 100 pixels with
// 13-pixel rows gives 7. The inner max keeps a zero item height from dividing by zero.
int VisibleRows(HWND hwnd, const ListBoxState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return std::max(1, static_cast<int>(rc.bottom) / std::max(s->itemHeight, 1));
}

// Keeps the top item where the last page is full, and the scroll bar showing it: shown while
// the items do not fit, which narrows the client area.
void UpdateScroll(HWND hwnd, ListBoxState* s) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  int count = s->list.Count();
  if (s->scrollBar) {
    DWORD before = w->style;
    bool keep = (before & LBS_DISABLENOSCROLL) != 0;
    // Whether they fit is judged on the client area without the bar.
    if (!keep) w->style &= ~WS_VSCROLL;
    // With LBS_DISABLENOSCROLL the bar always stays. Otherwise it comes back only when the count
    // exceeds the rows measured after the bar was taken off.
    if (keep || count > VisibleRows(hwnd, s)) w->style |= WS_VSCROLL;
    if (w->style != before) InvalidateRect(hwnd, nullptr, TRUE);
  }
  // Rows are measured again here, after the style may have changed, so the clamp and the bar's
  // page use the final client area.
  int rows = VisibleRows(hwnd, s);
  // The top is clamped so the last page is full. With 20 items and 7 rows the top is at most 13.
  // With fewer items than rows it is 0.
  s->top = std::clamp(s->top, 0, std::max(0, count - rows));
  ScrollData& bar = w->vscroll;
  bar.min = 0;
  bar.max = std::max(count - 1, 0);
  bar.page = static_cast<UINT>(rows);
  bar.pos = s->top;
  // The arrows are disabled while every item fits, so the bar shows but cannot move.
  bar.disabledArrows = count > rows ? 0 : ESB_DISABLE_BOTH;
}

// Moves the top only as far as needed. An index above the top becomes the top. An index below the
// last visible row becomes the bottom row, so index 10 with 7 rows gives top 4. UpdateScroll runs
// even when the top stays, which refreshes the bar.
void ScrollIntoView(HWND hwnd, ListBoxState* s, int index) {
  if (!s->list.Valid(index)) return;
  int rows = VisibleRows(hwnd, s);
  int top = index < s->top ? index : index >= s->top + rows ? index - rows + 1 : s->top;
  if (top != s->top) {
    s->top = top;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  UpdateScroll(hwnd, s);
}

// This is the path for the user's own choices (clicks, arrow keys, RV_USER_SELECT). A
// multi-selection list toggles the item and also moves current. In a single-selection list,
// choosing the current item again only moves the caret and sends nothing.
void UserSelect(HWND hwnd, ListBoxState* s, int index) {
  if (!s->list.Valid(index)) return;
  DWORD style = StyleOf(hwnd);
  if (Multi(style)) {
    s->list.items[static_cast<size_t>(index)].selected = !s->list.items[static_cast<size_t>(index)].selected;
  } else if (s->list.current == index) {
    s->caret = index;
    return;
  }
  s->list.current = index;
  s->caret = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  ScrollIntoView(hwnd, s, index);
  // This is the only place LBN_SELCHANGE is sent, so LB_SETCURSEL and LB_SELECTSTRING never
  // notify.
  if (style & LBS_NOTIFY) NotifyParent(hwnd, LBN_SELCHANGE);
}

void Paint(HWND hwnd, HDC hdc) {
  auto* s = StateOf(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  COLORREF color;
  FillRect(hdc, &rc, ControlColors(hwnd, WM_CTLCOLORLISTBOX, hdc, &color));
  if (!IsWindowEnabled(hwnd)) color = GetSysColor(COLOR_GRAYTEXT);
  HGDIOBJ old = SelectObject(hdc, WindowFont(hwnd));
  DWORD style = StyleOf(hwnd);
  // Rows are drawn from the top item down until the items run out or a row starts below the client
  // area. The last row drawn may be cut off.
  for (int i = s->top, y = 0; i < s->list.Count() && y < rc.bottom; ++i, y += s->itemHeight) {
    RECT r{0, y, rc.right, y + s->itemHeight};
    bool sel = Multi(style) ? s->list.items[static_cast<size_t>(i)].selected : i == s->list.current;
    // Owner-drawn lists draw nothing themselves. The parent gets one WM_DRAWITEM per visible item,
    // carrying the item's data and whether it is selected.
    if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
      DRAWITEMSTRUCT di{};
      di.CtlType = ODT_LISTBOX;
      di.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
      di.itemID = static_cast<UINT>(i);
      di.itemAction = ODA_DRAWENTIRE;
      di.itemState = sel ? ODS_SELECTED : 0;
      di.hwndItem = hwnd;
      di.hDC = hdc;
      di.rcItem = r;
      di.itemData = s->list.items[static_cast<size_t>(i)].data;
      Send(GetParent(hwnd), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
      continue;
    }
    if (sel) FillSolid(hdc, r, GetSysColor(COLOR_HIGHLIGHT));
    DrawTextIn(hdc, s->list.items[static_cast<size_t>(i)].text, RECT{r.left + 2, r.top, r.right, r.bottom},
               RV_DT_LEFT | RV_DT_VCENTER | RV_DT_SINGLELINE | RV_DT_NOPREFIX, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : color);
  }
  SelectObject(hdc, old);
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf(hwnd);
  if (!s) return 0;
  // The style is read once per message. index is wParam taken as an int, which the item messages
  // use.
  DWORD style = StyleOf(hwnd);
  auto& L = s->list;
  int index = static_cast<int>(wParam);
  switch (msg) {
    case WM_NCCREATE: {
      auto w = FindWindowObject(hwnd);
      if (w && (w->style & WS_BORDER)) {
        w->style &= ~WS_BORDER;
        w->exStyle |= WS_EX_CLIENTEDGE;
      }
      // The WS_VSCROLL choice made at creation is remembered here, because UpdateScroll later adds
      // and removes that style bit itself.
      if (w) s->scrollBar = (w->style & WS_VSCROLL) != 0;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: {
      // Sorting happens only with LBS_SORT and strings. A list without strings stores lParam as
      // the new item's data.
      int i = L.Add(ItemText(hwnd, lParam), (style & LBS_SORT) && HasStrings(style));
      if (!HasStrings(style)) L.items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      UpdateScroll(hwnd, s);
      return i;
    }
    case LB_INSERTSTRING: {
      // Both -1 and the count itself pass this check. Any other index outside the items gets
      // LB_ERR before anything is inserted.
      if (index < -1 || index > L.Count()) return LB_ERR;
      int i = L.Insert(index, ItemText(hwnd, lParam));
      if (!HasStrings(style)) L.items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      UpdateScroll(hwnd, s);
      return i;
    }
    case LB_DELETESTRING: {
      int r = L.Delete(index);
      InvalidateRect(hwnd, nullptr, TRUE);
      UpdateScroll(hwnd, s);
      // A negative result from Delete means the index was not an item.
      return r < 0 ? LB_ERR : r;
    }
    case LB_RESETCONTENT:
      L.items.clear();
      L.current = -1;
      // Putting the top back to 0 lets UpdateScroll hide or disable the bar for the empty list.
      s->top = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      UpdateScroll(hwnd, s);
      return 0;
    case LB_GETCOUNT:
      return L.Count();
    case LB_GETCURSEL:
      // In a multi-selection list there is no single selection, so the caret item is answered
      // instead.
      if (Multi(style)) return s->caret >= 0 ? s->caret : LB_ERR;
      return L.current >= 0 ? L.current : LB_ERR;
    case LB_SETCURSEL:
      // Refused in a multi-selection list. An index that is not an item, such as -1, clears the
      // selection yet still answers LB_ERR. No notification is sent either way.
      if (Multi(style)) return LB_ERR;
      if (!L.Valid(index)) {
        L.current = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return LB_ERR;
      }
      L.current = index;
      s->caret = index;
      InvalidateRect(hwnd, nullptr, TRUE);
      ScrollIntoView(hwnd, s, index);
      return index;
    case LB_SETSEL: {
      if (!Multi(style)) return LB_ERR;
      int i = static_cast<int>(lParam);
      // An lParam of -1 selects or clears every item at once.
      if (i == -1) {
        for (auto& it : L.items) it.selected = wParam != 0;
      } else if (L.Valid(i)) {
        L.items[static_cast<size_t>(i)].selected = wParam != 0;
      } else {
        return LB_ERR;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case LB_GETSEL:
      if (!L.Valid(index)) return LB_ERR;
      // A single-selection list answers whether the index is the current item.
      return Multi(style) ? (L.items[static_cast<size_t>(index)].selected ? 1 : 0) : (index == L.current ? 1 : 0);
    case LB_GETSELCOUNT:
      if (!Multi(style)) return LB_ERR;
      return std::count_if(L.items.begin(), L.items.end(), [](const ListItem& i) { return i.selected; });
    case LB_GETTEXT: {
      int n = L.CopyText(index, HasStrings(style), reinterpret_cast<void*>(lParam));
      return n < 0 ? LB_ERR : n;
    }
    case LB_GETTEXTLEN: {
      int n = L.TextLength(index, HasStrings(style));
      return n < 0 ? LB_ERR : n;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      // Without strings, both find messages look for an item whose data equals lParam, and wParam
      // is not used. With strings, wParam is passed on to Find.
      int i = HasStrings(style) ? L.Find(index, WideView(reinterpret_cast<LPCWSTR>(lParam)), msg == LB_FINDSTRINGEXACT)
                                : L.FindData(static_cast<ULONG_PTR>(lParam));
      return i < 0 ? LB_ERR : i;
    }
    case LB_SELECTSTRING: {
      // A non-exact match becomes current and is scrolled into view. The caret does not move and
      // no LBN_SELCHANGE is sent.
      if (Multi(style)) return LB_ERR;
      int i = L.Find(index, WideView(reinterpret_cast<LPCWSTR>(lParam)), false);
      if (i < 0) return LB_ERR;
      L.current = i;
      InvalidateRect(hwnd, nullptr, TRUE);
      ScrollIntoView(hwnd, s, i);
      return i;
    }
    case LB_GETITEMDATA:
      return L.Valid(index) ? static_cast<LRESULT>(L.items[static_cast<size_t>(index)].data) : LB_ERR;
    case LB_SETITEMDATA:
      // An index of -1 gives every item the same data.
      if (index == -1) {
        for (auto& it : L.items) it.data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
      }
      if (!L.Valid(index)) return LB_ERR;
      L.items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      // Accepts any item, or 0 when the list is empty. UpdateScroll then may pull the top back so
      // the last page stays full.
      if (!L.Valid(index) && !(index == 0 && L.Count() == 0)) return LB_ERR;
      s->top = index;
      InvalidateRect(hwnd, nullptr, TRUE);
      UpdateScroll(hwnd, s);
      return 0;
    case LB_GETITEMHEIGHT:
      return s->itemHeight;
    case LB_SETITEMHEIGHT:
      // Only heights from 1 to 255 in the low word are taken. The row count and the bar follow
      // through UpdateScroll.
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      s->itemHeight = LOWORD(lParam);
      UpdateScroll(hwnd, s);
      return 0;
    case LB_GETITEMRECT: {
      if (!L.Valid(index) || !lParam) return LB_ERR;
      RECT rc;
      GetClientRect(hwnd, &rc);
      // Rectangles are measured from the top row, so an item scrolled above it gets a negative y.
      int y = (index - s->top) * s->itemHeight;
      *reinterpret_cast<RECT*>(lParam) = RECT{0, y, rc.right, y + s->itemHeight};
      return 1;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      int y = static_cast<SHORT>(HIWORD(lParam));
      // The click's y picks a row below the top. For example, y 30 with 13-pixel rows is the third
      // visible row. A row past the last item is ignored by UserSelect.
      int i = s->top + y / std::max(s->itemHeight, 1);
      UserSelect(hwnd, s, i);
      return 0;
    }
    // Lets the program select as if the user had clicked, with focus and LBN_SELCHANGE. Answers
    // LB_ERR for an index that is not an item.
    case RV_USER_SELECT:
      if (!L.Valid(index)) return LB_ERR;
      SetFocus(hwnd);
      UserSelect(hwnd, s, index);
      return index;
    case WM_LBUTTONDBLCLK:
      if (style & LBS_NOTIFY) NotifyParent(hwnd, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN: {
      // Keys move from the caret in multi-selection lists and from the current item otherwise.
      int cur = Multi(style) ? s->caret : L.current;
      int next = cur;
      switch (wParam) {
        case VK_UP: next = cur > 0 ? cur - 1 : 0; break;
        case VK_DOWN: next = cur + 1 < L.Count() ? cur + 1 : cur; break;
        case VK_HOME: next = 0; break;
        case VK_END: next = L.Count() - 1; break;
        default: return 0;
      }
      // With nothing chosen (cur -1), the up and down keys both land on 0 and are still applied.
      // On an empty list, End gives -1, which is raised to 0 and then ignored by UserSelect.
      if (next != cur || cur < 0) UserSelect(hwnd, s, std::max(next, 0));
      return 0;
    }
    case WM_SETFOCUS:
      if (style & LBS_NOTIFY) NotifyParent(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (style & LBS_NOTIFY) NotifyParent(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_SETFONT: {
      SetWindowFontValue(hwnd, reinterpret_cast<HFONT>(wParam));
      TEXTMETRICW tm{};
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, WindowFont(hwnd));
      GetTextMetricsW(dc, &tm);
      SelectObject(dc, old);
      DeleteDC(dc);
      // The row height follows the new font's tmHeight, measured on a memory DC. A zero height
      // keeps the old value.
      if (tm.tmHeight > 0) s->itemHeight = tm.tmHeight;
      UpdateScroll(hwnd, s);
      return 0;
    }
    case WM_SIZE:
      UpdateScroll(hwnd, s);
      return 0;
    case WM_VSCROLL: {
      int rows = VisibleRows(hwnd, s), top = s->top;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= rows; break;
        case SB_PAGEDOWN: top += rows; break;
        case SB_TOP: top = 0; break;
        // SB_BOTTOM overshoots on purpose. UpdateScroll clamps it down to the top of the last full
        // page.
        case SB_BOTTOM: top = L.Count(); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: top = static_cast<SHORT>(HIWORD(wParam)); break;
        default: return 0;
      }
      // Only negative tops are clamped here; the upper bound comes from UpdateScroll.
      s->top = std::max(top, 0);
      UpdateScroll(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    default:
      return ControlDefProc(hwnd, msg, wParam, lParam, Paint);
  }
}

}  // namespace

namespace winplat::user {
// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, and so LBN_DBLCLK, to arrive at all.
void RegisterListBoxClass() { RegisterSystemClass(u"ListBox", ListBoxProc, 0, nullptr, CS_DBLCLKS | CS_PARENTDC); }
}  // namespace winplat::user
