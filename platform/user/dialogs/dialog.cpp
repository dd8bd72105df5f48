// The dialog manager: dialogs built from templates, the default dialog procedure, the modal
// loop, and the keyboard interface (Tab, arrows, Enter, Esc).
#include <winplat/text/codepage.h>
#include <winplat/modules/resources.h>
#include <winplat/text/text.h>
#include <winplat/user/user_dialog.h>
#include <winplat/user/user_testing.h>
#include <winplat/user/user_window.h>

#include <win/system.h>

#include <algorithm>
#include <deque>

using namespace winplat;
using namespace winplat::user;

namespace {

// State for each dialog, created with the window. ended and result link EndDialog to RunModal's
// loop.
struct DialogState : ControlState {
  bool ended = false;
  INT_PTR result = 0;
  bool modal = false;
  // Whether the dialog procedure expects Unicode. CallProc converts messages for an ANSI
  // procedure.
  bool procUnicode = true;
  HFONT font = nullptr;
  // True only when CreateFromLayout built the font from the template, so only that font is deleted
  // with the state.
  bool ownFont = false;
  // Dialog base units in pixels, taken from the font. MapDialogRect scales by them.
  SIZE units{6, 13};
  // The control that had focus when the dialog last went inactive; it is restored on reactivation.
  HWND savedFocus = nullptr;
  WORD defId = 0;  // DM_SETDEFID's, or the template's BS_DEFPUSHBUTTON; 0 for none
  HWND disabledOwner = nullptr;  // the owner a modal dialog disabled, enabled again as it ends
  ~DialogState() override {
    if (ownFont && font) DeleteObject(font);
  }
};

DialogState* StateOf(HWND hwnd) { return ControlStateOf<DialogState>(hwnd); }

// Test scripts run against modal dialogs, one per dialog in the order queued. The queue is guarded
// by UserLock.
std::deque<std::function<void(HWND)>>& ModalScripts() {
  static std::deque<std::function<void(HWND)>> q;
  return q;
}

// For these messages the dialog procedure's return value is itself the answer. For all others, a
// nonzero return means handled and the answer is read from DWLP_MSGRESULT.
bool IsSpecialResult(UINT msg) {
  switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case 0x0039:  // WM_COMPAREITEM
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
    case 0x0037:  // WM_QUERYDRAGICON
      return true;
    default:
      return false;
  }
}

