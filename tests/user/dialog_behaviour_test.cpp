// What dialogs rely on from their controls and the dialog manager, met as a program and a
// person at the keyboard meet it: the clipboard in edits, the caret under a click, up-down
// buddies, tab order through child dialogs, modal dialogs owned by a control, the colours a
// dialog hands its controls, and the smaller habits of painting, lists, combo boxes and
// scroll bars.
#include "user_fixture.h"
#include "user_test_ids.h"

#include <win/test_robot.h>
#include <winplat/user/user_testing.h>
#include <winplat/user/user_window.h>

#include <functional>

using namespace usertest;

namespace {

class DialogBehaviour : public UserTest {
 protected:
  HWND Open(int id, DLGPROC proc = LogDialogProc, HWND owner = nullptr) {
    HWND d = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(id), owner, proc, 0);
    if (d) ShowWindow(d, SW_SHOW);
    robot_.SetWindow(d);
    robot_.Pump();
    return d;
  }
  std::pair<DWORD, DWORD> Sel(HWND edit) {
    DWORD a = 0, b = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
  win::test::Robot robot_;
};

TEST_F(DialogBehaviour, CtrlVPastesTheClipboardAsTheEditAllows) {
  HWND d = Open(IDD_SETTINGS);
  ASSERT_TRUE(d);
  HWND name = GetDlgItem(d, IDC_NAME), copies = GetDlgItem(d, IDC_COPIES);
  struct Case {
    const char* name;
    HWND edit;
    std::function<void()> setUp;
    const char16_t* clipboard;
    const char16_t* expected;
  } cases[] = {
      {"a single-line edit takes the first line", name, [] {}, u"Office\r\nsecond line", u"Office"},
      {"pasted over the selection", name, [&] { SetWindowTextW(name, u"Old"); SendMessageW(name, EM_SETSEL, 0, 1); },
       u"G", u"Gld"},
      {"a number edit refuses letters", copies, [&] { SetWindowTextW(copies, u"2"); }, u"x1", u"2"},
      {"a number edit takes digits", copies, [&] { SetWindowTextW(copies, u"2"); SendMessageW(copies, EM_SETSEL, 1, 1); },
       u"5", u"25"},
      {"a read-only edit takes nothing", name, [&] { SetWindowTextW(name, u"Fixed"); SendMessageW(name, EM_SETREADONLY, TRUE, 0); },
       u"New", u"Fixed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageW(c.edit, EM_SETREADONLY, FALSE, 0);
    SetWindowTextW(c.edit, u"");
    c.setUp();
    ASSERT_TRUE(winplat::user::SetClipboardText(nullptr, c.clipboard));
    SetFocus(c.edit);
    ASSERT_TRUE(robot_.PressChord(VK_CONTROL, 'V'));
    WCHAR got[64];
    GetWindowTextW(c.edit, got, 64);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(got)), c.expected);
  }
  // Ctrl+C puts the selection on the clipboard for any program to read; Ctrl+X takes it out.
  SendMessageW(name, EM_SETREADONLY, FALSE, 0);
  SetWindowTextW(name, u"Printer");
  SendMessageW(name, EM_SETSEL, 0, 5);
  SetFocus(name);
  robot_.PressChord(VK_CONTROL, 'X');
  EXPECT_EQ(winplat::user::ClipboardText(), u"Print");
  ASSERT_TRUE(OpenClipboard(d));
  HANDLE h = GetClipboardData(CF_TEXT);  // made from the Unicode text
  ASSERT_TRUE(h);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "Print");
  GlobalUnlock(h);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  WCHAR rest[16];
  GetWindowTextW(name, rest, 16);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(rest)), u"er");
}

TEST_F(DialogBehaviour, AClickPutsTheCaretBetweenTheCharactersItFalls) {
  HWND d = Open(IDD_SETTINGS);
  HWND name = GetDlgItem(d, IDC_NAME);
  SetWindowTextW(name, u"abcdef");
  RECT rc;
  GetClientRect(name, &rc);
  for (DWORD i : {0u, 2u, 6u}) {
    SCOPED_TRACE(i);
    LRESULT p = SendMessageW(name, EM_POSFROMCHAR, i, 0);
    ASSERT_NE(p, -1);
    // Just right of the boundary before character i.
    POINT at{static_cast<SHORT>(LOWORD(p)) + 1, rc.bottom / 2};
    ASSERT_TRUE(robot_.ClickAt(IDC_NAME, at));
    EXPECT_EQ(GetFocus(), name);
    EXPECT_EQ(Sel(name), (std::pair<DWORD, DWORD>{i, i}));
  }
  // Far right of the text: after the last character.
  robot_.ClickAt(IDC_NAME, POINT{rc.right - 2, rc.bottom / 2});
  EXPECT_EQ(Sel(name), (std::pair<DWORD, DWORD>{6, 6}));
}

