// EDIT: text with a selection and one level of undo. Every change of the text, by the user
// or by the program (WM_SETTEXT, EM_REPLACESEL, EM_UNDO), sends EN_UPDATE then EN_CHANGE.
#include <winplat/user/user_testing.h>
#include <winplat/user/user_window.h>

#include <algorithm>

using namespace winplat;
using namespace winplat::user;

namespace {

constexpr size_t kDefaultLimit = 30000;

struct EditState : ControlState {
  std::u16string text;
  size_t selStart = 0, selEnd = 0;  // selEnd is the caret
  size_t limit = kDefaultLimit;
  std::u16string undoText;
  bool canUndo = false;
  bool modified = false;
  bool focused = false;
  WCHAR passwordChar = 0;
  bool quietChanges = false;  // a combo box sets its edit's text without notifications
  bool focusViaParent = false;  // the focus went to the parent, which hands it straight back
};

EditState* StateOf(HWND hwnd) {
  return ControlStateOf<EditState>(hwnd, [](const Window& w, EditState& s) {
    if (w.style & ES_PASSWORD) s.passwordChar = u'*';
  });
}

DWORD StyleOf(HWND hwnd) { return StyleOfWindow(hwnd); }

void Notify(HWND hwnd, EditState* s, WORD code) {
  if (!s->quietChanges) NotifyParent(hwnd, code);
}

void Changed(HWND hwnd, EditState* s) {
  auto w = FindWindowObject(hwnd);
  if (w) w->text = s->text;
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, s, EN_UPDATE);
  Notify(hwnd, s, EN_CHANGE);
}

std::pair<size_t, size_t> Sel(const EditState* s) {
  return {std::min(s->selStart, s->selEnd), std::max(s->selStart, s->selEnd)};
}

// Replaces the selection as typing or EM_REPLACESEL does, within the limit.
bool ReplaceSelection(HWND hwnd, EditState* s, std::u16string insert, bool user) {
  auto [a, b] = Sel(s);
  DWORD style = StyleOf(hwnd);
  if (style & ES_UPPERCASE) for (auto& c : insert) if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  if (style & ES_LOWERCASE) for (auto& c : insert) if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  size_t room = s->limit > s->text.size() - (b - a) ? s->limit - (s->text.size() - (b - a)) : 0;
  bool truncated = insert.size() > room;
  if (truncated) insert.resize(room);
  if (insert.empty() && a == b) {
    if (truncated) {
      if (user) MessageBeep(0xFFFFFFFF);
      Notify(hwnd, s, EN_MAXTEXT);
    }
    return false;
  }
  s->undoText = s->text;
  s->canUndo = true;
  s->text.replace(a, b - a, insert);
  s->selStart = s->selEnd = a + insert.size();
  s->modified = true;
  Changed(hwnd, s);
  if (truncated) {
    if (user) MessageBeep(0xFFFFFFFF);
    Notify(hwnd, s, EN_MAXTEXT);
  }
  return true;
}

void TypeChar(HWND hwnd, EditState* s, char16_t c) {
  DWORD style = StyleOf(hwnd);
  if (style & ES_READONLY) {
    MessageBeep(0xFFFFFFFF);
    return;
  }
  if (c == 0x08) {
    auto [a, b] = Sel(s);
    if (a == b) {
      if (a == 0) return;
      s->selStart = a - 1;
      s->selEnd = a;
    }
    ReplaceSelection(hwnd, s, u"", true);
    return;
  }
  if (c == u'\r' || c == u'\n') {
    if (!(style & ES_MULTILINE)) return;
    ReplaceSelection(hwnd, s, u"\r\n", true);
    return;
  }
  if (c < 0x20 && c != u'\t') return;
  if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) {
    // Windows refuses the character and beeps.
    MessageBeep(0xFFFFFFFF);
    return;
  }
  ReplaceSelection(hwnd, s, std::u16string(1, c), true);
}

// Where the text starts in the client area and how far each caret place lies from there:
// the x of the boundary before character i, for i up to the length.
struct TextLayout {
  LONG left = 0;
  std::vector<LONG> offsets;
};
TextLayout LayoutOf(HWND hwnd, const EditState* s) {
  TextLayout out;
  RECT rc;
  GetClientRect(hwnd, &rc);
  std::u16string shown = s->passwordChar ? std::u16string(s->text.size(), s->passwordChar) : s->text;
  // The first line is what a click lands on; a multi-line edit's later lines follow it.
  size_t end = shown.find(u'\r');
  if (end != std::u16string::npos) shown.resize(end);
  HDC hdc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(hdc, WindowFont(hwnd));
  out.offsets.push_back(0);
  for (size_t i = 1; i <= shown.size(); ++i) {
    SIZE sz{0, 0};
    GetTextExtentPoint32W(hdc, reinterpret_cast<LPCWSTR>(shown.data()), static_cast<int>(i), &sz);
    out.offsets.push_back(sz.cx);
  }
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  LONG width = rc.right - 4, textWidth = out.offsets.back();
  DWORD style = StyleOf(hwnd);
  out.left = 2 + ((style & ES_CENTER) ? (width - textWidth) / 2 : (style & ES_RIGHT) ? width - textWidth : 0);
  return out;
}