// A tab stop must have WS_TABSTOP and be visible and enabled. Usable below drops the tab-stop test
// for arrow-key groups.
bool Tabbable(HWND h) {
  auto w = FindWindowObject(h);
  return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

bool Usable(HWND h) {
  auto w = FindWindowObject(h);
  return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

UINT DlgCode(HWND h, MSG* msg = nullptr) {
  // The key message is passed along so a control can ask for some keys only.
  return static_cast<UINT>(Send(h, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

// The push buttons of a dialog, nested control parents included.
void PushButtonsOf(HWND parent, std::vector<HWND>* out) {
  // Control parents are never counted as buttons; their children are searched instead.
  for (HWND c : ChildrenOf(parent)) {
    auto w = FindWindowObject(c);
    if (!w) continue;
    if (w->exStyle & WS_EX_CONTROLPARENT) PushButtonsOf(c, out);
    else if (DlgCode(c) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) out->push_back(c);
  }
}

// The default mark on one push button at most: `marked`, or none.
void MarkDefault(HWND dialog, HWND marked) {
  std::vector<HWND> buttons;
  PushButtonsOf(dialog, &buttons);
  for (HWND b : buttons)
    if (b != marked && (DlgCode(b) & DLGC_DEFPUSHBUTTON)) Send(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  if (marked && (DlgCode(marked) & DLGC_UNDEFPUSHBUTTON)) Send(marked, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

HWND DefaultButton(HWND dialog, const DialogState& s) {
  // A DM_SETDEFID id or template default that names no push button gives no default.
  if (!s.defId) return nullptr;
  HWND def = GetDlgItem(dialog, s.defId);
  // GetDlgItem sets ERROR_CONTROL_ID_NOT_FOUND on a miss. The last error is cleared so that a
  // missing default leaves no error behind; the same pattern appears below.
  SetLastError(ERROR_SUCCESS);
  return def && (DlgCode(def) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) ? def : nullptr;
}

// Focus moved by the keyboard: an edit selects all its text, and the default mark follows
// the focused push button; elsewhere it goes back to the dialog's default button.
void FocusControl(HWND dialog, HWND control) {
  if (!control) return;
  SetFocus(control);
  UINT code = DlgCode(control);
  // Selects from 0 to the end, that is, all of the text.
  if (code & DLGC_HASSETSEL) Send(control, EM_SETSEL, 0, -1);
  auto* s = StateOf(dialog);
  if (!s) return;
  // A focused push button takes the default mark. Any other control returns the mark to the
  // dialog's default button.
  MarkDefault(dialog, (code & (DLGC_UNDEFPUSHBUTTON | DLGC_DEFPUSHBUTTON)) ? control : DefaultButton(dialog, *s));
}

void RestoreFocus(HWND dialog, DialogState* s) {
  // The saved focus counts only while it is still a child of this dialog; otherwise focus goes to
  // the first tab stop.
  HWND target = s && s->savedFocus && IsWindow(s->savedFocus) && IsChild(dialog, s->savedFocus) ? s->savedFocus
                                                                                                 : GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (target) FocusControl(dialog, target);
}

}  // namespace

namespace winplat::user::testing {
void QueueModalScript(std::function<void(HWND dialog)> script) {
  std::lock_guard lock(UserLock());
  ModalScripts().push_back(std::move(script));
}
size_t PendingModalScripts() {
  std::lock_guard lock(UserLock());
  return ModalScripts().size();
}
}  // namespace winplat::user::testing

// ---- The default dialog procedure --------------------------------------------------------------

LRESULT WINAPI DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Windows without dialog state are answered with 0.
  auto* s = StateOf(hwnd);
  if (!s) return 0;
  auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, DWLP_DLGPROC));
  INT_PTR r = 0;
  if (proc) {
    // Clears the result slot so that a stale value from an earlier message is never returned.
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
    r = static_cast<INT_PTR>(CallProc(proc, s->procUnicode, hwnd, msg, wParam, lParam, true));
    // The procedure may destroy the dialog, and then nothing past this point may touch it.
    if (!IsWindow(hwnd)) return r;
    if (r) return IsSpecialResult(msg) ? r : GetWindowLongPtrW(hwnd, DWLP_MSGRESULT);
  }
  switch (msg) {
    case WM_INITDIALOG:
      return 0;
    case WM_CLOSE: {
      // Close acts as Cancel. A disabled Cancel button beeps; otherwise IDCANCEL is sent as if
      // clicked, with a null lParam when there is no such button.
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      SetLastError(ERROR_SUCCESS);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      Send(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      auto hdc = reinterpret_cast<HDC>(wParam);
      // The brush comes from WM_CTLCOLORDLG sent to the dialog itself, so its procedure can choose
      // it. With no brush, the button face colour is used.
      auto brush = reinterpret_cast<HBRUSH>(Send(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
      FillRect(hdc, &rc, brush ? brush : SysBrush(COLOR_BTNFACE));
      return 1;
    }
    case DM_GETDEFID: {
      // Example: with no default set and the button with id 7 showing the mark, the answer is
      // MAKELONG(7, DC_HASDEFID). With no mark anywhere the answer is 0.
      if (s->defId) return MAKELONG(s->defId, DC_HASDEFID);
      // No default named: a push button carrying the mark answers.
      std::vector<HWND> buttons;
      PushButtonsOf(hwnd, &buttons);
      for (HWND b : buttons)
        if (DlgCode(b) & DLGC_DEFPUSHBUTTON) return MAKELONG(GetDlgCtrlID(b), DC_HASDEFID);
      return 0;
    }
    case DM_SETDEFID: {
      s->defId = static_cast<WORD>(wParam);
      // While a push button has the focus it keeps the mark; the new default takes it later.
      HWND f = GetFocus();
      bool buttonFocused = f && IsChild(hwnd, f) && (DlgCode(f) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
      if (!buttonFocused) MarkDefault(hwnd, DefaultButton(hwnd, *s));
      return TRUE;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND f = GetFocus();
        // Only focus inside this dialog is remembered.
        if (f && IsChild(hwnd, f)) s->savedFocus = f;
      } else {
        RestoreFocus(hwnd, s);
      }
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(hwnd, s);
      return 0;
    case WM_SETFONT:
      // Only the handle is stored; ownFont is left as it is.
      s->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
      // The dialog itself asks for no keys, so IsDialogMessageW does the navigation while the
      // dialog window has the key.
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

LRESULT WINAPI DefDlgProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The ANSI form runs the Unicode default procedure, converting the message on the way.
  return CallProc(DefDlgProcW, true, hwnd, msg, wParam, lParam, false);
}

namespace winplat::user {
void RegisterDialogClass() {
  // DLGWINDOWEXTRA reserves the window bytes behind DWLP_MSGRESULT and DWLP_DLGPROC.
  RegisterSystemClass(u"#32770", DefDlgProcW, DLGWINDOWEXTRA, nullptr, CS_SAVEBITS | CS_DBLCLKS);
  // Both ANSI default procedures are noted as ANSI, so calls through them are converted.
  NoteProcCharset(DefWindowProcA, false);
  NoteProcCharset(DefDlgProcA, false);
}
}  // namespace winplat::user

// ---- Building a dialog -------------------------------------------------------------------------

namespace {

// Template class atoms for the predefined controls. Any other ordinal gives null, and that item is
// then treated as failing to create.
const char16_t* AtomClass(WORD atom) {
  switch (atom) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return nullptr;
  }
}

HWND CreateFromLayout(HINSTANCE instance, const DialogLayout& d, HWND owner, DLGPROC dlgProc, LPARAM param,
                      bool procUnicode, bool modal) {
  HFONT font = nullptr;
  bool ownFont = false;
  if (d.hasFont) {
    LOGFONTW lf{};
    // The point size (8 when absent) is scaled by 96/72 and negated, so it is taken as a character
    // height.
    lf.lfHeight = -ScaleUnits(d.pointSize ? d.pointSize : 8, 96, 72);
    lf.lfWeight = d.weight ? d.weight : FW_NORMAL;
    lf.lfItalic = d.italic ? 1 : 0;
    lf.lfCharSet = d.charSet;
    size_t n = std::min<size_t>(d.typeface.size(), LF_FACESIZE - 1);
    std::copy_n(d.typeface.data(), n, lf.lfFaceName);
    font = CreateFontIndirectW(&lf);
    ownFont = font != nullptr;
  }
  if (!font) font = DefaultGuiFont();
  SIZE units = BaseUnitsOf(font);
  // Converts dialog units to pixels: horizontal values in quarters of the base width, vertical
  // values in eighths of the base height.
  auto px = [&](int v, bool horizontal) { return ScaleUnits(v, horizontal ? units.cx : units.cy, horizontal ? 4 : 8); };

  DWORD style = d.style;
  DWORD exStyle = d.exStyle;
  bool visible = (style & WS_VISIBLE) != 0;
  // The dialog is created hidden and shown only after WM_INITDIALOG, so the procedure sets things
  // up before the user sees them.
  style &= ~WS_VISIBLE;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTROL) {
    // A DS_CONTROL dialog is a page inside another window. It gets no caption or system menu, and
    // it joins its parent's tab order as a control parent.
    style &= ~(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  if (modal) style &= ~WS_CHILD, style |= WS_POPUP;
  RECT r{0, 0, px(d.cx, true), px(d.cy, false)};
  // The template gives the client size; the window grows to fit the frame that the styles add.
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = px(d.x, true), y = px(d.y, false);
  HWND parent = owner;
  // Top-level positions count from the owner's client origin unless DS_ABSALIGN makes them screen
  // positions.
  if (!(style & WS_CHILD) && owner && !(style & DS_ABSALIGN)) {
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    x += o.x;
    y += o.y;
  }
  if (style & DS_CENTER) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // The dialog is centred on the owner's top-level window when owned, otherwise on the screen.
    if (owner && !(style & WS_CHILD)) GetWindowRect(GetAncestor(owner, GA_ROOT), &area);
    x = area.left + (area.right - area.left - w) / 2;
    y = area.top + (area.bottom - area.top - h) / 2;
  }
  if (!(style & WS_CHILD)) {
    // Not past the screen's edges, as the dialog manager keeps dialogs on screen.
    x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - w));
    y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - h));
  }

  std::u16string cls = d.windowClass.Empty() ? u"#32770" : d.windowClass.name;
  LPCWSTR clsArg = d.windowClass.isOrdinal ? MAKEINTRESOURCEW(d.windowClass.ordinal) : reinterpret_cast<LPCWSTR>(cls.c_str());
  HWND dlg = CreateWindowExW(exStyle, clsArg, reinterpret_cast<LPCWSTR>(d.title.c_str()), style, x, y, w, h, parent,
                             nullptr, instance, reinterpret_cast<LPVOID>(param));
  if (!dlg) {
    // The state does not yet hold the font, so the font is freed here.
    if (ownFont) DeleteObject(font);
    return nullptr;
  }
  auto win = FindWindowObject(dlg);
  win->dialog = true;
  // A custom dialog class may reserve fewer bytes, but the DWLP slots need DLGWINDOWEXTRA.
  if (win->extra.size() < DLGWINDOWEXTRA) win->extra.resize(DLGWINDOWEXTRA, 0);
  auto* s = StateOf(dlg);
  if (!s) {
    DestroyWindow(dlg);
    return nullptr;
  }
  s->font = font;
  s->ownFont = ownFont;
  s->units = units;
  s->modal = modal;
  s->procUnicode = procUnicode;
  NoteProcCharset(reinterpret_cast<WNDPROC>(dlgProc), procUnicode);
  // The dialog procedure is installed only after creation, so it does not see the creation
  // messages.
  SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(dlgProc));
  if (d.hasFont) Send(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const auto& it : d.items) {
    std::u16string icls = it.windowClass.isOrdinal ? std::u16string(AtomClass(it.windowClass.ordinal) ? AtomClass(it.windowClass.ordinal) : u"")
                                                   : it.windowClass.name;
    // An ordinal title becomes "#" followed by its number; for example, ordinal 101 gives "#101".
    std::u16string title = it.title.isOrdinal ? u"#" + FromUtf8(std::to_string(it.title.ordinal)) : it.title.name;
    const void* cdata = it.creationData.empty() ? nullptr : it.creationData.data();
    HWND c = icls.empty() ? nullptr
                          : CreateWindowExW(it.exStyle | WS_EX_NOPARENTNOTIFY, reinterpret_cast<LPCWSTR>(icls.c_str()),
                                            reinterpret_cast<LPCWSTR>(title.c_str()), it.style | WS_CHILD,
                                            px(it.x, true), px(it.y, false), px(it.cx, true), px(it.cy, false), dlg,
                                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(it.id)), instance,
                                            const_cast<void*>(cdata));
    // Creating a control may destroy the dialog, and then there is nothing to return.
    if (!IsWindow(dlg)) return nullptr;
    if (!c) {
      // DS_NOFAILCREATE skips items that fail to create; otherwise one failure destroys the whole
      // dialog.
      if (d.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      return nullptr;
    }
    // Every control gets the dialog font, including the default GUI font when the template names
    // none.
    Send(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    auto cw = FindWindowObject(c);
    // The first BS_DEFPUSHBUTTON in template order becomes the default, unless a default is
    // already set.
    if (!s->defId && cw && EqualsNoCase(cw->cls->name, u"Button") && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      s->defId = static_cast<WORD>(it.id);
  }
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  // wParam is the first tab stop. A nonzero answer asks the dialog manager to focus it.
  LRESULT focusIt = Send(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dlg)) return nullptr;
  // The state is fetched again after the dialog procedure has run.
  s = StateOf(dlg);
  // Child dialogs never take focus here. A top-level dialog takes focus now only if it will be
  // shown or is already active; otherwise it gets focus on activation through savedFocus.
  if (focusIt && first && !(style & WS_CHILD)) {
    s->savedFocus = first;
    if (visible || GetActiveWindow() == dlg) FocusControl(dlg, first);
  } else if (!focusIt) {
    // A zero answer means the procedure set focus itself, and that control is remembered.
    HWND f = GetFocus();
    if (f && IsChild(dlg, f)) s->savedFocus = f;
  }
  // A dialog ended during WM_INITDIALOG is never shown.
  if (visible && !s->ended) ShowWindow(dlg, SW_SHOWNORMAL);
  return dlg;
}

HWND CreateIndirect(HINSTANCE instance, const BYTE* data, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                    bool unicode, bool modal) {
  if (owner && !FindWindowObject(owner)) return nullptr;
  auto layout = ParseDialogTemplate(data, size);
  if (!layout) return nullptr;
  return CreateFromLayout(instance, *layout, owner, proc, param, unicode, modal);
}

// Templates handed over in memory carry no size: they are read up to a generous bound.
constexpr size_t kIndirectLimit = 1 << 20;

void EnableOwner(DialogState& s) {
  // Cleared before enabling, so that EndDialog and RunModal between them enable the owner only
  // once.
  HWND owner = s.disabledOwner;
  s.disabledOwner = nullptr;
  if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
}

INT_PTR RunModal(HWND dlg, HWND owner) {
  if (!dlg) return -1;
  auto* s = StateOf(dlg);
  // The dialog is owned by the owner's top-level window, and that is what it disables.
  owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  // An owner that is already disabled is left alone, so this dialog does not enable it again when
  // it ends.
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    s->disabledOwner = owner;
  }
  // Copied out because the dialog and its state may be gone when the loop ends.
  const HWND disabledOwner = s->disabledOwner;
  // A dialog ended in WM_INITDIALOG is neither shown nor given a script.
  if (!s->ended) {
    if (!IsWindowVisible(dlg)) ShowWindow(dlg, SW_SHOWNORMAL);
    std::function<void(HWND)> script;
    {
      std::lock_guard lock(UserLock());
      if (!ModalScripts().empty()) {
        script = std::move(ModalScripts().front());
        ModalScripts().pop_front();
      }
    }
    // The script runs with the lock released, so it may queue more scripts or open nested dialogs.
    if (script) script(dlg);
  }
  bool quit = false;
  int quitCode = 0;
  while (IsWindow(dlg) && !StateOf(dlg)->ended) {
    MSG m;
    BOOL got = GetMessageW(&m, nullptr, 0, 0);
    // WM_QUIT ends the loop. Its code is posted again after cleanup so the outer loop also quits.
    if (got == 0) {
      quit = true;
      quitCode = static_cast<int>(m.wParam);
      break;
    }
    if (got < 0) break;
    // IsDialogMessageW dispatches every message for the dialog's own windows itself; only messages
    // for other windows are dispatched here.
    if (!IsDialogMessageW(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  // A dialog destroyed without EndDialog yields 0.
  INT_PTR result = IsWindow(dlg) ? StateOf(dlg)->result : 0;
  if (IsWindow(dlg)) EnableOwner(*StateOf(dlg));
  else if (disabledOwner && IsWindow(disabledOwner)) EnableWindow(disabledOwner, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  // Activation goes back to the owner's top-level window if it is still visible.
  if (owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
  if (quit) PostQuitMessage(quitCode);
  return result;
}

HWND TemplateDialog(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param, bool unicode, bool modal) {
  auto t = FindDialogTemplate(instance, name);
  if (!t) return nullptr;
  return CreateIndirect(instance, t->bytes.data, t->bytes.size, owner, proc, param, unicode, modal);
}

// Integer resource ids pass through unchanged. Names are converted, and the wide copy must outlive
// the call that uses NameArg.
std::u16string AnsiName(LPCSTR name) { return IS_INTRESOURCE(name) ? std::u16string() : AnsiToWide(name); }
LPCWSTR NameArg(LPCSTR name, const std::u16string& wide) {
  return IS_INTRESOURCE(name) ? reinterpret_cast<LPCWSTR>(name) : reinterpret_cast<LPCWSTR>(wide.c_str());
}

}  // namespace

HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  return TemplateDialog(instance, name, owner, proc, param, true, false);
}
HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  std::u16string w = AnsiName(name);
  return TemplateDialog(instance, NameArg(name, w), owner, proc, param, false, false);
}
HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  return CreateIndirect(instance, reinterpret_cast<const BYTE*>(tmpl), kIndirectLimit, owner, proc, param, true, false);
}
HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  return CreateIndirect(instance, reinterpret_cast<const BYTE*>(tmpl), kIndirectLimit, owner, proc, param, false, false);
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  // Returns -1 for an owner that is not a window, and likewise for a dialog that fails to build.
  if (owner && !FindWindowObject(owner)) return -1;
  HWND dlg = TemplateDialog(instance, name, owner, proc, param, true, true);
  return dlg ? RunModal(dlg, owner) : -1;
}
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  if (owner && !FindWindowObject(owner)) return -1;
  std::u16string w = AnsiName(name);
  HWND dlg = TemplateDialog(instance, NameArg(name, w), owner, proc, param, false, true);
  return dlg ? RunModal(dlg, owner) : -1;
}
INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  if (owner && !FindWindowObject(owner)) return -1;
  HWND dlg = CreateIndirect(instance, reinterpret_cast<const BYTE*>(tmpl), kIndirectLimit, owner, proc, param, true, true);
  return dlg ? RunModal(dlg, owner) : -1;
}
INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  if (owner && !FindWindowObject(owner)) return -1;
  HWND dlg = CreateIndirect(instance, reinterpret_cast<const BYTE*>(tmpl), kIndirectLimit, owner, proc, param, false, true);
  return dlg ? RunModal(dlg, owner) : -1;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  auto w = FindWindowObject(dialog);
  if (!w) return FALSE;
  auto* s = StateOf(dialog);
  if (!s) return FALSE;
  // The dialog is not destroyed here. RunModal destroys a modal one; a modeless one stays until
  // someone destroys it.
  s->ended = true;
  s->result = result;
  if (s->modal) {
    // The owner takes its input back before the dialog hides, so activation and the focus
    // return to it.
    EnableOwner(*s);
    ShowWindow(dialog, SW_HIDE);
    // Wake the modal loop.
    PostMessageW(dialog, WM_NULL, 0, 0);
  }
  return TRUE;
}

// ---- Keyboard interface ------------------------------------------------------------------------

namespace {

// The controls of a dialog in tab order: children in order, with the controls of a visible,
// enabled control parent (a DS_CONTROL page) in its place instead of the page itself.
void TabOrder(HWND parent, std::vector<HWND>* out) {
  for (HWND c : ChildrenOf(parent)) {
    auto w = FindWindowObject(c);
    if (!w) continue;
    // A hidden or disabled page stays in the list as a single entry, which Tabbable then rejects.
    if ((w->exStyle & WS_EX_CONTROLPARENT) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) TabOrder(c, out);
    else out->push_back(c);
  }
}

// The control `hwnd` is or belongs to (an edit inside a combo box is the combo box's): the
// window under the dialog or under one of its control parents.
HWND ControlOf(HWND dialog, HWND hwnd) {
  // Climbs until a parent is the dialog or a control parent inside it. A window outside the dialog
  // gives null.
  while (hwnd) {
    HWND p = ParentOf(hwnd);
    if (!p) return nullptr;
    if (p == dialog) return hwnd;
    auto pw = FindWindowObject(p);
    if (pw && (pw->exStyle & WS_EX_CONTROLPARENT) && IsChild(dialog, p)) return hwnd;
    hwnd = p;
  }
  return nullptr;
}

}  // namespace


BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!msg || !FindWindowObject(dialog)) return FALSE;
  // Messages for windows outside this dialog are left to the caller.
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    // The key is offered to the window it was sent to, which may be a child inside a control.
    UINT code = DlgCode(msg->hwnd, msg);
    HWND focus = GetFocus();
    HWND current = focus ? ControlOf(dialog, focus) : nullptr;
    switch (msg->wParam) {
      case VK_TAB:
        if (code & (DLGC_WANTTAB | DLGC_WANTMESSAGE)) break;
        // With Shift held, Tab steps backwards. Tab is consumed even when there is no other tab
        // stop.
        FocusControl(dialog, GetNextDlgTabItem(dialog, current, GetKeyState(VK_SHIFT) < 0 ? TRUE : FALSE));
        return TRUE;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if (code & (DLGC_WANTARROWS | DLGC_WANTMESSAGE)) break;
        bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        // Arrows move within the group, wrapping around; left and up go back.
        HWND next = GetNextDlgGroupItem(dialog, current, back ? TRUE : FALSE);
        if (next && next != current) {
          FocusControl(dialog, next);
          auto nw = FindWindowObject(next);
          // An auto radio button is clicked as it takes focus, so the arrow keys also check it.
          if (nw && EqualsNoCase(nw->cls->name, u"Button") && (nw->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            Send(next, BM_CLICK);
        }
        return TRUE;
      }
      case VK_RETURN: {
        if (code & DLGC_WANTMESSAGE) break;
        WORD id = IDOK;
        UINT fcode = focus ? DlgCode(focus) : 0;
        // Enter uses the focused push button's own id if there is one, else the dialog's default
        // from DM_GETDEFID, else IDOK.
        if (focus && (fcode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
          id = static_cast<WORD>(GetDlgCtrlID(focus));
        } else {
          LRESULT def = Send(dialog, DM_GETDEFID);
          if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
        }
        HWND button = GetDlgItem(dialog, id);
        SetLastError(ERROR_SUCCESS);
        // A disabled target beeps. A missing target still gets WM_COMMAND, with a null lParam.
        if (button && !IsWindowEnabled(button)) {
          MessageBeep(0);
          return TRUE;
        }
        Send(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
      }
      case VK_ESCAPE: {
        if (code & DLGC_WANTMESSAGE) break;
        HWND button = GetDlgItem(dialog, IDCANCEL);
        SetLastError(ERROR_SUCCESS);
        // Escape sends IDCANCEL even when the Cancel button is disabled, unlike WM_CLOSE.
        Send(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
      }
      default:
        break;
    }
  }
  // The characters that Tab, Enter and Esc produce are dropped unless the window asks for
  // characters, since their keys were handled above.
  if (msg->message == WM_CHAR && (msg->wParam == u'\t' || msg->wParam == u'\r' || msg->wParam == 0x1B)) {
    UINT code = DlgCode(msg->hwnd, msg);
    if (!(code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))) return TRUE;
  }
  // Every other message for the dialog is dispatched here and TRUE is returned, so callers must
  // not dispatch it again.
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

// The ANSI form shares the Unicode path, so messages are dispatched with DispatchMessageW.
BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) { return IsDialogMessageW(dialog, msg); }

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!FindWindowObject(dialog)) return nullptr;
  std::vector<HWND> kids;
  TabOrder(dialog, &kids);
  if (kids.empty()) return nullptr;
  int n = static_cast<int>(kids.size());
  int start;
  HWND cur = control ? ControlOf(dialog, control) : nullptr;
  auto it = std::find(kids.begin(), kids.end(), cur);
  // With no current control, a forward search starts from the last index so the first child is
  // tried first. A backward search starts from index 0 so the last child is tried first.
  if (it == kids.end()) start = previous ? 0 : n - 1;
  else start = static_cast<int>(it - kids.begin());
  for (int k = 1; k <= n; ++k) {
    // Example: with 4 controls and start 3, forward k=1 gives index 0; backward from 0 gives 3.
    // Each control is tried once.
    int i = ((previous ? start - k : start + k) % n + n) % n;
    if (Tabbable(kids[i])) return kids[i];
  }
  // With no tab stop found, the given control comes back.
  return control;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!FindWindowObject(dialog)) return nullptr;
  HWND cur = control ? ControlOf(dialog, control) : nullptr;
  if (!cur) return GetNextDlgTabItem(dialog, nullptr, previous);
  // A group lives among the siblings of one parent: the dialog or one of its pages.
  auto kids = ChildrenOf(ParentOf(cur));
  auto it = std::find(kids.begin(), kids.end(), cur);
  if (it == kids.end()) return GetNextDlgTabItem(dialog, nullptr, previous);
  int i = static_cast<int>(it - kids.begin());
  auto style = [&](int k) { auto w = FindWindowObject(kids[k]); return w ? w->style : 0; };
  // The group runs from the WS_GROUP control at or before this one to the next WS_GROUP.
  int first = i;
  while (first > 0 && !(style(first) & WS_GROUP)) --first;
  int last = i;
  while (last + 1 < static_cast<int>(kids.size()) && !(style(last + 1) & WS_GROUP)) ++last;
  // Example: siblings A (WS_GROUP), B, C and D (WS_GROUP). From C the group is A..C, so forward
  // gives A and back gives B.
  int size = last - first + 1;
  for (int k = 1; k <= size; ++k) {
    int j = first + (((i - first) + (previous ? -k : k)) % size + size) % size;
    if (Usable(kids[j])) return kids[j];
  }
  // With nothing usable found, the given control comes back.
  return control;
}