TEST_F(DialogBehaviour, AnUpDownSitsAtItsBuddysRightEdgeAndTakesItsArrowKeys) {
  HWND d = Open(IDD_SETTINGS);
  HWND copies = GetDlgItem(d, IDC_COPIES), spin = GetDlgItem(d, IDC_COPIES_SPIN);
  // The template puts the edit at 50..90 and the up-down beyond it; aligned right, the
  // up-down takes the edit's right end and height and the edit narrows.
  RECT edit{50, 24, 90, 36};
  MapDialogRect(d, &edit);
  RECT e, s;
  GetWindowRect(copies, &e);
  GetWindowRect(spin, &s);
  MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&e), 2);
  MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&s), 2);
  EXPECT_EQ(s.right, edit.right);
  EXPECT_EQ(e.right, s.left);
  EXPECT_EQ(s.top, e.top);
  EXPECT_EQ(s.bottom, e.bottom);
  SendMessageW(spin, UDM_SETRANGE32, 1, 99);
  SendMessageW(spin, UDM_SETPOS32, 0, 5);
  SetFocus(copies);
  struct Case {
    UINT key;
    const char16_t* text;
  } keys[] = {{VK_UP, u"6"}, {VK_UP, u"7"}, {VK_DOWN, u"6"}};
  for (auto& k : keys) {
    robot_.PressKey(k.key);
    WCHAR t[8];
    GetWindowTextW(copies, t, 8);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(t)), k.text);
    EXPECT_EQ(GetFocus(), copies);  // the arrows did not move the focus
  }
}

HWND g_page = nullptr;
// A host that puts a child dialog between its two buttons, as a property sheet does.
INT_PTR CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    g_page = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_PAGE), hwnd, LogDialogProc, 0);
    SetWindowPos(g_page, GetDlgItem(hwnd, IDC_FIRST), 10, 30, 0, 0, SWP_NOSIZE);
    ShowWindow(g_page, SW_SHOW);
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogBehaviour, TabWalksIntoAChildDialogsControlsAndOutAgain) {
  HWND d = Open(IDD_HOST, HostProc);
  ASSERT_TRUE(d);
  HWND first = GetDlgItem(d, IDC_FIRST), last = GetDlgItem(d, IDC_LAST);
  HWND page = g_page;
  ASSERT_TRUE(page);
  ASSERT_EQ(GetWindow(first, GW_HWNDNEXT), page);
  HWND one = GetDlgItem(page, IDC_PAGE_ONE), two = GetDlgItem(page, IDC_PAGE_TWO);
  EXPECT_EQ(GetFocus(), first);
  std::vector<HWND> forward{one, two, last, first};
  for (HWND want : forward) {
    robot_.PressTab();
    EXPECT_EQ(GetFocus(), want);
  }
  std::vector<HWND> back{last, two, one, first};
  for (HWND want : back) {
    robot_.PressTab(true);
    EXPECT_EQ(GetFocus(), want);
  }
  EXPECT_EQ(GetNextDlgTabItem(d, two, FALSE), last);
}

TEST_F(DialogBehaviour, AModalDialogOwnedByAControlDisablesItsTopLevelWindow) {
  HWND top = MakeWindow(u"Top");
  HWND child = MakeChild(top, WC_BUTTONW, BS_PUSHBUTTON, 5, u"Owner");
  struct Seen {
    bool topEnabled = true, childEnabled = false;
    HWND owner = nullptr;
  } seen;
  robot_.OnNextDialog([&](win::test::Robot& r) {
    seen.topEnabled = IsWindowEnabled(top) != FALSE;
    seen.childEnabled = IsWindowEnabled(child) != FALSE;
    seen.owner = GetWindow(r.Window(), GW_OWNER);
    r.Click(IDCANCEL);
  });
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_CLASSIC), child, LogDialogProc, 0), IDCANCEL);
  EXPECT_FALSE(seen.topEnabled);
  EXPECT_TRUE(seen.childEnabled);
  EXPECT_EQ(seen.owner, top);
  EXPECT_TRUE(IsWindowEnabled(top));
  EXPECT_TRUE(IsWindowEnabled(child));
}

