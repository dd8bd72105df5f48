// Windows: creation and destruction order, dead handles, window data, subclassing, text in
// both character sets, geometry, enabling and focus.
#include "user_fixture.h"

#include <winplat/text/codepage.h>
#include <winplat/machine/handles.h>

using namespace usertest;

namespace {

class Windows : public UserTest {};

std::vector<std::pair<HWND, UINT>> Filtered(std::initializer_list<UINT> msgs) {
  std::vector<std::pair<HWND, UINT>> out;
  for (const auto& l : Log())
    for (UINT m : msgs)
      if (l.msg == m) out.push_back({l.hwnd, l.msg});
  return out;
}

TEST_F(Windows, CreationSendsItsMessagesSynchronouslyInWindowsOrder) {
  HWND w = MakeWindow();
  ASSERT_TRUE(w);
  std::vector<UINT> order = Messages({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS});
  EXPECT_EQ(order, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}));
  WCHAR title[64];
  EXPECT_EQ(GetWindowTextW(w, title, 64), 11);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(title)), u"Test window");
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
}

TEST_F(Windows, DestroyGoesParentFirstForDestroyAndChildFirstForNcDestroy) {
  HWND parent = MakeWindow();
  HWND child = MakeChild(parent, kLogClass, 0, 7);
  HWND grandchild = MakeChild(child, kLogClass, 0, 8);
  ASSERT_TRUE(grandchild);
  EXPECT_EQ(GetParent(grandchild), child);
  Log().clear();
  ASSERT_TRUE(DestroyWindow(parent));
  auto seen = Filtered({WM_DESTROY, WM_NCDESTROY});
  std::vector<std::pair<HWND, UINT>> want = {{parent, WM_DESTROY},        {child, WM_DESTROY},
                                             {grandchild, WM_DESTROY},    {grandchild, WM_NCDESTROY},
                                             {child, WM_NCDESTROY},       {parent, WM_NCDESTROY}};
  EXPECT_EQ(seen, want);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(grandchild));
}

TEST_F(Windows, OwnedWindowsGoBeforeTheirOwner) {
  HWND owner = MakeWindow(u"owner");
  HWND owned = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(kLogClass), u"owned", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                               owner, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owned);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);  // a popup's "parent" is its owner
  Log().clear();
  DestroyWindow(owner);
  auto seen = Filtered({WM_DESTROY});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, owned);
  EXPECT_EQ(seen[1].first, owner);
  EXPECT_FALSE(IsWindow(owned));
}

TEST_F(Windows, EveryCallOnADeadWindowFailsWithInvalidWindowHandle) {
  HWND w = MakeWindow();
  ASSERT_TRUE(DestroyWindow(w));
  RECT r;
  WCHAR buf[8];
  struct Case {
    const char* call;
    std::function<bool()> fails;
  } cases[] = {
      {"DestroyWindow", [&] { return !DestroyWindow(w); }},
      {"SetWindowTextW", [&] { return !SetWindowTextW(w, u"x"); }},
      {"GetWindowTextW", [&] { return GetWindowTextW(w, buf, 8) == 0; }},
      {"GetWindowLongPtrW", [&] { return GetWindowLongPtrW(w, GWL_STYLE) == 0; }},
      {"GetClientRect", [&] { return !GetClientRect(w, &r); }},
      {"ShowWindow", [&] { return !ShowWindow(w, SW_SHOW); }},
      {"EnableWindow", [&] { return !EnableWindow(w, FALSE); }},
      {"PostMessageW", [&] { return !PostMessageW(w, WM_USER, 0, 0); }},
      {"SendMessageW", [&] { return SendMessageW(w, WM_GETTEXTLENGTH, 0, 0) == 0; }},
      {"SetTimer", [&] { return SetTimer(w, 1, 100, nullptr) == 0; }},
      {"GetDlgItem", [&] { return GetDlgItem(w, 1) == nullptr; }},
      {"SetFocus", [&] { return SetFocus(w) == nullptr; }},
  };
  for (auto& c : cases) {
    SetLastError(0);
    EXPECT_TRUE(c.fails()) << c.call;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << c.call;
  }
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(IsWindow(nullptr));
}

LRESULT CALLBACK RefuseNcCreate(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) return FALSE;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}
LRESULT CALLBACK RefuseCreate(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) return -1;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(Windows, ARefusedCreationLeavesNoWindow) {
  for (auto proc : {RefuseNcCreate, RefuseCreate}) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = proc == RefuseNcCreate ? u"RvRefuseNc" : u"RvRefuse";
    ASSERT_TRUE(RegisterClassW(&wc));
    size_t before = winplat::HandleTable::Instance().Count(winplat::HandleKind::Window);
    EXPECT_EQ(CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(winplat::HandleTable::Instance().Count(winplat::HandleKind::Window), before);
  }
}

