// BUTTON: push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.
// BN_CLICKED comes from a click (mouse, space bar, BM_CLICK), never from BM_SETCHECK.
#include <winplat/user/user_window.h>

#include <algorithm>

using namespace winplat;
using namespace winplat::user;

namespace {

struct ButtonState : ControlState {
  // Holds a BST_* value; BM_SETCHECK masks it to two bits.
  UINT check = BST_UNCHECKED;
  // True from a press (mouse or space) until its release or cancellation. It drives the sunken
  // look and BST_PUSHED.
  bool pushed = false;
  bool focused = false;
  // An owner-drawn button keeps its type when the dialog manager makes it the default; the
  // mark goes to its owner as ODS_DEFAULT.
  bool ownerDefault = false;
  // Stored by BM_SETIMAGE and handed back by BM_GETIMAGE; the previous value is what BM_SETIMAGE
  // returns.
  HANDLE image = nullptr;
};

ButtonState* StateOf(HWND hwnd) { return ControlStateOf<ButtonState>(hwnd); }

DWORD TypeOf(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  // An unknown window gives 0, which is BS_PUSHBUTTON's value, so it is treated as a plain push
  // button.
  return w ? (w->style & BS_TYPEMASK) : 0;
}

bool IsCheckType(DWORD t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE || t == BS_RADIOBUTTON ||
         t == BS_AUTORADIOBUTTON;
}

// An automatic radio button unchecks the others of its group.
void CheckInGroup(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  // A button without a parent has no group, so nothing is unchecked.
  if (!parent) return;
  HWND h = hwnd;
  // The dialog group walk runs forward from this button until it comes back to it or returns null.
  for (;;) {
    h = GetNextDlgGroupItem(parent, h, FALSE);
    if (!h || h == hwnd) break;
    if (TypeOf(h) == BS_AUTORADIOBUTTON) Send(h, BM_SETCHECK, BST_UNCHECKED);
  }
  // Hidden or disabled members are skipped by the group walk; clear those too.
  auto kids = ChildrenOf(parent);
  // The second pass walks all of the parent's children in z-order. If this button is not among
  // them, the group walk above was all that happened.
  auto it = std::find(kids.begin(), kids.end(), hwnd);
  if (it == kids.end()) return;
  auto styleOf = [](HWND c) { auto w = FindWindowObject(c); return w ? w->style : 0; };
  auto first = it;
  while (first != kids.begin() && !(styleOf(*first) & WS_GROUP)) --first;
  for (auto k = first; k != kids.end(); ++k) {
    // The next child with WS_GROUP starts the following group. Buttons the first pass already
    // cleared get BM_SETCHECK again, which does nothing because their state is unchanged.
    if (k != first && (styleOf(*k) & WS_GROUP)) break;
    if (*k != hwnd && TypeOf(*k) == BS_AUTORADIOBUTTON) Send(*k, BM_SETCHECK, BST_UNCHECKED);
  }
}

void Click(HWND hwnd) {
  auto* s = StateOf(hwnd);
  if (!s) return;
  switch (TypeOf(hwnd)) {
    // An indeterminate auto check box (2) is not BST_CHECKED, so a click moves it to checked.
    case BS_AUTOCHECKBOX: Send(hwnd, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    // Cycles unchecked, checked, indeterminate: 0→1→2→0.
    case BS_AUTO3STATE: Send(hwnd, BM_SETCHECK, (s->check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      // The button checks itself before clearing the rest of its group, so the group is never left
      // with none checked.
      Send(hwnd, BM_SETCHECK, BST_CHECKED);
      CheckInGroup(hwnd);
      break;
    default: break;
  }
  // Every type notifies on a click, including push buttons and group boxes reached through the
  // space bar.
  NotifyParent(hwnd, BN_CLICKED);
}

// WM_DRAWITEM to the owner with the button's whole state and what changed.
void DrawOwnerItem(HWND hwnd, HDC hdc, UINT action) {
  auto w = FindWindowObject(hwnd);
  auto* s = StateOf(hwnd);
  if (!w || !s) return;
  DRAWITEMSTRUCT di{};
  di.CtlType = ODT_BUTTON;
  di.CtlID = static_cast<UINT>(w->id);
  di.itemAction = action;
  // Besides the pressed and focus flags, the disabled style and the owner-default mark are passed
  // on. The owner always gets the whole state, whatever the action.
  di.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focused ? ODS_FOCUS : 0) |
                 ((w->style & WS_DISABLED) ? ODS_DISABLED : 0) | (s->ownerDefault ? ODS_DEFAULT : 0);
  di.hwndItem = hwnd;
  di.hDC = hdc;
  GetClientRect(hwnd, &di.rcItem);
  // The control id also goes in wParam, alongside the pointer to the struct, which stays valid
  // only for the length of this send.
  Send(GetParent(hwnd), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
}

// A change of focus or of the pressed state: a push button repaints, an owner-drawn one asks
// its owner at once to draw just that change (ODA_FOCUS, ODA_SELECT), as Windows does.
void StateChanged(HWND hwnd, UINT ownerAction) {
  if (TypeOf(hwnd) != BS_OWNERDRAW) {
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  // A hidden button is not drawn now; its owner draws it through WM_PAINT once it shows.
  if (!IsVisibleChain(hwnd)) return;
  if (HDC hdc = GetDC(hwnd)) {
    DrawOwnerItem(hwnd, hdc, ownerAction);
    ReleaseDC(hwnd, hdc);
  }
}

// A radio button's round well: shadowed at its top left, lit at its bottom right, with the
// dot when checked.
void DrawRadioCircle(HDC hdc, const RECT& b, COLORREF well, bool checked, COLORREF dot) {
  // Each ring draws the full ellipse in the top-left colour, then draws over its lower-right half
  // in the bottom-right colour.
  auto ring = [&](int inset, COLORREF topLeft, COLORREF bottomRight, COLORREF fill, bool filled) {
    RECT r{b.left + inset, b.top + inset, b.right - inset, b.bottom - inset};
    HPEN pen = CreatePen(PS_SOLID, 1, topLeft);
    HBRUSH brush = filled ? CreateSolidBrush(fill) : nullptr;
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    // Without a fill the stock null brush is selected, so the inner ring draws only its outline
    // over the well the outer ring filled.
    HGDIOBJ oldBrush = SelectObject(hdc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    Ellipse(hdc, r.left, r.top, r.right, r.bottom);
    HPEN lit = CreatePen(PS_SOLID, 1, bottomRight);
    SelectObject(hdc, lit);
    // The lower right half, from the bottom left round to the top right.
    Arc(hdc, r.left, r.top, r.right, r.bottom, r.left, r.bottom, r.right, r.top);
    // The old objects are put back before the new ones are deleted, so none of them is deleted
    // while still selected into the DC.
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(pen);
    DeleteObject(lit);
    if (brush) DeleteObject(brush);
  };
  // The outer ring (inset 0) fills the well. The inner ring (inset 1) only adds the darker shadow
  // and lighter light just inside it.
  ring(0, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), well, true);
  ring(1, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT), well, false);
  if (checked) {
    int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    HBRUSH brush = CreateSolidBrush(dot);
    HPEN pen = CreatePen(PS_SOLID, 1, dot);
    HGDIOBJ oldPen = SelectObject(hdc, pen), oldBrush = SelectObject(hdc, brush);
    // A 5×5 dot at the centre: for a box from 0 to 13, cx is 6 and the dot spans 4 to 9.
    Ellipse(hdc, cx - 2, cy - 2, cx + 3, cy + 3);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
}

void Paint(HWND hwnd, HDC hdc) {
  auto w = FindWindowObject(hwnd);
  auto* s = StateOf(hwnd);
  if (!w || !s) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD type = w->style & BS_TYPEMASK;
  bool enabled = !(w->style & WS_DISABLED);
  if (type == BS_OWNERDRAW) {
    // Owner-drawn buttons are drawn entirely by the owner; no font or colours are chosen here.
    DrawOwnerItem(hwnd, hdc, ODA_DRAWENTIRE);
    return;
  }
  HGDIOBJ oldFont = SelectObject(hdc, WindowFont(hwnd));
  // Check boxes, radio buttons and group boxes take their colours as statics do; push
  // buttons ask too but keep the system's, as Windows' do.
  bool pushLike = !(IsCheckType(type) && !(w->style & BS_PUSHLIKE)) && type != BS_GROUPBOX;
  COLORREF text;
  HBRUSH face = ControlColors(hwnd, pushLike ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, hdc, &text);
  // The colour message is still sent for push-like buttons, but its brush and text colour are
  // replaced by the system ones.
  if (pushLike) text = GetSysColor(COLOR_BTNTEXT), face = SysBrush(COLOR_BTNFACE);
  if (!enabled) text = GetSysColor(COLOR_GRAYTEXT);
  if (type == BS_GROUPBOX) {
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    // The frame starts half a text line down, so its top edge runs through the middle of the
    // caption.
    RECT frame{rc.left, rc.top + tm.tmHeight / 2, rc.right, rc.bottom};
    DrawEdge3d(hdc, frame, true, false);
    if (!w->text.empty()) {
      SIZE sz{0, 0};
      GetTextExtentPoint32W(hdc, reinterpret_cast<LPCWSTR>(w->text.c_str()), static_cast<int>(w->text.size()), &sz);
      // The label box reaches 8 pixels in and is 4 pixels wider than the text, which is drawn 2
      // pixels into it. Filling the box erases the frame line behind the caption.
      RECT label{rc.left + 8, rc.top, rc.left + 12 + sz.cx, rc.top + tm.tmHeight};
      FillRect(hdc, &label, face);
      DrawTextIn(hdc, w->text, RECT{label.left + 2, label.top, label.right, label.bottom}, RV_DT_LEFT | RV_DT_SINGLELINE, text);
    }
  } else if (IsCheckType(type) && !(w->style & BS_PUSHLIKE)) {
    FillRect(hdc, &rc, face);
    int box = 13;
    // The 13-pixel box is centred vertically: in a client area 20 high its top is (20−13)/2 = 3,
    // so it spans 3 to 16.
    RECT b{rc.left, rc.top + (rc.bottom - rc.top - box) / 2, rc.left + box, rc.top + (rc.bottom - rc.top - box) / 2 + box};
    bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    // The well takes the face colour while pressed or disabled, and the window colour otherwise.
    COLORREF well = GetSysColor(s->pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
    if (radio) {
      DrawRadioCircle(hdc, b, well, s->check == BST_CHECKED, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    } else {
      FillSolid(hdc, b, well);
      DrawEdge3d(hdc, b, true);
      // The mark is the box inset by 3 on each side: text-coloured when checked, shadow-coloured
      // when indeterminate.
      if (s->check == BST_CHECKED)
        FillSolid(hdc, RECT{b.left + 3, b.top + 3, b.right - 3, b.bottom - 3}, GetSysColor(COLOR_WINDOWTEXT));
      else if (s->check == BST_INDETERMINATE)
        FillSolid(hdc, RECT{b.left + 3, b.top + 3, b.right - 3, b.bottom - 3}, GetSysColor(COLOR_BTNSHADOW));
    }
    DrawTextIn(hdc, w->text, RECT{b.right + 4, rc.top, rc.right, rc.bottom}, RV_DT_LEFT | RV_DT_VCENTER | RV_DT_SINGLELINE, text);
  } else {
    // Push buttons always fill with the system face colour, whatever the parent's colour reply.
    FillSolid(hdc, rc, GetSysColor(COLOR_BTNFACE));
    bool def = type == BS_DEFPUSHBUTTON;
    RECT edge = rc;
    // A default push button gets a one-pixel frame, and its 3D edge moves one pixel inward.
    if (def) {
      FrameSolid(hdc, rc, GetSysColor(COLOR_WINDOWFRAME));
      edge = RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    }
    // A push-like check type looks sunken while checked, as well as while pressed.
    DrawEdge3d(hdc, edge, s->pushed || s->check == BST_CHECKED);
    DrawTextIn(hdc, w->text, rc, RV_DT_CENTER | RV_DT_VCENTER | RV_DT_SINGLELINE, text);
    if (s->focused) {
      // The focus mark is a frame inset 4 pixels from the client edge.
      RECT f{rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4};
      FrameSolid(hdc, f, GetSysColor(COLOR_BTNSHADOW));
    }
  }
  SelectObject(hdc, oldFont);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf(hwnd);
  // A window without button state answers every message with 0, even messages left to the default
  // procedure.
  if (!s) return 0;
  DWORD type = TypeOf(hwnd);
  switch (msg) {
    case WM_GETDLGCODE:
      switch (type) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        // An owner-drawn button reports itself as default or not from ownerDefault, since its
        // style bits stay BS_OWNERDRAW.
        case BS_OWNERDRAW: return DLGC_BUTTON | (s->ownerDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        case BS_PUSHBUTTON:
        case BS_PUSHBOX: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    case WM_NCHITTEST:
      // A group box is transparent to hit tests, so clicks pass to the windows beneath it; every
      // other type reports 1 (HTCLIENT).
      return type == BS_GROUPBOX ? -1 /* HTTRANSPARENT */ : 1;
    case BM_GETCHECK:
      // Types without a check state always report unchecked.
      return IsCheckType(type) ? s->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      UINT v = static_cast<UINT>(wParam);
      // Indeterminate becomes checked for every type that is not three-state. This runs before the
      // type check, but for non-check types it has no effect.
      if (type != BS_3STATE && type != BS_AUTO3STATE && v == BST_INDETERMINATE) v = BST_CHECKED;
      if (!IsCheckType(type)) return 0;
      if (s->check != v) {
        s->check = v & 3;
        // A checked radio button joins the tab order, as the dialog manager expects.
        if (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON) {
          auto w = FindWindowObject(hwnd);
          if (w && v == BST_CHECKED) w->style |= WS_TABSTOP;
          else if (w) w->style &= ~WS_TABSTOP;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case BM_GETSTATE:
      return static_cast<LRESULT>(s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0));
    case BM_SETSTATE:
      // Only a real change of state redraws; a repeated BM_SETSTATE with the same value does
      // nothing.
      if (s->pushed != (wParam != 0)) {
        s->pushed = wParam != 0;
        StateChanged(hwnd, ODA_SELECT);
      }
      return 0;
    case BM_SETSTYLE: {
      auto w = FindWindowObject(hwnd);
      DWORD wanted = static_cast<DWORD>(wParam) & BS_TYPEMASK;
      // Asking an owner-drawn button for push or default-push style keeps it owner-drawn and only
      // moves the default mark. Any other request replaces the type bits.
      if (type == BS_OWNERDRAW && (wanted == BS_DEFPUSHBUTTON || wanted == BS_PUSHBUTTON)) {
        s->ownerDefault = wanted == BS_DEFPUSHBUTTON;
      } else {
        w->style = (w->style & ~static_cast<DWORD>(BS_TYPEMASK)) | wanted;
        // A button that stops being owner-drawn drops the owner-default mark.
        if (wanted != BS_OWNERDRAW) s->ownerDefault = false;
      }
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      // As Windows does it: a press and a release in the middle of the button.
      if (!IsWindowEnabled(hwnd)) return 0;
      // lParam 0 is client point (0,0), which lies inside any non-empty client area, so the
      // release below leads to Click. It also takes the focus, because the press calls SetFocus.
      Send(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      Send(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_SETIMAGE: {
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s->image);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (type == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // The capture makes sure the release reaches this button even when the mouse leaves it.
      SetCapture(hwnd);
      if (!s->pushed) {
        s->pushed = true;
        StateChanged(hwnd, ODA_SELECT);
      }
      return 0;
    case WM_LBUTTONUP: {
      // A release without a press, or after the capture was lost, is ignored.
      if (!s->pushed || GetCapture() != hwnd) return 0;
      s->pushed = false;
      StateChanged(hwnd, ODA_SELECT);
      ReleaseCapture();
      RECT rc;
      GetClientRect(hwnd, &rc);
      // The coordinates are sign-extended, so a release left of or above the button gives negative
      // values and falls outside.
      POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      // Releasing outside the client area ends the pressed look without a click.
      if (p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom) Click(hwnd);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture in the middle of a press cancels it, with no click.
      if (s->pushed) {
        s->pushed = false;
        StateChanged(hwnd, ODA_SELECT);
      }
      return 0;
    case WM_KEYDOWN:
      // Key repeats do nothing while the button is already pressed. The capture is taken so a
      // release elsewhere still cancels cleanly through WM_CAPTURECHANGED.
      if (wParam == VK_SPACE && !s->pushed) {
        s->pushed = true;
        SetCapture(hwnd);
        StateChanged(hwnd, ODA_SELECT);
      }
      return 0;
    case WM_KEYUP:
      // Releasing the space bar after a press clicks the button wherever the mouse is.
      if (wParam == VK_SPACE && s->pushed) {
        s->pushed = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        StateChanged(hwnd, ODA_SELECT);
        Click(hwnd);
      }
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      StateChanged(hwnd, ODA_FOCUS);
      // BN_SETFOCUS and BN_KILLFOCUS go to the parent only when the button has the BS_NOTIFY
      // style.
      if (FindWindowObject(hwnd)->style & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Losing focus in the middle of a press cancels it without a click, and the pressed look is
      // cleared before the focus look.
      if (s->pushed) {
        s->pushed = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        StateChanged(hwnd, ODA_SELECT);
      }
      s->focused = false;
      StateChanged(hwnd, ODA_FOCUS);
      if (FindWindowObject(hwnd)->style & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      // The default procedure stores the text first, so the repaint shows the new caption.
      LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      SetWindowFontValue(hwnd, reinterpret_cast<HFONT>(wParam));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default:
      return ControlDefProc(hwnd, msg, wParam, lParam, Paint);
  }
}

}  // namespace

namespace winplat::user {
// With CS_DBLCLKS, a second quick click arrives as WM_LBUTTONDBLCLK, which is handled as an
// ordinary press.
void RegisterButtonClass() { RegisterSystemClass(u"Button", ButtonProc, 0, nullptr, CS_DBLCLKS | CS_PARENTDC); }
}  // namespace winplat::user
