// SysTabControl32: one row of tabs over a raised display area. A click on another tab asks the
// parent first (TCN_SELCHANGING, TRUE vetoes) and then tells it (TCN_SELCHANGE); TCM_SETCURSEL
// changes the selection without a word, as Windows does.
#include <win/prsht.h>
#include <winplat/text/codepage.h>
#include <winplat/user/user_window.h>

#include <algorithm>

using namespace winplat;
using namespace winplat::user;

namespace {

// param holds the caller's TCIF_PARAM value and is returned unchanged by TCM_GETITEM.
struct TabItem {
  std::u16string text;
  LPARAM param = 0;
};

// current is -1 only while there are no items. InsertItem, TCM_DELETEITEM and TCM_SETCURSEL
// otherwise keep it a valid index.
struct TabState : ControlState {
  std::vector<TabItem> items;
  int current = -1;
};

TabState* StateOf(HWND hwnd) { return ControlStateOf<TabState>(hwnd); }

// kTabHeight is the height of the strip of tabs, and the display area starts below it. kTabPadding
// is added on each side of a tab's text.
constexpr int kTabHeight = 20;
constexpr int kTabPadding = 6;

// Measures the text as shown: a single '&' marks a mnemonic and takes no width, and "&&" counts as
// one '&'. Example: "&File" is measured as "File" and "A&&B" as "A&B". It uses the window's font,
// or the default GUI font when there is none, just as Paint does.
int TextWidth(HWND hwnd, const std::u16string& text) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, WindowFont(hwnd) ? WindowFont(hwnd) : DefaultGuiFont());
  SIZE sz{0, 0};
  std::u16string shown;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != u'&' || (i + 1 < text.size() && text[i + 1] == u'&' && (++i, true))) shown.push_back(text[i]);
  if (!shown.empty()) GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(shown.c_str()), static_cast<int>(shown.size()), &sz);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return sz.cx;
}

// The tab's rectangle in client coordinates; the selected one stands 2 pixels out.
RECT ItemRect(HWND hwnd, const TabState& s, int index) {
  // Tabs are laid out left to right from x = 2, each as wide as its text plus 12. Every call
  // measures all earlier tabs again. Example: a first tab whose text is 14 pixels wide gets {2, 2,
  // 28, 20}.
  int x = 2;
  for (int i = 0; i < index; ++i) x += TextWidth(hwnd, s.items[static_cast<size_t>(i)].text) + 2 * kTabPadding;
  int width = TextWidth(hwnd, s.items[static_cast<size_t>(index)].text) + 2 * kTabPadding;
  return RECT{x, 2, x + width, kTabHeight};
}

int HitTest(HWND hwnd, const TabState& s, POINT pt) {
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    RECT r = ItemRect(hwnd, s, i);
    // The selected tab is tested with the same enlarged rectangle that Paint draws, so clicks on
    // its raised part hit it.
    if (i == s.current) r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
    if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) return i;
  }
  return -1;
}