constexpr COLORREF kPaper = RGB(250, 240, 200), kInk = RGB(0, 0, 200);
std::vector<UINT>& ColourAsks() {
  static std::vector<UINT> v;
  return v;
}
HBRUSH g_paper = nullptr;

INT_PTR CALLBACK ColoursProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) {
    ColourAsks().push_back(msg);
    SetTextColor(reinterpret_cast<HDC>(wParam), kInk);
    SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
    return reinterpret_cast<INT_PTR>(g_paper);
  }
  return LogDialogProc(hwnd, msg, wParam, lParam);
}

TEST_F(DialogBehaviour, EveryControlAsksItsDialogForColoursAndUsesTheTextColour) {
  g_paper = CreateSolidBrush(kPaper);
  ColourAsks().clear();
  HWND d = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_COLOURS), nullptr, ColoursProc, 0);
  ASSERT_TRUE(d);
  SendDlgItemMessageW(d, IDC_QUALITY, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Best"));
  SetDlgItemTextW(d, IDC_NAME, u"Name");
  SetDlgItemTextW(d, IDC_READONLY, u"Fixed");
  ShowWindow(d, SW_SHOW);
  robot_.SetWindow(d);
  robot_.Pump();
  winplat::user::testing::Image img;
  ASSERT_TRUE(robot_.Render(&img));
  RECT wr;
  GetWindowRect(d, &wr);
  auto paper = [&](uint32_t p) { return p == 0xFAF0C8u; };
  auto ink = [&](uint32_t p) { return p == 0x0000C8u; };
  struct Case {
    const char* name;
    int id;  // 0: the dialog itself
    UINT asks;
    bool paperBehind;
    int inkText;  // 1 yes, 0 no, -1 not looked at (the dialog's area holds its controls' text)
  } cases[] = {
      {"the dialog", 0, WM_CTLCOLORDLG, true, -1},
      {"an edit", IDC_NAME, WM_CTLCOLOREDIT, true, 1},
      {"a read-only edit asks as a static", IDC_READONLY, WM_CTLCOLORSTATIC, true, 1},
      {"a list box", IDC_QUALITY, WM_CTLCOLORLISTBOX, true, 1},
      {"a check box asks as a static", IDC_COLLATE, WM_CTLCOLORSTATIC, true, 1},
      {"a static", IDC_TEXT, WM_CTLCOLORSTATIC, true, 1},
      {"a push button asks but keeps its face", IDC_PUSH, WM_CTLCOLORBTN, false, 0},
      {"a scroll bar", IDC_SCROLL, WM_CTLCOLORSCROLLBAR, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(std::find(ColourAsks().begin(), ColourAsks().end(), c.asks), ColourAsks().end());
    HWND h = c.id ? GetDlgItem(d, c.id) : d;
    RECT r;
    GetClientRect(h, &r);
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&r), 2);
    int paperPixels = 0, inkPixels = 0;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
      for (int x = r.left + 1; x < r.right - 1; ++x) {
        uint32_t p = img.At(x - wr.left, y - wr.top);
        paperPixels += paper(p);
        inkPixels += ink(p);
      }
    EXPECT_EQ(paperPixels > 0, c.paperBehind);
    if (c.inkText >= 0) {
      EXPECT_EQ(inkPixels > 0, c.inkText == 1);
    }
  }
  DestroyWindow(d);
  DeleteObject(g_paper);
}

