// SysListView32 in report view: columns with a header row, items with their sub-item texts,
// and grid lines between the cells (LVS_EX_GRIDLINES). The other views draw as report view.
#include <win/windows.h>
#include <winplat/user/user_window.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace winplat;
using namespace winplat::user;

namespace {

// format keeps only the low two bits of fmt, which painting reads as right, centre or otherwise
// left.
struct Column {
  std::u16string text;
  int width = 0;
  int format = LVCFMT_LEFT;
};

// rows and data are parallel: index i in each is the same item. Insert, delete and clear change
// both together so their lengths stay equal.
struct ListViewState : ControlState {
  std::vector<Column> columns;
  std::vector<std::vector<std::u16string>> rows;  // [item][sub-item]
  std::vector<LPARAM> data;
  // These bits are changed through LVM_SETEXTENDEDLISTVIEWSTYLE. Painting reads only
  // LVS_EX_GRIDLINES from them.
  DWORD extended = 0;
};

ListViewState* StateOf(HWND hwnd) { return ControlStateOf<ListViewState>(hwnd); }

// The first call measures in the ANSI code page, counting the terminator, so an n of 1 or less
// means empty. For "abc", n is 4, the buffer is filled and then cut to 3.
std::u16string FromAnsi(LPCSTR text) {
  if (!text) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 1) return {};
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<LPWSTR>(wide.data()), n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

// Header and item rows share this height: the font's height plus 4 pixels, never below 8.
int RowHeight(HWND hwnd) {
  HDC hdc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(hdc, WindowFont(hwnd));
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  return std::max<int>(tm.tmHeight + 4, 8);
}

void Paint(HWND hwnd, HDC hdc) {
  auto* s = StateOf(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillSolid(hdc, rc, GetSysColor(COLOR_WINDOW));
  HGDIOBJ old = SelectObject(hdc, WindowFont(hwnd));
  int h = RowHeight(hwnd);
  DWORD style = StyleOfWindow(hwnd);
  int y = 0;
  // The header strip is drawn only without LVS_NOCOLUMNHEADER. Cells sit left to right at the
  // column widths, and any width left over is filled to the right edge.
  if (!(style & LVS_NOCOLUMNHEADER)) {
    int x = 0;
    for (auto& c : s->columns) {
      RECT cell{x, 0, x + c.width, h};
      FillSolid(hdc, cell, GetSysColor(COLOR_BTNFACE));
      DrawEdge3d(hdc, cell, false, true);
      RECT text{cell.left + 6, cell.top, cell.right - 6, cell.bottom};
      UINT align = c.format == LVCFMT_RIGHT ? DT_RIGHT : c.format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
      DrawTextIn(hdc, c.text, text, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, GetSysColor(COLOR_BTNTEXT));
      x += c.width;
    }
    if (x < rc.right) FillSolid(hdc, RECT{x, 0, rc.right, h}, GetSysColor(COLOR_BTNFACE));
    y = h;
  }
  COLORREF textColor = IsWindowEnabled(hwnd) ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  // Drawing stops after the row that reaches the bottom edge. Each cell's text is inset 6 pixels,
  // and cells a row lacks are left blank.
  for (auto& row : s->rows) {
    int x = 0;
    for (size_t i = 0; i < s->columns.size(); ++i) {
      auto& c = s->columns[i];
      RECT text{x + 6, y, x + c.width - 6, y + h};
      UINT align = c.format == LVCFMT_RIGHT ? DT_RIGHT : c.format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
      if (i < row.size()) DrawTextIn(hdc, row[i], text, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, textColor);
      x += c.width;
    }
    y += h;
    if (y >= rc.bottom) break;
  }
  if (s->extended & LVS_EX_GRIDLINES) {
    // Lines between the cells, drawn down the whole client area as Windows does.
    COLORREF grid = GetSysColor(COLOR_BTNFACE);
    int top = (style & LVS_NOCOLUMNHEADER) ? 0 : h;
    // Horizontal lines sit on the last pixel of each row, starting with the first item row.
    // Vertical lines sit on the last pixel of each column.
    for (int line = top + h - 1; line < rc.bottom; line += h) FillSolid(hdc, RECT{0, line, rc.right, line + 1}, grid);
    int x = 0;
    for (auto& c : s->columns) {
      x += c.width;
      FillSolid(hdc, RECT{x - 1, top, x, rc.bottom}, grid);
    }
  }
  SelectObject(hdc, old);
}

LRESULT InsertColumn(HWND hwnd, ListViewState* s, WPARAM index, const LVCOLUMNW* wide, const LVCOLUMNA* ansi) {
  // Exactly one of the two structures is expected; with neither, -1 is answered.
  if (!wide && !ansi) return -1;
  Column c;
  UINT mask = wide ? wide->mask : ansi->mask;
  if (mask & LVCF_TEXT) c.text = wide ? std::u16string(WideView(wide->pszText ? wide->pszText : u"")) : FromAnsi(ansi->pszText);
  if (mask & LVCF_WIDTH) c.width = std::max(0, wide ? wide->cx : ansi->cx);
  if (mask & LVCF_FMT) c.format = (wide ? wide->fmt : ansi->fmt) & 3;
  // An index past the end appends. The answer is where the column actually went.
  size_t at = std::min(static_cast<size_t>(index), s->columns.size());
  s->columns.insert(s->columns.begin() + static_cast<std::ptrdiff_t>(at), c);
  // Each row long enough gets an empty cell at the new place, so its later sub-items stay under
  // their columns. Shorter rows are left as they are.
  for (auto& row : s->rows)
    if (row.size() >= at) row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), std::u16string());
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<LRESULT>(at);
}