LRESULT Notify(HWND hwnd, UINT code) {
  NMHDR hdr{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  // Returns the parent's answer, which Choose reads as a veto for TCN_SELCHANGING.
  return Send(GetParent(hwnd), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

void Paint(HWND hwnd, HDC hdc) {
  auto* s = StateOf(hwnd);
  if (!s) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  // Only the strip of tabs is filled: the pages that sit on the display area paint it, and
  // they lie beneath the control in the order siblings are drawn.
  FillSolid(hdc, RECT{rc.left, rc.top, rc.right, rc.top + kTabHeight}, face);
  // The display area: raised, its top edge broken where the selected tab joins it.
  RECT area{rc.left, rc.top + kTabHeight, rc.right, rc.bottom};
  DrawEdge3d(hdc, area, false);
  HGDIOBJ oldFont = SelectObject(hdc, WindowFont(hwnd) ? WindowFont(hwnd) : DefaultGuiFont());
  for (int i = 0; i < static_cast<int>(s->items.size()); ++i) {
    RECT r = ItemRect(hwnd, *s, i);
    bool selected = i == s->current;
    if (selected) r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
    // Each tab gets a light left and top edge with a clipped corner, and a shadow and dark right
    // edge. No bottom edge is drawn.
    FillSolid(hdc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom}, face);
    FillSolid(hdc, RECT{r.left, r.top + 2, r.left + 1, r.bottom}, light);
    FillSolid(hdc, RECT{r.left + 1, r.top + 1, r.left + 2, r.top + 2}, light);
    FillSolid(hdc, RECT{r.left + 2, r.top, r.right - 2, r.top + 1}, light);
    FillSolid(hdc, RECT{r.right - 2, r.top + 1, r.right - 1, r.bottom}, shadow);
    FillSolid(hdc, RECT{r.right - 1, r.top + 2, r.right, r.bottom}, dark);
    // The selected tab paints over the top edge of the display area, so the tab and the area look
    // joined.
    if (selected) FillSolid(hdc, RECT{r.left + 1, r.bottom - 1, r.right - 2, r.bottom + 1}, face);
    // Unselected tabs sit lower, so their text is pushed down one more pixel.
    RECT text{r.left, r.top + (selected ? 1 : 2), r.right, r.bottom};
    DrawTextIn(hdc, s->items[static_cast<size_t>(i)].text, text, RV_DT_CENTER | RV_DT_VCENTER | RV_DT_SINGLELINE,
               GetSysColor(COLOR_BTNTEXT));
  }
  SelectObject(hdc, oldFont);
}

std::u16string ItemText(const void* text, bool unicode) {
  if (!text) return {};
  if (unicode) return std::u16string(WideView(static_cast<LPCWSTR>(text)));
  // The ANSI text goes through AnsiToWide; Unicode text is copied as is.
  return AnsiToWide(static_cast<LPCSTR>(text));
}

LRESULT InsertItem(HWND hwnd, TabState* s, WPARAM index, const void* item, bool unicode) {
  if (!item) return -1;
  // TCITEMA and TCITEMW share one layout apart from the text's type.
  auto* it = static_cast<const TCITEMW*>(item);
  TabItem tab;
  if (it->mask & TCIF_TEXT) tab.text = ItemText(it->pszText, unicode);
  if (it->mask & TCIF_PARAM) tab.param = it->lParam;
  // An index past the end appends, and the actual index is returned.
  size_t at = std::min<size_t>(index, s->items.size());
  s->items.insert(s->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
  // The selection follows its item when the insertion lands at or before it. The first item
  // inserted becomes selected. Example: current 2, insert at 1 gives current 3.
  if (s->current >= static_cast<int>(at)) ++s->current;
  if (s->current < 0) s->current = 0;
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<LRESULT>(at);
}

LRESULT GetItem(TabState* s, WPARAM index, void* item, bool unicode) {
  if (!item || index >= s->items.size()) return FALSE;
  auto* it = static_cast<TCITEMW*>(item);
  const TabItem& tab = s->items[index];
  if (it->mask & TCIF_PARAM) it->lParam = tab.param;
  if ((it->mask & TCIF_TEXT) && it->pszText && it->cchTextMax > 0) {
    if (unicode) {
      int copied = 0;
      CopyOut(tab.text, it->pszText, it->cchTextMax, &copied);
    } else {
      std::string a = WideToAnsi(tab.text);
      // ANSI text is cut to cchTextMax - 1 bytes and always terminated. Example: cchTextMax 4 with
      // "Tabs" gives "Tab".
      size_t n = std::min<size_t>(a.size(), static_cast<size_t>(it->cchTextMax - 1));
      auto* out = reinterpret_cast<char*>(it->pszText);
      std::copy_n(a.data(), n, out);
      out[n] = 0;
    }
  }
  return TRUE;
}

// A user's choice of another tab: the parent may veto it.
void Choose(HWND hwnd, TabState* s, int index) {
  if (index < 0 || index == s->current) return;
  if (Notify(hwnd, TCN_SELCHANGING)) return;
  // The state is fetched again and the index checked again, because the parent's handler of
  // TCN_SELCHANGING may have changed the items or destroyed the control.
  s = StateOf(hwnd);
  if (!s || index >= static_cast<int>(s->items.size())) return;
  s->current = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  // The parent is told only after current has changed, so TCM_GETCURSEL already returns the new
  // tab.
  Notify(hwnd, TCN_SELCHANGE);
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf(hwnd);
  if (!s) return 0;
  switch (msg) {
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(s->items.size());
    case TCM_INSERTITEMW:
    case TCM_INSERTITEMA:
      return InsertItem(hwnd, s, wParam, reinterpret_cast<const void*>(lParam), msg == TCM_INSERTITEMW);
    case TCM_GETITEMW:
    case TCM_GETITEMA:
      return GetItem(s, wParam, reinterpret_cast<void*>(lParam), msg == TCM_GETITEMW);
    case TCM_SETITEMW:
    case TCM_SETITEMA: {
      auto* it = reinterpret_cast<const TCITEMW*>(lParam);
      if (!it || wParam >= s->items.size()) return FALSE;
      if (it->mask & TCIF_TEXT) s->items[wParam].text = ItemText(it->pszText, msg == TCM_SETITEMW);
      if (it->mask & TCIF_PARAM) s->items[wParam].param = it->lParam;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEITEM: {
      if (wParam >= s->items.size()) return FALSE;
      s->items.erase(s->items.begin() + static_cast<std::ptrdiff_t>(wParam));
      // Removing the selected item selects the one that took its place, or the new last item.
      // Removing an earlier item shifts the selection down by one. Example: three items with
      // current 2: deleting 2 gives 1, and deleting 0 also gives 1.
      if (s->current >= static_cast<int>(s->items.size()) || s->current == static_cast<int>(wParam))
        s->current = s->items.empty() ? -1 : std::min(s->current, static_cast<int>(s->items.size()) - 1);
      else if (s->current > static_cast<int>(wParam))
        --s->current;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s->items.clear();
      s->current = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
      return s->current;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
      int old = s->current;
      // An out-of-range index returns -1 and leaves the selection unchanged. Unlike Choose,
      // nothing is sent to the parent.
      if (wParam >= s->items.size()) return -1;
      s->current = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || wParam >= s->items.size()) return FALSE;
      *r = ItemRect(hwnd, *s, static_cast<int>(wParam));
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!info) return -1;
      int i = HitTest(hwnd, *s, info->pt);
      // Only TCHT_NOWHERE or TCHT_ONITEM is reported.
      info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
      return i;
    }
    case TCM_ADJUSTRECT: {
      // The display area inside the window, or the window around a display area.
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      // wParam zero shrinks a window rectangle to its display area; nonzero grows a display area
      // to the window. Example: {0, 0, 200, 150} shrinks to {4, 24, 196, 146}.
      int sign = wParam ? -1 : 1;
      r->left += sign * 4;
      r->right -= sign * 4;
      r->top += sign * (kTabHeight + 4);
      r->bottom -= sign * 4;
      return 0;
    }
    case WM_LBUTTONDOWN: {
      // The casts to short keep coordinates left of or above the client area negative.
      POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      Choose(hwnd, s, HitTest(hwnd, *s, pt));
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (wParam == VK_LEFT || wParam == VK_RIGHT) {
        int next = s->current + (wParam == VK_LEFT ? -1 : 1);
        // The arrow keys step one tab and stop at the ends without wrapping. They go through
        // Choose, so the parent can veto the change.
        if (next >= 0 && next < static_cast<int>(s->items.size())) Choose(hwnd, s, next);
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    default:
      return ControlDefProc(hwnd, msg, wParam, lParam, Paint);
  }
}

}  // namespace

namespace winplat::user {
void RegisterTabClass() { RegisterSystemClass(WC_TABCONTROLW, TabProc, 0, nullptr, CS_HREDRAW | CS_VREDRAW); }
}  // namespace winplat::user
