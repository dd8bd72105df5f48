// PropertySheet: a modal dialog with a tab per page and OK, Cancel, Apply and Help below.
// Pages are made when first shown (PSPCB_CREATE may refuse), hear PSN_SETACTIVE and
// PSN_KILLACTIVE as the user moves between them (a TRUE answer to the latter keeps the page),
// and every page made hears PSN_APPLY (lParam TRUE when the sheet closes with OK) or
// PSN_RESET. The sheet releases every page it was given when it closes.
#include <win/system.h>
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>
#include <winplat/user/user_window.h>

#include <algorithm>

#include "property_sheet_internal.h"

using namespace winplat;
using namespace winplat::user;
using namespace winplat::user::sheets;

namespace {

struct SheetPage {
  HPROPSHEETPAGE handle = nullptr;
  std::shared_ptr<PageObject> page;
  std::optional<DialogLayout> layout;
  bool changed = false;
};

struct Sheet {
  DWORD flags = 0;
  std::u16string caption;
  HINSTANCE instance = nullptr;
  PFNPROPSHEETCALLBACK callback = nullptr;
  std::vector<SheetPage> pages;
  int start = 0;
  int current = -1;
  SIZE pageSize{0, 0};
  RECT pageArea{};
  HWND hwnd = nullptr, tab = nullptr, apply = nullptr, help = nullptr;
  bool applied = false;
  INT_PTR restart = 0;
};

Sheet* SheetOf(HWND hwnd) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(hwnd, DWLP_USER)); }

LRESULT Answer(HWND hwnd, LRESULT value) {
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, value);
  return TRUE;
}

LRESULT NotifyPage(Sheet& s, int index, UINT code, LPARAM lParam = 0) {
  HWND page = s.pages[static_cast<size_t>(index)].page->window;
  if (!page || !IsWindow(page)) return 0;
  PSHNOTIFY n{{s.hwnd, 0, code}, lParam};
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// The page's window, made on first use; null when it was refused.
HWND MakePage(Sheet& s, int index) {
  SheetPage& sp = s.pages[static_cast<size_t>(index)];
  PageObject& page = *sp.page;
  if (page.window && IsWindow(page.window)) return page.window;
  if (page.refused || !sp.layout) return nullptr;
  if (PageCallback(page, nullptr, PSPCB_CREATE) == 0) {
    page.refused = true;
    return nullptr;
  }
  DialogLayout layout = *sp.layout;
  layout.style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED |
                                      DS_MODALFRAME | DS_CENTER | DS_ABSALIGN);
  layout.style |= WS_CHILD | DS_CONTROL | DS_3DLOOK;
  layout.x = layout.y = 0;
  std::vector<BYTE> bytes = WriteDialogTemplate(layout);
  PROPSHEETPAGEW* rec = page.Record();
  auto param = reinterpret_cast<LPARAM>(rec);
  auto tmpl = reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
  HWND w = page.unicode ? CreateDialogIndirectParamW(rec->hInstance, tmpl, s.hwnd, rec->pfnDlgProc, param)
                        : CreateDialogIndirectParamA(rec->hInstance, tmpl, s.hwnd, rec->pfnDlgProc, param);
  if (!w) {
    page.refused = true;
    return nullptr;
  }
  page.window = w;
  SetWindowPos(w, HWND_TOP, s.pageArea.left, s.pageArea.top, s.pageArea.right - s.pageArea.left,
               s.pageArea.bottom - s.pageArea.top, SWP_NOACTIVATE);
  return w;
}

