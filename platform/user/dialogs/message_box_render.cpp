// A recorded message box drawn as Windows lays one out: the caption, the text in the message
// font, and the buttons of its type (labelled in the machine's language) centred below, the
// default one marked. Headless boxes have no window of their own; this builds one to render.
#include <winplat/machine/machine.h>
#include <winplat/user/message_box_render.h>

#include <win/gdi.h>
#include <win/system.h>
#include <win/system_parameters.h>

#include <algorithm>
#include <vector>

namespace winplat::user::testing {
namespace {

struct Button {
  int id;
  const char16_t* label;
};

std::vector<Button> ButtonsOf(UINT type, bool chinese) {
  auto ok = Button{IDOK, chinese ? u"确定" : u"OK"}, cancel = Button{IDCANCEL, chinese ? u"取消" : u"Cancel"},
       yes = Button{IDYES, chinese ? u"是(&Y)" : u"&Yes"}, no = Button{IDNO, chinese ? u"否(&N)" : u"&No"},
       abort = Button{IDABORT, chinese ? u"中止(&A)" : u"&Abort"}, retry = Button{IDRETRY, chinese ? u"重试(&R)" : u"&Retry"},
       ignore = Button{IDIGNORE, chinese ? u"忽略(&I)" : u"&Ignore"},
       again = Button{IDTRYAGAIN, chinese ? u"重试(&T)" : u"&Try Again"},
       go = Button{IDCONTINUE, chinese ? u"继续(&C)" : u"&Continue"};
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE: return {abort, retry, ignore};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    case MB_CANCELTRYCONTINUE: return {cancel, again, go};
    default: return {ok};
  }
}

// The system icon a box of this type shows at its left, if any.
LPCWSTR IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return MAKEINTRESOURCEW(32513);
    case MB_ICONQUESTION: return MAKEINTRESOURCEW(32514);
    case MB_ICONEXCLAMATION: return MAKEINTRESOURCEW(32515);
    case MB_ICONASTERISK: return MAKEINTRESOURCEW(32516);
    default: return nullptr;
  }
}

INT_PTR CALLBACK Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

}  // namespace

bool RenderMessageBox(const MessageBoxRecord& box, Image* out) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // Lines break at a width Windows keeps to for a box of this screen.
  RECT text = {0, 0, GetSystemMetrics(SM_CXSCREEN) * 5 / 8, 0};
  DrawTextW(dc, box.text.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  bool chinese = PRIMARYLANGID(static_cast<WORD>(Machine().locale)) == LANG_CHINESE;
  auto buttons = ButtonsOf(box.type, chinese);
  int buttonWidth = 75, buttonHeight = 23, gap = 6, margin = 12;
  for (auto& b : buttons) {
    SIZE s{};
    std::u16string label(b.label);
    label.erase(std::remove(label.begin(), label.end(), u'&'), label.end());
    GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &s);
    buttonWidth = std::max(buttonWidth, static_cast<int>(s.cx) + 2 * tm.tmAveCharWidth);
  }
  SelectObject(dc, old);
  DeleteDC(dc);

  // An icon sits at the top left, the text beside it, centred on it when it is shorter.
  HICON icon = IconOf(box.type) ? LoadIconW(nullptr, IconOf(box.type)) : nullptr;
  const int iconSize = icon ? GetSystemMetrics(SM_CYICON) : 0;
  const int textLeft = margin + 3 + (icon ? iconSize + margin : 0);
  int textTop = margin + 4;
  if (icon && text.bottom < iconSize) textTop = margin + (iconSize - static_cast<int>(text.bottom)) / 2;
  int row = static_cast<int>(buttons.size()) * buttonWidth + (static_cast<int>(buttons.size()) - 1) * gap;
  int width = std::max(textLeft + static_cast<int>(text.right) + margin + 3, row + 2 * margin);
  int buttonsTop = std::max(textTop + static_cast<int>(text.bottom), margin + iconSize) + margin + 4;
  int height = buttonsTop + buttonHeight + margin;

  DLGTEMPLATE tmpl[2] = {};  // room for the empty menu, class and title after the record
  tmpl[0].style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  HWND window = CreateDialogIndirectParamW(nullptr, tmpl, nullptr, Quiet, 0);
  if (!window) {
    DeleteObject(font);
    return false;
  }
  SetWindowTextW(window, box.caption.c_str());
  RECT frame = {0, 0, width, height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOZORDER | SWP_NOMOVE);
  if (icon) {
    HWND picture = CreateWindowExW(0, u"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin, iconSize,
                                   iconSize, window, nullptr, nullptr, nullptr);
    SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  }
  HWND label = CreateWindowExW(0, u"STATIC", box.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textLeft,
                               textTop, text.right, text.bottom, window, nullptr, nullptr, nullptr);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  size_t def = (box.type & MB_DEFMASK) >> 8;
  if (def >= buttons.size()) def = 0;
  int x = (width - row) / 2;
  for (size_t i = 0; i < buttons.size(); ++i, x += buttonWidth + gap) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND b = CreateWindowExW(0, u"BUTTON", buttons[i].label, style, x, buttonsTop, buttonWidth, buttonHeight, window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(buttons[i].id)), nullptr, nullptr);
    SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  bool ok = RenderWindow(window, out);
  DestroyWindow(window);
  DeleteObject(font);
  return ok;
}

}  // namespace winplat::user::testing
