// STATIC: text (left, centred, right), frames and rectangles, sunken edges, and pictures set
// with STM_SETIMAGE or named in a dialog template.
#include <winplat/user/user_window.h>

#include <win/module.h>
#include <win/system.h>

using namespace winplat;
using namespace winplat::user;

namespace {

// image is the handle last set by a template or by STM_SETIMAGE or STM_SETICON; imageType says how
// Paint and the STM_GET messages treat it.
struct StaticState : ControlState {
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

StaticState* StateOf(HWND hwnd) { return ControlStateOf<StaticState>(hwnd); }

// Icons are loaded at the system's icon size.
void FitToIcon(HWND hwnd) {
  int size = GetSystemMetrics(SM_CXICON);
  // The icon width from SM_CXICON is used for both sides, so the control becomes square.
  SetWindowPos(hwnd, nullptr, 0, 0, size, size, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Paint(HWND hwnd, HDC hdc) {
  auto w = FindWindowObject(hwnd);
  auto* s = StateOf(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD type = w->style & SS_TYPEMASK;
  COLORREF color;
  // The parent can supply the background brush and text colour through WM_CTLCOLORSTATIC. A null
  // brush means the picture and text types below leave the background unfilled.
  HBRUSH bg = ControlColors(hwnd, WM_CTLCOLORSTATIC, hdc, &color);
  if (!IsWindowEnabled(hwnd)) color = GetSysColor(COLOR_GRAYTEXT);
  switch (type) {
    case SS_BLACKRECT: FillSolid(hdc, rc, GetSysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillSolid(hdc, rc, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: FillSolid(hdc, rc, GetSysColor(COLOR_WINDOW)); break;
    case SS_BLACKFRAME: FrameSolid(hdc, rc, GetSysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameSolid(hdc, rc, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: FrameSolid(hdc, rc, GetSysColor(COLOR_WINDOW)); break;
    // The etched lines are two pixels thick, along the top or the left edge.
    case SS_ETCHEDHORZ: DrawEdge3d(hdc, RECT{rc.left, rc.top, rc.right, rc.top + 2}, true, true); break;
    case SS_ETCHEDVERT: DrawEdge3d(hdc, RECT{rc.left, rc.top, rc.left + 2, rc.bottom}, true, true); break;
    case SS_ETCHEDFRAME: DrawEdge3d(hdc, rc, true, true); break;
    case SS_BITMAP: {
      if (bg) FillRect(hdc, &rc, bg);
      if (s->image && s->imageType == IMAGE_BITMAP) {
        BITMAP bm{};
        if (GetObjectW(s->image, sizeof bm, &bm)) {
          HDC src = CreateCompatibleDC(hdc);
          HGDIOBJ old = SelectObject(src, s->image);
          // SS_CENTERIMAGE centres the bitmap at its own size; it is never stretched. Example:
          // client width 100 and bitmap width 40 give x = 30. A bitmap larger than the client gets
          // a negative offset.
          int x = (w->style & SS_CENTERIMAGE) ? (rc.right - bm.bmWidth) / 2 : 0;
          int y = (w->style & SS_CENTERIMAGE) ? (rc.bottom - bm.bmHeight) / 2 : 0;
          BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
          SelectObject(src, old);
          DeleteDC(src);
        }
      }
      break;
    }
    case SS_ICON:
      if (bg) FillRect(hdc, &rc, bg);
      if (s->image && (s->imageType == IMAGE_ICON || s->imageType == IMAGE_CURSOR))
        DrawIconEx(hdc, 0, 0, static_cast<HICON>(s->image), 0, 0, 0, nullptr, DI_NORMAL);
      break;
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT di{};
      di.CtlType = ODT_STATIC;
      di.CtlID = static_cast<UINT>(w->id);
      di.itemAction = ODA_DRAWENTIRE;
      di.hwndItem = hwnd;
      di.hDC = hdc;
      di.rcItem = rc;
      // The DRAWITEMSTRUCT lives on this stack frame, so it is valid only for the time of the
      // send. wParam carries the control ID.
      Send(GetParent(hwnd), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
      break;
    }
    default: {
      if (bg) FillRect(hdc, &rc, bg);
      HGDIOBJ old = SelectObject(hdc, WindowFont(hwnd));
      UINT fmt = type == SS_CENTER ? RV_DT_CENTER : type == SS_RIGHT ? RV_DT_RIGHT : RV_DT_LEFT;
      // A left-aligned text without word wrap still breaks at its line breaks.
      if (type == SS_SIMPLE) fmt |= RV_DT_SINGLELINE;
      else if (type != SS_LEFTNOWORDWRAP) fmt |= RV_DT_WORDBREAK;
      // SS_CENTERIMAGE on a text type centres vertically, which forces a single line.
      if (w->style & SS_CENTERIMAGE) fmt |= RV_DT_VCENTER | RV_DT_SINGLELINE;
      if (w->style & SS_NOPREFIX) fmt |= RV_DT_NOPREFIX;
      DrawTextIn(hdc, w->text, rc, fmt, color);
      SelectObject(hdc, old);
    }
  }
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf(hwnd);
  if (!s) return 0;
  auto w = FindWindowObject(hwnd);
  DWORD type = w->style & SS_TYPEMASK;
  switch (msg) {
    case WM_NCCREATE: {
      // SS_SUNKEN is carried as WS_EX_STATICEDGE.
      if (w->style & SS_SUNKEN) w->exStyle |= WS_EX_STATICEDGE;
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // A picture named in a template ("#id" or a name) is loaded from the module.
      if ((type == SS_BITMAP || type == SS_ICON) && cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) &&
          cs->lpszName[0]) {
        std::u16string name(WideView(cs->lpszName));
        // "#123" becomes the numeric resource ID 123; any other name is passed as a string. name
        // keeps the text alive through the load call.
        LPCWSTR arg = name[0] == u'#' ? MAKEINTRESOURCEW(std::stoi(std::string(name.begin() + 1, name.end())))
                                       : reinterpret_cast<LPCWSTR>(name.c_str());
        if (type == SS_ICON) {
          // A template's icon is the module's, also for a dialog made without one (the program).
          s->image = LoadIconW(cs->hInstance ? cs->hInstance : GetModuleHandleW(nullptr), arg);
          s->imageType = IMAGE_ICON;
        } else {
          // Unlike the icon, a bitmap is loaded only from cs->hInstance, with no fallback module.
          s->image = LoadBitmapW(cs->hInstance, arg);
          s->imageType = IMAGE_BITMAP;
        }
        // Picture controls return TRUE here and on the next path without going through
        // DefWindowProcW, so default handling of the creation name is skipped for them.
        return TRUE;
      }
      if (type == SS_ICON || type == SS_BITMAP) return TRUE;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE:
      // An icon control takes its icon's size, as Windows sizes it.
      if (type == SS_ICON && s->image) FitToIcon(hwnd);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // 1 (HTCLIENT) lets an SS_NOTIFY control take clicks. -1 (HTTRANSPARENT) passes clicks to
      // the window beneath.
      return (w->style & SS_NOTIFY) ? 1 : -1;
    case STM_SETIMAGE:
    case STM_SETICON: {
      // STM_SETICON carries the handle in wParam. STM_SETIMAGE carries the type in wParam and the
      // handle in lParam, and any other type is refused with 0.
      UINT imageType = msg == STM_SETICON ? IMAGE_ICON : static_cast<UINT>(wParam);
      if (imageType != IMAGE_BITMAP && imageType != IMAGE_ICON && imageType != IMAGE_CURSOR) return 0;
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
      s->imageType = imageType;
      InvalidateRect(hwnd, nullptr, TRUE);
      // The old handle goes back to the caller; nothing here frees either handle.
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      // Returns the handle only when the requested type matches the stored one.
      return static_cast<UINT>(wParam) == s->imageType ? reinterpret_cast<LRESULT>(s->image) : 0;
    case STM_GETICON:
      return s->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    case WM_LBUTTONDOWN:
      if (w->style & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_SETTEXT: {
      // The text is stored first so the repaint shows the new text.
      LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      SetWindowFontValue(hwnd, reinterpret_cast<HFONT>(wParam));
      return 0;
    case WM_ENABLE:
      // A repaint is needed because Paint switches the text to COLOR_GRAYTEXT while the window is
      // disabled.
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default:
      return ControlDefProc(hwnd, msg, wParam, lParam, Paint);
  }
}

}  // namespace

namespace winplat::user {
void RegisterStaticClass() { RegisterSystemClass(u"Static", StaticProc, 0, nullptr, CS_DBLCLKS | CS_PARENTDC); }
}  // namespace winplat::user