// The caret place nearest to x: a click left of a character's middle goes before it.
size_t CharAt(HWND hwnd, const EditState* s, LONG x) {
  TextLayout l = LayoutOf(hwnd, s);
  for (size_t i = 0; i + 1 < l.offsets.size(); ++i)
    if (x < l.left + (l.offsets[i] + l.offsets[i + 1]) / 2) return i;
  return l.offsets.size() - 1;
}

void Paint(HWND hwnd, HDC hdc) {
  auto* s = StateOf(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd) && !(StyleOf(hwnd) & ES_READONLY);
  // Read-only and disabled edits ask as statics do.
  COLORREF color;
  HBRUSH bg = ControlColors(hwnd, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, hdc, &color);
  FillRect(hdc, &rc, bg);
  if (!IsWindowEnabled(hwnd)) color = GetSysColor(COLOR_GRAYTEXT);
  HGDIOBJ old = SelectObject(hdc, WindowFont(hwnd));
  std::u16string shown = s->passwordChar ? std::u16string(s->text.size(), s->passwordChar) : s->text;
  DWORD style = StyleOf(hwnd);
  UINT fmt = RV_DT_NOPREFIX | ((style & ES_CENTER) ? RV_DT_CENTER : (style & ES_RIGHT) ? RV_DT_RIGHT : RV_DT_LEFT);
  if (!(style & ES_MULTILINE)) fmt |= RV_DT_SINGLELINE | RV_DT_VCENTER;
  else fmt |= RV_DT_WORDBREAK;
  RECT tr{rc.left + 2, rc.top + 1, rc.right - 2, rc.bottom - 1};
  DrawTextIn(hdc, shown, tr, fmt, color);
  SelectObject(hdc, old);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf(hwnd);
  if (!s) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // Edit controls draw a sunken border for WS_BORDER.
      auto w = FindWindowObject(hwnd);
      if (w && (w->style & WS_BORDER)) {
        w->style &= ~WS_BORDER;
        w->exStyle |= WS_EX_CLIENTEDGE;
      }
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->text = std::u16string(WideView(cs->lpszName));
      if (w) w->text = s->text;
      return TRUE;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if ((StyleOf(hwnd) & ES_MULTILINE) && (StyleOf(hwnd) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      auto* m = reinterpret_cast<MSG*>(lParam);
      if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN && (code & DLGC_WANTALLKEYS)) code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_SETTEXT: {
      // The limit holds the user's typing only; a program may set any length.
      std::u16string t = lParam ? std::u16string(WideView(reinterpret_cast<LPCWSTR>(lParam))) : std::u16string();
      s->text = t;
      s->selStart = s->selEnd = 0;
      s->canUndo = false;
      s->modified = false;
      Changed(hwnd, s);
      return TRUE;
    }
    case WM_GETTEXT:
      return CopyTextResult(s->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s->text.size());
    case WM_CHAR:
      // Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z arrive as their control characters.
      switch (wParam) {
        case 0x03: return Send(hwnd, WM_COPY);
        case 0x16: return Send(hwnd, WM_PASTE);
        case 0x18: return Send(hwnd, WM_CUT);
        case 0x1A: return Send(hwnd, WM_UNDO);
        default: break;
      }
      TypeChar(hwnd, s, static_cast<char16_t>(wParam));
      return 0;
    case WM_PASTE: {
      if (StyleOf(hwnd) & ES_READONLY) return 0;
      std::u16string t = ClipboardText();
      // A single-line edit takes the clipboard's first line.
      if (!(StyleOf(hwnd) & ES_MULTILINE)) t = t.substr(0, t.find_first_of(u"\r\n"));
      if ((StyleOf(hwnd) & ES_NUMBER) && t.find_first_not_of(u"0123456789") != std::u16string::npos) {
        MessageBeep(0xFFFFFFFF);
        return 0;
      }
      if (!t.empty()) ReplaceSelection(hwnd, s, t, true);
      return 0;
    }
    case WM_COPY:
    case WM_CUT: {
      auto [a, b] = Sel(s);
      // A password is never handed out.
      if (a == b || s->passwordChar) return 0;
      SetClipboardText(hwnd, std::u16string_view(s->text).substr(a, b - a));
      if (msg == WM_CUT && !(StyleOf(hwnd) & ES_READONLY)) ReplaceSelection(hwnd, s, u"", true);
      return 0;
    }
    case EM_CHARFROMPOS: {
      size_t i = CharAt(hwnd, s, static_cast<SHORT>(LOWORD(lParam)));
      return MAKELRESULT(static_cast<WORD>(i), 0);
    }
    case EM_POSFROMCHAR: {
      TextLayout l = LayoutOf(hwnd, s);
      if (wParam >= l.offsets.size()) return -1;
      return MAKELRESULT(static_cast<WORD>(l.left + l.offsets[wParam]), static_cast<WORD>(1));
    }
    case WM_KEYDOWN: {
      size_t caret = s->selEnd;
      switch (wParam) {
        case VK_LEFT: if (caret > 0) --caret; break;
        case VK_RIGHT: if (caret < s->text.size()) ++caret; break;
        case VK_HOME: caret = 0; break;
        case VK_END: caret = s->text.size(); break;
        case VK_DELETE: {
          if (StyleOf(hwnd) & ES_READONLY) return 0;
          auto [a, b] = Sel(s);
          if (a == b) {
            if (a >= s->text.size()) return 0;
            s->selStart = a;
            s->selEnd = a + 1;
          }
          ReplaceSelection(hwnd, s, u"", true);
          return 0;
        }
        default: return 0;
      }
      s->selStart = s->selEnd = caret;
      return 0;
    }
    case EM_GETSEL: {
      auto [a, b] = Sel(s);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(a);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(b);
      return MAKELRESULT(std::min<size_t>(a, 0xFFFF), std::min<size_t>(b, 0xFFFF));
    }
    case EM_SETSEL: {
      // -1 as the start removes the selection; a start past the end selects to the end.
      auto clampPos = [&](LONG_PTR v) { return v < 0 ? s->text.size() : std::min<size_t>(static_cast<size_t>(v), s->text.size()); };
      if (static_cast<int>(wParam) == -1) {
        s->selStart = s->selEnd;
      } else {
        s->selStart = clampPos(static_cast<int>(wParam));
        s->selEnd = clampPos(static_cast<int>(lParam));
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case EM_REPLACESEL:
      ReplaceSelection(hwnd, s, lParam ? std::u16string(WideView(reinterpret_cast<LPCWSTR>(lParam))) : u"", false);
      if (!wParam) s->canUndo = false;
      return 0;
    case EM_LIMITTEXT: {
      size_t limit = wParam ? static_cast<size_t>(wParam)
                            : ((StyleOf(hwnd) & ES_MULTILINE) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
      s->limit = limit;
      return 0;
    }
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s->limit);
    case EM_CANUNDO:
      return s->canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO: {
      if (!s->canUndo) return FALSE;
      // Undo itself can be undone: the two texts trade places.
      std::swap(s->text, s->undoText);
      s->selStart = s->selEnd = s->text.size();
      s->modified = true;
      Changed(hwnd, s);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      s->canUndo = false;
      s->undoText.clear();
      return 0;
    case EM_GETMODIFY:
      return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      s->modified = wParam != 0;
      return 0;
    case EM_SETREADONLY: {
      auto w = FindWindowObject(hwnd);
      if (wParam) w->style |= ES_READONLY;
      else w->style &= ~static_cast<DWORD>(ES_READONLY);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      s->passwordChar = static_cast<WCHAR>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return s->passwordChar;
    case EM_GETLINECOUNT: {
      if (!(StyleOf(hwnd) & ES_MULTILINE)) return 1;
      return static_cast<LRESULT>(std::count(s->text.begin(), s->text.end(), u'\n') + 1);
    }
    case WM_CLEAR:
      ReplaceSelection(hwnd, s, u"", false);
      return 0;
    case WM_SETFOCUS: {
      s->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      // A combo box's edit: the focus passing through the combo box and back is no change.
      bool roundTrip = s->focusViaParent && reinterpret_cast<HWND>(wParam) == GetParent(hwnd);
      s->focusViaParent = false;
      if (!roundTrip) Notify(hwnd, s, EN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      s->focused = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      HWND to = reinterpret_cast<HWND>(wParam);
      auto parent = FindWindowObject(GetParent(hwnd));
      s->focusViaParent = to && parent && to == parent->hwnd && EqualsNoCase(parent->cls->name, u"ComboBox");
      if (!s->focusViaParent) Notify(hwnd, s, EN_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      // The caret goes where the click is; with Shift the selection stretches to it.
      size_t i = CharAt(hwnd, s, static_cast<SHORT>(LOWORD(lParam)));
      if (GetKeyState(VK_SHIFT) >= 0) s->selStart = i;
      s->selEnd = i;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_SETFONT:
      SetWindowFontValue(hwnd, reinterpret_cast<HFONT>(wParam));
      return 0;
    // The combo box that owns an edit sets its text without the edit's notifications.
    case RV_EM_QUIET:
      s->quietChanges = wParam != 0;
      return 0;
    default:
      return ControlDefProc(hwnd, msg, wParam, lParam, Paint);
  }
}

}  // namespace

namespace winplat::user {
void RegisterEditClass() { RegisterSystemClass(u"Edit", EditProc, 0, nullptr, CS_DBLCLKS | CS_PARENTDC); }
}  // namespace winplat::user