TEST_F(Windows, ClassRegistrationErrors) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = LogWindowProc;
  wc.lpszClassName = reinterpret_cast<LPCWSTR>(kLogClass);
  SetLastError(0);
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  SetLastError(0);
  EXPECT_EQ(CreateWindowExW(0, u"RvNoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), 1407u);
  SetLastError(0);
  EXPECT_EQ(CreateWindowExW(0, u"Button", u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), 1406u);
  HWND w = MakeWindow();
  WCHAR name[32];
  EXPECT_EQ(GetClassNameW(w, name, 32), 11);
  SetLastError(0);
  EXPECT_FALSE(UnregisterClassW(reinterpret_cast<LPCWSTR>(kLogClass), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
}

LRESULT CALLBACK BaseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) return 100 + static_cast<LRESULT>(wParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}
WNDPROC g_previous = nullptr;
LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) return 2 * CallWindowProcW(g_previous, hwnd, msg, wParam, lParam);
  return CallWindowProcW(g_previous, hwnd, msg, wParam, lParam);
}

TEST_F(Windows, SubclassingReplacesTheProcedureAndCanCallThePreviousOne) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = BaseProc;
  wc.cbWndExtra = 8;
  wc.lpszClassName = u"RvBase";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND w = CreateWindowExW(0, u"RvBase", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessageW(w, WM_USER, 1, 0), 101);
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  EXPECT_EQ(g_previous, BaseProc);
  EXPECT_EQ(SendMessageW(w, WM_USER, 1, 0), 202);
  // Subclassing a standard control works the same way.
  HWND edit = CreateWindowExW(0, u"Edit", u"abc", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  EXPECT_EQ(GetWindowTextLengthW(edit), 3);
}

TEST_F(Windows, WindowDataByIndex) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.cbWndExtra = 12;
  wc.lpszClassName = u"RvExtra";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND top = MakeWindow();
  HWND w = CreateWindowExW(0, u"RvExtra", u"", WS_CHILD, 0, 0, 10, 10, top, reinterpret_cast<HMENU>(42), nullptr, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(GetWindowLongW(w, GWL_ID), 42);
  EXPECT_EQ(GetDlgCtrlID(w), 42);
  EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 0x1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 0x1234);
  EXPECT_EQ(SetWindowLongPtrW(w, 4, 0x55667788), 0);
  EXPECT_EQ(GetWindowLongPtrW(w, 4), 0x55667788);
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_CHILD);
  EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(w, GWLP_HWNDPARENT)), top);
  for (int bad : {5, 12, 100, -100}) {
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(w, bad), 0) << bad;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << bad;
  }
  // A top-level window's GWLP_HWNDPARENT is its owner and can be changed.
  HWND other = MakeWindow(u"other");
  SetWindowLongPtrW(other, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(top));
  EXPECT_EQ(GetWindow(other, GW_OWNER), top);
}

char g_ansiSeen[64];
LRESULT CALLBACK AnsiProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SETTEXT && lParam) strncpy(g_ansiSeen, reinterpret_cast<const char*>(lParam), sizeof g_ansiSeen - 1);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(Windows, TextCrossesCharacterSetsThroughTheMachinesCodePage) {
  const std::string ansi = winplat::WideToAnsi(u"\x6253\x5370 RV");  // 打印 in GBK
  HWND w = MakeWindow();
  ASSERT_TRUE(SetWindowTextA(w, ansi.c_str()));
  WCHAR wide[16];
  EXPECT_EQ(GetWindowTextW(w, wide, 16), 5);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wide)), u"\x6253\x5370 RV");
  char back[16];
  EXPECT_EQ(GetWindowTextA(w, back, 16), static_cast<int>(ansi.size()));
  EXPECT_EQ(std::string(back), ansi);
  EXPECT_EQ(GetWindowTextLengthA(w), static_cast<int>(ansi.size()));
  // A buffer too small never ends in half a double-byte character.
  char small[3];
  EXPECT_EQ(GetWindowTextA(w, small, 3), 2);
  EXPECT_EQ(std::string(small), ansi.substr(0, 2));

  WNDCLASSA wc{};
  wc.lpfnWndProc = AnsiProc;
  wc.lpszClassName = "RvAnsi";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND a = CreateWindowExA(0, "RvAnsi", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetWindowTextW(a, u"\x6253\x5370 RV");
  EXPECT_EQ(std::string(g_ansiSeen), ansi);
  EXPECT_EQ(GetWindowTextW(a, wide, 16), 5);
}