// ---- Dialog items ------------------------------------------------------------------------------

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  if (!FindWindowObject(dialog)) return nullptr;
  // Only direct children are searched, not controls on pages.
  for (HWND c : ChildrenOf(dialog)) {
    auto w = FindWindowObject(c);
    if (w && static_cast<int>(static_cast<WORD>(w->id)) == static_cast<int>(static_cast<WORD>(id)) &&
        static_cast<int>(w->id) == id)
      return c;
  }
  // This error is what callers above reset when a miss is expected.
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int count) {
  // The buffer is emptied first, so a missing control leaves an empty string.
  if (text && count > 0) text[0] = 0;
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  return static_cast<UINT>(GetWindowTextW(c, text, count));
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int count) {
  if (text && count > 0) text[0] = 0;
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  return static_cast<UINT>(GetWindowTextA(c, text, count));
}

BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextW(c, text) : FALSE;
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  std::u16string t = TextOf(c);
  size_t i = 0;
  while (i < t.size() && t[i] == u' ') ++i;
  bool negative = false;
  // A sign is read only for signed conversion; unsigned text that starts with a sign is no number.
  if (isSigned && i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
  // Empty text, spaces only, or a lone sign give 0 with translated left FALSE.
  if (i >= t.size()) return 0;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < u'0' || t[i] > u'9') {
      // Trailing spaces are allowed; anything else is not a number.
      size_t j = i;
      while (j < t.size() && t[j] == u' ') ++j;
      if (j != t.size()) return 0;
      break;
    }
    v = v * 10 + static_cast<uint64_t>(t[i] - u'0');
    // The limit is 2147483648 when negative and 2147483647 otherwise for signed, and 4294967295
    // for unsigned. For example, "4294967296" read unsigned gives 0, untranslated.
    if (v > (isSigned ? (negative ? 2147483648ull : 2147483647ull) : 4294967295ull)) return 0;
  }
  if (translated) *translated = TRUE;
  // "-5" returns the UINT with the bit pattern of -5.
  if (isSigned) return static_cast<UINT>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  return static_cast<UINT>(v);
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // Signed output reads the bits as an int, so 0xFFFFFFFF is shown as "-1".
  std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  std::u16string w = FromUtf8(s);
  return SetDlgItemTextW(dialog, id, reinterpret_cast<LPCWSTR>(w.c_str()));
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  Send(c, BM_SETCHECK, check);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(Send(c, BM_GETCHECK)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!FindWindowObject(dialog)) return FALSE;
  for (HWND c : ChildrenOf(dialog)) {
    int id = GetDlgCtrlID(c);
    // Only direct children with ids in first..last inclusive are touched. A check id outside that
    // range clears them all.
    if (id < first || id > last) continue;
    Send(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED);
  }
  return TRUE;
}

LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageW(c, msg, wParam, lParam) : 0;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageA(c, msg, wParam, lParam) : 0;
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  auto w = FindWindowObject(dialog);
  if (!w || !rect) return FALSE;
  // Only windows built as dialogs have base units.
  if (!w->dialog) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  auto* s = StateOf(dialog);
  // Left and right scale by quarters of the base width; top and bottom scale by eighths of the
  // base height.
  rect->left = ScaleUnits(rect->left, s->units.cx, 4);
  rect->right = ScaleUnits(rect->right, s->units.cx, 4);
  rect->top = ScaleUnits(rect->top, s->units.cy, 8);
  rect->bottom = ScaleUnits(rect->bottom, s->units.cy, 8);
  return TRUE;
}