// A drop-down combo box (an edit for its text) shows the same button as a drop-down list of
// its width, with the list's scroll bar style as dialog templates give both.
TEST_F(DialogBehaviour, ADropDownComboShowsItsButtonAsADropDownListDoes) {
  HWND d = Open(IDD_SETTINGS);
  ASSERT_NE(d, nullptr);
  winplat::user::testing::Image image;
  ASSERT_TRUE(robot_.Render(&image));
  RECT window;
  GetWindowRect(d, &window);
  const int ids[2] = {IDC_TRAY, IDC_PAPER};
  POINT at[2];
  RECT client[2];
  for (int i = 0; i < 2; ++i) {
    HWND combo = GetDlgItem(d, ids[i]);
    at[i] = POINT{0, 0};
    ClientToScreen(combo, &at[i]);
    at[i].x -= window.left;
    at[i].y -= window.top;
    GetClientRect(combo, &client[i]);
  }
  ASSERT_EQ(client[0].right, client[1].right);
  ASSERT_EQ(client[0].bottom, client[1].bottom);
  int differing = 0, dark = 0;
  for (int y = 0; y < client[0].bottom; ++y)
    for (int x = client[0].right - 18; x < client[0].right; ++x) {
      uint32_t drop = image.At(at[0].x + x, at[0].y + y);
      differing += drop != image.At(at[1].x + x, at[1].y + y);
      dark += drop == 0;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(dark, 8);  // the arrow
  DestroyWindow(d);
}

TEST_F(DialogBehaviour, SmallerHabitsOfPaintingListsCombosAndScrollBars) {
  // A child made before its parent (moved there by SetParent) still paints after it.
  HWND scratch = MakeWindow(u"Scratch");
  HWND child = MakeChild(scratch, kLogClass, 0, 9);
  HWND w = MakeWindow();
  SetParent(child, w);
  DestroyWindow(scratch);
  robot_.SetWindow(w);
  robot_.Pump();
  // Parents paint before their children.
  InvalidateRect(w, nullptr, TRUE);
  InvalidateRect(child, nullptr, TRUE);
  Log().clear();
  robot_.Pump();
  std::vector<HWND> painted;
  for (auto& l : Log())
    if (l.msg == WM_PAINT) painted.push_back(l.hwnd);
  EXPECT_EQ(painted, (std::vector<HWND>{w, child}));
  // A partial ValidateRect leaves the rest to paint; BeginPaint draws only there.
  RECT all{0, 0, 100, 100}, top{0, 0, 100, 40}, update;
  InvalidateRect(w, &all, FALSE);
  ValidateRect(w, &top);
  ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(update.top, 40);
  EXPECT_EQ(update.bottom, 100);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT big{0, 0, 100, 100};
  FillRect(dc, &big, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EndPaint(w, &ps);
  dc = GetDC(w);
  EXPECT_NE(GetPixel(dc, 50, 20), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 50, 60), RGB(0, 0, 0));
  ReleaseDC(w, dc);
  // InvalidateRgn marks the region's box.
  HRGN rgn = CreateRectRgn(10, 10, 30, 20);
  ASSERT_TRUE(InvalidateRgn(w, rgn, FALSE));
  ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.bottom, 20);
  DeleteObject(rgn);
  ValidateRect(w, nullptr);

  // Sorted lists sort as lstrcmpi does: "_" comes before letters.
  HWND list = MakeChild(w, WC_LISTBOXW, LBS_SORT | LBS_HASSTRINGS, 10);
  for (const char16_t* t : {u"beta", u"_draft", u"Alpha"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  std::vector<std::u16string> order;
  for (int i = 0; i < 3; ++i) {
    WCHAR t[16];
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(t));
    order.emplace_back(reinterpret_cast<char16_t*>(t));
  }
  EXPECT_EQ(order, (std::vector<std::u16string>{u"_draft", u"Alpha", u"beta"}));

  // The focus passing from a combo box's edit through the combo box and back tells nobody.
  HWND combo = MakeChild(w, WC_COMBOBOXW, CBS_DROPDOWN, 11);
  SetFocus(combo);
  Log().clear();
  SetFocus(combo);
  EXPECT_EQ(Notifications(11), std::vector<WORD>{});

  // A focused scroll bar takes the arrow keys.
  HWND bar = MakeChild(w, WC_SCROLLBARW, SBS_HORZ | WS_TABSTOP, 12);
  SetFocus(bar);
  Log().clear();
  robot_.PressKey(VK_RIGHT);
  std::vector<WORD> codes;
  for (auto& l : Log())
    if (l.msg == WM_HSCROLL) codes.push_back(LOWORD(l.wParam));
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));

  // Dialog base units are the system font's, whatever font dialogs use.
  HDC probe = CreateCompatibleDC(nullptr);
  SelectObject(probe, GetStockObject(SYSTEM_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(probe, &tm);
  DeleteDC(probe);
  EXPECT_EQ(HIWORD(GetDialogBaseUnits()), tm.tmHeight);
}

}  // namespace