LRESULT InsertItem(HWND hwnd, ListViewState* s, const LVITEMW* wide, const LVITEMA* ansi) {
  if (!wide && !ansi) return -1;
  int item = wide ? wide->iItem : ansi->iItem;
  // Only sub-item 0 and a non-negative item index are taken. The new row has one cell per column,
  // and at least one.
  if ((wide ? wide->iSubItem : ansi->iSubItem) != 0 || item < 0) return -1;
  UINT mask = wide ? wide->mask : ansi->mask;
  std::vector<std::u16string> row(std::max<size_t>(s->columns.size(), 1));
  if (mask & LVIF_TEXT) row[0] = wide ? std::u16string(WideView(wide->pszText ? wide->pszText : u"")) : FromAnsi(ansi->pszText);
  // As with columns, an index past the end appends, and the actual position is answered.
  size_t at = std::min(static_cast<size_t>(item), s->rows.size());
  s->rows.insert(s->rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  // The item's data is lParam only with LVIF_PARAM, otherwise 0, which keeps data aligned with
  // rows.
  s->data.insert(s->data.begin() + static_cast<std::ptrdiff_t>(at), (mask & LVIF_PARAM) ? (wide ? wide->lParam : ansi->lParam) : 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<LRESULT>(at);
}

LRESULT SetItemText(HWND hwnd, ListViewState* s, WPARAM item, const LVITEMW* wide, const LVITEMA* ansi) {
  // wParam names the item. The sub-item must be below the column count, or be 0 when there are no
  // columns. A short row is grown to reach it.
  if ((!wide && !ansi) || item >= s->rows.size()) return FALSE;
  int sub = wide ? wide->iSubItem : ansi->iSubItem;
  if (sub < 0 || static_cast<size_t>(sub) >= std::max<size_t>(s->columns.size(), 1)) return FALSE;
  auto& row = s->rows[item];
  if (row.size() <= static_cast<size_t>(sub)) row.resize(static_cast<size_t>(sub) + 1);
  row[static_cast<size_t>(sub)] = wide ? std::u16string(WideView(wide->pszText ? wide->pszText : u"")) : FromAnsi(ansi->pszText);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// The text's length copied, as Windows answers LVM_GETITEMTEXT.
LRESULT GetItemText(ListViewState* s, WPARAM item, LVITEMW* wide, LVITEMA* ansi) {
  if ((!wide && !ansi) || item >= s->rows.size()) return 0;
  int sub = wide ? wide->iSubItem : ansi->iSubItem;
  auto& row = s->rows[item];
  // A sub-item the row lacks reads as an empty text rather than failing.
  std::u16string text = sub >= 0 && static_cast<size_t>(sub) < row.size() ? row[static_cast<size_t>(sub)] : u"";
  if (wide) {
    if (!wide->pszText || wide->cchTextMax <= 0) return 0;
    // At most cchTextMax-1 characters are copied before the terminator. For example, 10 characters
    // into a 5-slot buffer gives 4.
    size_t n = std::min(text.size(), static_cast<size_t>(wide->cchTextMax - 1));
    std::copy_n(text.begin(), n, wide->pszText);
    wide->pszText[n] = 0;
    return static_cast<LRESULT>(n);
  }
  if (!ansi->pszText || ansi->cchTextMax <= 0) return 0;
  // The ANSI path converts the whole text to bytes first, measuring the size before converting.
  int size = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
  // Cut to the caller's room, never in the middle of a double-byte character.
  size_t n = 0;
  while (n < bytes.size()) {
    // A lead byte with its trail counts as one 2-byte step. With cchTextMax 5, a pair starting at
    // byte 3 would need 5 bytes against room for 4, so only 3 bytes are copied.
    size_t step = IsDBCSLeadByte(static_cast<BYTE>(bytes[n])) && n + 1 < bytes.size() ? 2 : 1;
    if (n + step > static_cast<size_t>(ansi->cchTextMax - 1)) break;
    n += step;
  }
  std::copy_n(bytes.begin(), n, ansi->pszText);
  ansi->pszText[n] = 0;
  return static_cast<LRESULT>(n);
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf(hwnd);
  if (!s) return 0;
  switch (msg) {
    case LVM_INSERTCOLUMNW: return InsertColumn(hwnd, s, wParam, reinterpret_cast<const LVCOLUMNW*>(lParam), nullptr);
    case LVM_INSERTCOLUMNA: return InsertColumn(hwnd, s, wParam, nullptr, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_INSERTITEMW: return InsertItem(hwnd, s, reinterpret_cast<const LVITEMW*>(lParam), nullptr);
    case LVM_INSERTITEMA: return InsertItem(hwnd, s, nullptr, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_SETITEMTEXTW: return SetItemText(hwnd, s, wParam, reinterpret_cast<const LVITEMW*>(lParam), nullptr);
    case LVM_SETITEMTEXTA: return SetItemText(hwnd, s, wParam, nullptr, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMTEXTW: return GetItemText(s, wParam, reinterpret_cast<LVITEMW*>(lParam), nullptr);
    case LVM_GETITEMTEXTA: return GetItemText(s, wParam, nullptr, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(s->rows.size());
    case LVM_DELETEITEM:
      // An item that does not exist answers FALSE. Otherwise its row and data go together.
      if (wParam >= s->rows.size()) return FALSE;
      s->rows.erase(s->rows.begin() + static_cast<std::ptrdiff_t>(wParam));
      s->data.erase(s->data.begin() + static_cast<std::ptrdiff_t>(wParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_DELETEALLITEMS:
      s->rows.clear();
      s->data.clear();
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMNWIDTH: return wParam < s->columns.size() ? s->columns[wParam].width : 0;
    case LVM_SETCOLUMNWIDTH:
      if (wParam >= s->columns.size()) return FALSE;
      // The width comes from the signed low word, and a negative width becomes 0.
      s->columns[wParam].width = std::max(0, static_cast<int>(static_cast<short>(LOWORD(lParam))));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      // wParam masks the bits that change; 0 means all of them.
      DWORD old = s->extended;
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~0u;
      s->extended = (s->extended & ~mask) | (static_cast<DWORD>(lParam) & mask);
      InvalidateRect(hwnd, nullptr, TRUE);
      // The bits as they were before the change are answered.
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s->extended;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return ControlDefProc(hwnd, msg, wParam, lParam, Paint);
  }
}

}  // namespace

namespace winplat::user {
// CS_HREDRAW and CS_VREDRAW repaint the whole control on a resize, since grid lines and the header
// fill span the full client area.
void RegisterListViewClass() { RegisterSystemClass(u"SysListView32", ListViewProc, 0, nullptr, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS); }
}  // namespace winplat::user