TEST_F(Windows, GeometryOfFramesClientAreasAndPoints) {
  HWND top = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(kLogClass), u"", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 50,
                             200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(kLogClass), u"", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, top,
                               nullptr, nullptr, nullptr);
  RECT r;
  GetClientRect(top, &r);
  EXPECT_EQ(r.right, 198);
  EXPECT_EQ(r.bottom, 98);
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 111);
  EXPECT_EQ(r.top, 71);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 111);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  RECT want{0, 0, 100, 50};
  AdjustWindowRectEx(&want, WS_CAPTION | WS_DLGFRAME, FALSE, 0);
  EXPECT_EQ(want.right - want.left, 106);
  EXPECT_EQ(want.bottom - want.top, 50 + 6 + GetSystemMetrics(SM_CYCAPTION));
  Log().clear();
  ASSERT_TRUE(SetWindowPos(child, nullptr, 5, 5, 60, 60, SWP_NOZORDER));
  EXPECT_EQ(Messages({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
            (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  ASSERT_TRUE(SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_TRUE(GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(Windows, EnablingSendsWmEnableOnlyOnAChange) {
  HWND w = MakeWindow();
  Log().clear();
  EXPECT_FALSE(EnableWindow(w, FALSE));  // was enabled
  EXPECT_TRUE(EnableWindow(w, FALSE));   // was disabled already: nothing sent
  EXPECT_FALSE(IsWindowEnabled(w));
  EXPECT_TRUE(EnableWindow(w, TRUE));
  EXPECT_EQ(Messages({WM_ENABLE}), (std::vector<UINT>{WM_ENABLE, WM_ENABLE}));
}

TEST_F(Windows, FocusMovesWithKillFocusBeforeSetFocus) {
  HWND top = MakeWindow();
  HWND a = MakeChild(top, kLogClass, 0, 1);
  HWND b = MakeChild(top, kLogClass, 0, 2);
  EXPECT_EQ(SetFocus(a), top);
  Log().clear();
  EXPECT_EQ(SetFocus(b), a);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].hwnd, a);
  EXPECT_EQ(Log()[0].msg, static_cast<UINT>(WM_KILLFOCUS));
  EXPECT_EQ(reinterpret_cast<HWND>(Log()[0].wParam), b);
  EXPECT_EQ(Log()[1].hwnd, b);
  EXPECT_EQ(Log()[1].msg, static_cast<UINT>(WM_SETFOCUS));
  EXPECT_EQ(reinterpret_cast<HWND>(Log()[1].wParam), a);
  // Again to the same window: nothing is sent.
  Log().clear();
  SetFocus(b);
  EXPECT_TRUE(Log().empty());
  // A disabled window takes no focus; disabling the focused one takes it away.
  EnableWindow(a, FALSE);
  EXPECT_EQ(SetFocus(a), nullptr);
  EXPECT_EQ(GetFocus(), b);
  EnableWindow(b, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  // Destroying the focused window sends it WM_KILLFOCUS first.
  EnableWindow(b, TRUE);
  SetFocus(b);
  Log().clear();
  DestroyWindow(b);
  EXPECT_EQ(Messages({WM_KILLFOCUS, WM_DESTROY}), (std::vector<UINT>{WM_KILLFOCUS, WM_DESTROY}));
}

TEST_F(Windows, CaptureChangesAreReported) {
  HWND top = MakeWindow();
  HWND a = MakeChild(top, kLogClass, 0, 1);
  HWND b = MakeChild(top, kLogClass, 0, 2);
  EXPECT_EQ(SetCapture(a), nullptr);
  Log().clear();
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(GetCapture(), b);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  auto seen = Filtered({WM_CAPTURECHANGED});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, a);
  EXPECT_EQ(seen[1].first, b);
}

TEST_F(Windows, FindWindowMatchesClassAndTitleOfTopLevelWindows) {
  HWND a = MakeWindow(u"Alpha");
  HWND b = MakeWindow(u"Beta");
  MakeChild(a, u"Static", 0, 1, u"Beta");
  EXPECT_EQ(FindWindowW(reinterpret_cast<LPCWSTR>(kLogClass), u"Beta"), b);
  EXPECT_EQ(FindWindowA("rvlogwindow", "Alpha"), a);  // class names ignore case
  EXPECT_EQ(FindWindowW(nullptr, u"Beta"), b);          // children are not searched
  EXPECT_EQ(FindWindowW(nullptr, u"beta"), b);          // titles ignore case too
  SetWindowTextW(b, u"Gamma");
  EXPECT_EQ(FindWindowW(nullptr, u"Gamma"), b);
}

}  // namespace