void ShowPage(Sheet& s, int index) {
  if (s.current >= 0 && s.current != index) {
    HWND old = s.pages[static_cast<size_t>(s.current)].page->window;
    if (old && IsWindow(old)) ShowWindow(old, SW_HIDE);
  }
  s.current = index;
  SendMessageW(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  HWND page = MakePage(s, index);
  bool hasHelp = (s.pages[static_cast<size_t>(index)].page->Record()->dwFlags & PSP_HASHELP) != 0;
  if (s.help) EnableWindow(s.help, hasHelp);
  if (!page) return;
  NotifyPage(s, index, PSN_SETACTIVE);
  if (IsWindow(page)) ShowWindow(page, SW_SHOW);
}

// The current page agrees to be left.
bool LeaveCurrent(Sheet& s) { return s.current < 0 || NotifyPage(s, s.current, PSN_KILLACTIVE) == 0; }

bool ApplyAll(Sheet& s, bool closing) {
  for (int i = 0; i < static_cast<int>(s.pages.size()); ++i) {
    LRESULT r = NotifyPage(s, i, PSN_APPLY, closing ? TRUE : FALSE);
    if (r == PSNRET_INVALID_NOCHANGEPAGE) return false;
    if (r == PSNRET_INVALID) {
      ShowPage(s, i);
      return false;
    }
  }
  s.applied = true;
  for (auto& p : s.pages) p.changed = false;
  if (s.apply) EnableWindow(s.apply, FALSE);
  return true;
}

void Cancel(Sheet& s, HWND hwnd) {
  if (s.current >= 0 && NotifyPage(s, s.current, PSN_QUERYCANCEL)) return;
  for (int i = 0; i < static_cast<int>(s.pages.size()); ++i) NotifyPage(s, i, PSN_RESET);
  EndDialog(hwnd, 0);
}

int IndexOfWindow(const Sheet& s, HWND page) {
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (s.pages[i].page->window == page) return static_cast<int>(i);
  return -1;
}

std::u16string TabTitle(const SheetPage& p) {
  if (!p.page->title.empty()) return p.page->title;
  return p.layout ? p.layout->title : std::u16string();
}

HWND AddButton(HWND sheet, const char16_t* text, int id, RECT r, DWORD style) {
  HWND b = CreateWindowExW(0, u"Button", reinterpret_cast<LPCWSTR>(text), WS_CHILD | WS_VISIBLE | WS_TABSTOP | style,
                           r.left, r.top, r.right - r.left, r.bottom - r.top, sheet,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  SendMessageW(b, WM_SETFONT, SendMessageW(sheet, WM_GETFONT, 0, 0), FALSE);
  return b;
}

// Lays the sheet out around the largest page: tabs, then the row of buttons at the right.
void Build(HWND hwnd, Sheet& s) {
  s.hwnd = hwnd;
  RECT du{7, 7, 50, 14};
  MapDialogRect(hwnd, &du);
  int margin = du.left, gap = du.top / 2 + 1, bw = du.right, bh = du.bottom;
  RECT tabRect{0, 0, s.pageSize.cx, s.pageSize.cy};
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  s.tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, margin, margin, 10,
                          10, hwnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_PSTABCONTROL)), nullptr, nullptr);
  SendMessageW(s.tab, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(s.tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tabRect));
  int tabW = tabRect.right - tabRect.left, tabH = tabRect.bottom - tabRect.top;
  MoveWindow(s.tab, margin, margin, tabW, tabH, FALSE);
  s.pageArea = RECT{margin - tabRect.left, margin - tabRect.top, margin - tabRect.left + s.pageSize.cx,
                    margin - tabRect.top + s.pageSize.cy};
  for (size_t i = 0; i < s.pages.size(); ++i) {
    std::u16string title = TabTitle(s.pages[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    SendMessageW(s.tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }

  bool withApply = !(s.flags & PSH_NOAPPLYNOW);
  bool withHelp = (s.flags & PSH_HASHELP) != 0;
  for (const auto& p : s.pages) withHelp = withHelp || (p.page->Record()->dwFlags & PSP_HASHELP);
  int buttons = 2 + (withApply ? 1 : 0) + (withHelp ? 1 : 0);
  int rowW = buttons * bw + (buttons - 1) * gap;
  int clientW = std::max(tabW, rowW) + 2 * margin;
  int y = margin + tabH + margin;
  int x = clientW - margin - rowW;
  auto next = [&] {
    RECT r{x, y, x + bw, y + bh};
    x += bw + gap;
    return r;
  };
  AddButton(hwnd, u"OK", IDOK, next(), BS_DEFPUSHBUTTON);
  AddButton(hwnd, u"Cancel", IDCANCEL, next(), BS_PUSHBUTTON);
  if (withApply) {
    s.apply = AddButton(hwnd, u"&Apply", IDC_PSAPPLYNOW, next(), BS_PUSHBUTTON);
    EnableWindow(s.apply, FALSE);
  }
  if (withHelp) s.help = AddButton(hwnd, u"Help", IDHELP, next(), BS_PUSHBUTTON);

  RECT frame{0, 0, clientW, y + bh + margin};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND owner = GetWindow(hwnd, GW_OWNER);
  if (owner) GetWindowRect(owner, &area);
  SetWindowPos(hwnd, nullptr, std::max<LONG>(0, area.left + (area.right - area.left - w) / 2),
               std::max<LONG>(0, area.top + (area.bottom - area.top - h) / 2), w, h, SWP_NOZORDER | SWP_NOACTIVATE);

  std::u16string caption = s.caption;
  if (caption.empty()) caption = u"Properties";
  else if (s.flags & PSH_PROPTITLE) caption += u" Properties";
  SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(caption.c_str()));
  if (s.callback) s.callback(hwnd, PSCB_INITIALIZED, 0);
  ShowPage(s, std::clamp(s.start, 0, static_cast<int>(s.pages.size()) - 1));
}

void PressButton(HWND hwnd, Sheet& s, int id) {
  switch (id) {
    case IDOK:
      if (LeaveCurrent(s) && ApplyAll(s, true)) EndDialog(hwnd, 1);
      break;
    case IDC_PSAPPLYNOW:
      if (LeaveCurrent(s) && ApplyAll(s, false) && s.current >= 0) NotifyPage(s, s.current, PSN_SETACTIVE);
      break;
    case IDCANCEL:
      Cancel(s, hwnd);
      break;
    case IDHELP:
      if (s.current >= 0) NotifyPage(s, s.current, PSN_HELP);
      break;
    default:
      break;
  }
}

INT_PTR CALLBACK SheetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    Build(hwnd, *reinterpret_cast<Sheet*>(lParam));
    SetFocus(SheetOf(hwnd)->tab);
    return FALSE;
  }
  Sheet* s = SheetOf(hwnd);
  if (!s) return FALSE;
  switch (msg) {
    case WM_COMMAND:
      if (lParam && !IsWindowEnabled(reinterpret_cast<HWND>(lParam))) return TRUE;
      PressButton(hwnd, *s, LOWORD(wParam));
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      if (!hdr || hdr->hwndFrom != s->tab) return FALSE;
      if (hdr->code == TCN_SELCHANGING) return Answer(hwnd, LeaveCurrent(*s) ? FALSE : TRUE);
      if (hdr->code == TCN_SELCHANGE) ShowPage(*s, static_cast<int>(SendMessageW(s->tab, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case PSM_SETCURSEL: {
      int index = static_cast<int>(wParam);
      if (lParam) {
        index = -1;
        for (size_t i = 0; i < s->pages.size(); ++i)
          if (s->pages[i].handle == reinterpret_cast<HPROPSHEETPAGE>(lParam)) index = static_cast<int>(i);
      }
      if (index < 0 || index >= static_cast<int>(s->pages.size())) return Answer(hwnd, FALSE);
      if (index != s->current && !LeaveCurrent(*s)) return Answer(hwnd, FALSE);
      ShowPage(*s, index);
      return Answer(hwnd, TRUE);
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      int index = IndexOfWindow(*s, reinterpret_cast<HWND>(wParam));
      if (index >= 0) s->pages[static_cast<size_t>(index)].changed = msg == PSM_CHANGED;
      bool any = std::any_of(s->pages.begin(), s->pages.end(), [](const SheetPage& p) { return p.changed; });
      if (s->apply) EnableWindow(s->apply, any);
      return Answer(hwnd, 0);
    }
    case PSM_PRESSBUTTON: {
      static const int ids[] = {0, 0, 0, IDOK, IDC_PSAPPLYNOW, IDCANCEL, IDHELP};
      if (wParam >= 3 && wParam <= 6) PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(ids[wParam], BN_CLICKED), 0);
      return Answer(hwnd, 0);
    }
    case PSM_APPLY:
      return Answer(hwnd, LeaveCurrent(*s) && ApplyAll(*s, false));
    case PSM_QUERYSIBLINGS:
      for (const auto& p : s->pages)
        if (p.page->window && IsWindow(p.page->window))
          if (LRESULT r = SendMessageW(p.page->window, PSM_QUERYSIBLINGS, wParam, lParam)) return Answer(hwnd, r);
      return Answer(hwnd, 0);
    case PSM_RESTARTWINDOWS:
      s->restart |= ID_PSRESTARTWINDOWS;
      return Answer(hwnd, 0);
    case PSM_REBOOTSYSTEM:
      s->restart |= ID_PSREBOOTSYSTEM;
      return Answer(hwnd, 0);
    case PSM_GETCURRENTPAGEHWND:
      return Answer(hwnd, reinterpret_cast<LRESULT>(s->current >= 0 ? s->pages[static_cast<size_t>(s->current)].page->window : nullptr));
    case PSM_GETTABCONTROL:
      return Answer(hwnd, reinterpret_cast<LRESULT>(s->tab));
    case WM_HELP:
      // Help requests stop at the sheet.
      return Answer(hwnd, TRUE);
    default:
      return FALSE;
  }
}

// The sheet's own frame: a captioned modal dialog with context help, in the shell font.
std::vector<BYTE> SheetTemplate(DWORD flags) {
  DialogLayout d;
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT;
  if (!(flags & PSH_NOCONTEXTHELP)) d.style |= DS_CONTEXTHELP;
  d.exStyle = WS_EX_CONTROLPARENT | (flags & PSH_NOCONTEXTHELP ? 0 : WS_EX_CONTEXTHELP);
  d.cx = 100;
  d.cy = 50;
  d.hasFont = true;
  d.pointSize = 8;
  d.typeface = u"MS Shell Dlg";
  return WriteDialogTemplate(d);
}

INT_PTR RunSheet(Sheet& s, HWND parent) {
  // Pages whose template cannot be read still get a tab; the sheet is as big as its largest page.
  for (auto& p : s.pages) {
    p.layout = PageLayout(*p.page);
    if (!p.layout) continue;
    SIZE size = PagePixels(*p.layout);
    s.pageSize.cx = std::max(s.pageSize.cx, size.cx);
    s.pageSize.cy = std::max(s.pageSize.cy, size.cy);
  }
  INT_PTR r = -1;
  if (!s.pages.empty()) {
    std::vector<BYTE> tmpl = SheetTemplate(s.flags);
    r = DialogBoxIndirectParamW(s.instance, reinterpret_cast<LPCDLGTEMPLATEW>(tmpl.data()), parent, SheetProc,
                                reinterpret_cast<LPARAM>(&s));
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
  }
  // The windows are gone with the sheet; now every page hears its release.
  for (auto& p : s.pages) DestroyPropertySheetPage(p.handle);
  if (r < 0) return -1;
  return s.applied ? (s.restart ? s.restart : 1) : 0;
}

template <class Header, class Page>
INT_PTR PropertySheetCommon(const Header* header, bool unicode) {
  if (!header || header->dwSize < offsetof(Header, pfnCallback)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Sheet s;
  s.flags = header->dwFlags;
  s.instance = header->hInstance;
  if (header->dwFlags & PSH_USECALLBACK && header->dwSize >= offsetof(Header, pfnCallback) + sizeof(void*))
    s.callback = header->pfnCallback;
  if (header->pszCaption && !IS_INTRESOURCE(header->pszCaption))
    s.caption = unicode ? std::u16string(WideView(reinterpret_cast<LPCWSTR>(header->pszCaption)))
                        : AnsiToWide(reinterpret_cast<LPCSTR>(header->pszCaption));
  std::vector<HPROPSHEETPAGE> handles;
  if (header->dwFlags & PSH_PROPSHEETPAGE) {
    auto* p = reinterpret_cast<const BYTE*>(header->ppsp);
    for (UINT i = 0; p && i < header->nPages; ++i) {
      auto* page = reinterpret_cast<const Page*>(p);
      if (page->dwSize == 0) break;
      HPROPSHEETPAGE h = unicode ? CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(page))
                                 : CreatePropertySheetPageA(reinterpret_cast<LPCPROPSHEETPAGEA>(page));
      if (h) handles.push_back(h);
      p += page->dwSize;
    }
  } else if (header->phpage) {
    handles.assign(header->phpage, header->phpage + header->nPages);
  }
  if (header->dwFlags & PSH_MODELESS) {
    for (HPROPSHEETPAGE h : handles) DestroyPropertySheetPage(h);
    SetLastError(ERROR_NOT_SUPPORTED);
    return -1;
  }
  for (HPROPSHEETPAGE h : handles)
    if (auto page = FindPage(h)) s.pages.push_back(SheetPage{h, page, std::nullopt, false});
  s.start = static_cast<int>(header->nStartPage);
  if (header->dwFlags & PSH_USEPSTARTPAGE) {
    s.start = 0;
    std::u16string want = IS_INTRESOURCE(header->pStartPage) ? std::u16string()
                        : unicode ? std::u16string(WideView(reinterpret_cast<LPCWSTR>(header->pStartPage)))
                                  : AnsiToWide(reinterpret_cast<LPCSTR>(header->pStartPage));
    for (size_t i = 0; i < s.pages.size(); ++i) {
      auto layout = PageLayout(*s.pages[i].page);
      std::u16string title = s.pages[i].page->title.empty() && layout ? layout->title : s.pages[i].page->title;
      if (EqualsNoCase(title, want)) s.start = static_cast<int>(i);
    }
  }
  return RunSheet(s, header->hwndParent);
}

}  // namespace

INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW header) {
  return PropertySheetCommon<PROPSHEETHEADERW, PROPSHEETPAGEW>(header, true);
}

INT_PTR WINAPI PropertySheetA(LPCPROPSHEETHEADERA header) {
  return PropertySheetCommon<PROPSHEETHEADERA, PROPSHEETPAGEA>(header, false);
}
