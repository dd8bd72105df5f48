// The user32 calls dialogs and their programs make beyond windows and messages: Song faces
// and their cell, DrawText with word breaks between East Asian characters, rectangles,
// edges and focus rectangles, key state and the cursor, menus and accelerators.
#include "user_fixture.h"
#include "user_test_ids.h"

#include <win/test_robot.h>
#include <winplat/gdi/engine_font.h>
#include <winplat/user/user_window.h>

#include <array>

#include <filesystem>

using namespace usertest;

namespace {

// Fixture that owns a memory DC and one font at a time. Both UseFont and TearDown select the
// system font back in first, so the old font is never deleted while it is still selected.
class User32Calls : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    dc_ = CreateCompatibleDC(nullptr);
  }
  void TearDown() override {
    if (font_) DeleteObject(SelectObject(dc_, GetStockObject(SYSTEM_FONT)));
    DeleteDC(dc_);
    UserTest::TearDown();
  }
  void UseFont(const char16_t* face, int points) {
    if (font_) DeleteObject(SelectObject(dc_, GetStockObject(SYSTEM_FONT)));
    LOGFONTW lf{};
    // Points become a pixel height at 96 per inch, with the division truncating. For 9 pt,
    // (864+36)/72 = 12.5 gives -12, and for 12 pt, 1188/72 gives -16, which match the cells
    // expected below.
    lf.lfHeight = -(points * 96 + 36) / 72;
    lf.lfCharSet = 134;
    std::u16string f(face);
    // lf is zero-initialised, so the face keeps a terminator as long as it is shorter than the
    // array.
    std::copy(f.begin(), f.end(), lf.lfFaceName);
    font_ = CreateFontIndirectW(&lf);
    SelectObject(dc_, font_);
  }
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
};

// Song dialogs on Windows: 9 points is a 12-pixel cell; the Hei face keeps its own file.
TEST_F(User32Calls, SongFacesMapToAMingFontWithTheirOwnCell) {
  struct Case {
    const char16_t* face;
    int points;
    LONG cell;
  } cases[] = {{u"\u5B8B\u4F53", 9, 12}, {u"SimSun", 9, 12}, {u"\u65B0\u5B8B\u4F53", 9, 12}, {u"\u5B8B\u4F53", 12, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " pt");
    UseFont(c.face, c.points);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    EXPECT_EQ(tm.tmHeight, c.cell);
    EXPECT_EQ(tm.tmInternalLeading, 0);
    winplat::engine::FontFile f;
    // Resolves the face at normal weight (400), not italic, to a font file and checks that file's
    // name.
    ASSERT_TRUE(winplat::engine::ResolveFont(c.face, 400, false, &f));
    EXPECT_EQ(std::filesystem::path(f.path).filename().string(), "uming.ttc");
  }
  winplat::engine::FontFile hei;
  ASSERT_TRUE(winplat::engine::ResolveFont(u"\u9ED1\u4F53", 400, false, &hei));
  EXPECT_EQ(std::filesystem::path(hei.path).filename().string(), "wqy-zenhei.ttc");
  // A 9-point Song template lays out on that cell: 8 dialog units down are 12 pixels.
  HWND d = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_PREVIEW), nullptr, LogDialogProc, 0);
  ASSERT_TRUE(d);
  // A dialog-unit rectangle 4 wide and 8 high; after mapping, its bottom is 12 pixels.
  RECT r{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(d, &r));
  EXPECT_EQ(r.bottom, 12);
  DestroyWindow(d);
}

// Lines DrawText breaks a text into, measured with DT_CALCRECT.
int Lines(HDC dc, const char16_t* text, LONG width, UINT format) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT r{0, 0, width, 0};
  // With DT_CALCRECT the text is measured, not drawn. Starting from top 0, the returned height
  // equals r.bottom.
  int h = DrawTextW(dc, reinterpret_cast<LPCWSTR>(text), -1, &r, format | DT_CALCRECT);
  EXPECT_EQ(r.bottom, h);
  // The line count is the height over the line height: four 12-pixel lines give 48/12 = 4.
  return h / tm.tmHeight;
}

TEST_F(User32Calls, WordBreaksFallBetweenIdeographsAndAtSpaces) {
  UseFont(u"\u5B8B\u4F53", 9);  // ideographs 12 pixels wide
  const char16_t* sentence = u"这是一个用于检查换行的中文句子，它应当在汉字之间自动换行而不是被截断。";
  struct Case {
    const char* name;
    const char16_t* text;
    LONG width;
    UINT format;
    int lines;
  } cases[] = {
      {"a Chinese sentence in ten-character lines", sentence, 120, DT_WORDBREAK, 4},
      {"the same without word breaks", sentence, 120, 0, 1},
      {"the same on one line", sentence, 120, DT_WORDBREAK | DT_SINGLELINE, 1},
      {"Latin words break at spaces", u"alpha beta gamma", 40, DT_WORDBREAK, 3},
      {"a word wider than the line stays whole", u"unbreakableword", 20, DT_WORDBREAK, 1},
      {"explicit breaks always break", u"one\r\ntwo\nthree", 400, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lines(dc_, c.text, c.width, c.format), c.lines);
  }
  // Closing punctuation never starts a line: at fifteen characters a line "，" would begin
  // the second line, so the character before it goes down with it.
  auto lines = winplat::user::BreakLines(dc_, sentence, 12 * 15, DT_WORDBREAK);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 14u);
  EXPECT_EQ(lines[1].substr(0, 2), u"子，");
}

TEST_F(User32Calls, DrawTextMeasuresAlignsAndStripsPrefixes) {
  UseFont(u"Arial", 10);
  SIZE plain{}, amp{};
  GetTextExtentPoint32W(dc_, reinterpret_cast<LPCWSTR>(u"Save"), 4, &plain);
  // The two extents, with and without the ampersand, are the widths the cases below expect.
  GetTextExtentPoint32W(dc_, reinterpret_cast<LPCWSTR>(u"&Save"), 5, &amp);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc_, &tm);
  struct Case {
    const char* name;
    const char16_t* text;
    UINT format;
    LONG width, height;
  } cases[] = {
      {"a mnemonic takes no room", u"&Save", DT_SINGLELINE, plain.cx, tm.tmHeight},
      {"DT_NOPREFIX shows the ampersand", u"&Save", DT_SINGLELINE | DT_NOPREFIX, amp.cx, tm.tmHeight},
      {"two lines", u"Save\nSave", 0, plain.cx, 2 * tm.tmHeight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rectangle starts at (10, 20) with zero height. DT_CALCRECT resizes it, so the size is
    // read relative to its own corner.
    RECT r{10, 20, 500, 20};
    DrawTextW(dc_, reinterpret_cast<LPCWSTR>(c.text), -1, &r, c.format | DT_CALCRECT);
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.bottom - r.top, c.height);
  }
  // Centred in a box, the return value is the bottom of the text from the box's top.
  RECT box{0, 0, 200, 100};
  // For example, with a 16-pixel line the return is (100-16)/2+16 = 58.
  EXPECT_EQ(DrawTextW(dc_, reinterpret_cast<LPCWSTR>(u"Save"), 4, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE),
            (100 - tm.tmHeight) / 2 + tm.tmHeight);
  // The fields are cbSize, tab length, left margin 5, right margin 5 and uiLengthDrawn, which the
  // call fills in with all 4 characters.
  DRAWTEXTPARAMS p{sizeof p, 0, 5, 5, 0};
  WCHAR text[] = u"Save";
  EXPECT_GT(DrawTextExW(dc_, text, -1, &box, DT_SINGLELINE, &p), 0);
  EXPECT_EQ(p.uiLengthDrawn, 4u);
  // A wrong cbSize makes the call fail and return 0.
  p.cbSize = 3;
  EXPECT_EQ(DrawTextExW(dc_, text, -1, &box, DT_SINGLELINE, &p), 0);
}

TEST_F(User32Calls, RectanglesHoldTheirTopLeftButNotTheirBottomRight) {
  RECT r;
  ASSERT_TRUE(SetRect(&r, 10, 10, 20, 20));
  struct Case {
    POINT p;
    bool in;
  } points[] = {{{10, 10}, true}, {{19, 19}, true}, {{20, 15}, false}, {{15, 20}, false}, {{9, 15}, false}};
  // The left and top edges are inside the rectangle; the right and bottom edges (x or y of 20) are
  // outside.
  for (auto& c : points) EXPECT_EQ(PtInRect(&r, c.p) != FALSE, c.in) << c.p.x << "," << c.p.y;
  RECT a{0, 0, 10, 10}, b{5, 5, 15, 15}, far{20, 20, 30, 30}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_TRUE(EqualRect(&out, std::array<RECT, 1>{RECT{5, 5, 10, 10}}.data()));
  EXPECT_FALSE(IntersectRect(&out, &a, &far));
  // A failed intersection leaves out empty.
  EXPECT_TRUE(IsRectEmpty(&out));
  RECT touching{10, 0, 20, 10};
  EXPECT_FALSE(IntersectRect(&out, &a, &touching));  // sharing an edge is no overlap
  EXPECT_TRUE(UnionRect(&out, &a, &far));
  EXPECT_EQ(out.right, 30);
  // Inflating by (2, -3) turns 10,10,20,20 into 8,13,22,17, and offsetting by one gives
  // 9,14,23,18.
  InflateRect(&r, 2, -3);
  OffsetRect(&r, 1, 1);
  EXPECT_TRUE(EqualRect(&r, std::array<RECT, 1>{RECT{9, 14, 23, 18}}.data()));
  EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
}

TEST_F(User32Calls, AFocusRectangleInvertsDotsAndASecondOneTakesItAway) {
  HWND w = MakeWindow();
  win::test::Robot robot(w);
  robot.Pump();
  HDC dc = GetDC(w);
  RECT r{10, 10, 30, 20};
  // A white fill first, so the focus rectangle's inverted dots show as black at (10,10), with a
  // white gap at (11,10).
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ASSERT_TRUE(DrawFocusRect(dc, &r));
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 11, 10), RGB(255, 255, 255));  // dotted
  EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 255, 255));  // inside untouched
  // Drawing the same focus rectangle again inverts the same dots back to white.
  ASSERT_TRUE(DrawFocusRect(dc, &r));
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 255, 255));
  // A sunken edge: shadow at the top left, highlight at the bottom right; BF_ADJUST shrinks.
  RECT e{40, 10, 60, 30};
  ASSERT_TRUE(DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
  EXPECT_EQ(GetPixel(dc, 40, 10), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(GetPixel(dc, 59, 29), GetSysColor(COLOR_BTNHIGHLIGHT));
  // The sunken edge is two pixels on each side, so BF_ADJUST shrinks 40,10,60,30 to 42,12,58,28.
  EXPECT_TRUE(EqualRect(&e, std::array<RECT, 1>{RECT{42, 12, 58, 28}}.data()));
  ReleaseDC(w, dc);
}

TEST_F(User32Calls, KeyStateCursorAndIconicFollowWhatTheThreadTook) {
  HWND w = MakeWindow();
  win::test::Robot robot(w);
  robot.Pump();
  // A non-negative key state means the key is up.
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  // The state as the window procedure sees it while the chord's key arrives.
  PostMessageW(w, WM_KEYDOWN, VK_CONTROL, 1);
  PostMessageW(w, WM_KEYDOWN, 'S', 1);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  // The state changes as each message is removed by PeekMessageW. After both key-downs are taken,
  // Ctrl reads as down to GetKeyState and to GetAsyncKeyState.
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
  PostMessageW(w, WM_KEYUP, VK_CONTROL, 1);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  // The cursor is where the last mouse message took it, on the screen.
  PostMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(7, 9));
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  POINT want{7, 9}, got{};
  ClientToScreen(w, &want);
  ASSERT_TRUE(GetCursorPos(&got));
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(m.pt.x, want.x);
  // Minimised: still visible, an icon, told by WM_SIZE; restored again.
  Log().clear();
  EXPECT_FALSE(IsIconic(w));
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(IsWindowVisible(w));
  bool minimized = false;
  // Any logged WM_SIZE with SIZE_MINIMIZED since the log was cleared counts.
  for (auto& l : Log()) minimized |= l.msg == WM_SIZE && l.wParam == SIZE_MINIMIZED;
  EXPECT_TRUE(minimized);
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsIconic(w));
}

TEST_F(User32Calls, APopupMenuGivesTheRobotsChoiceAndAcceleratorsBecomeCommands) {
  HWND w = MakeWindow();
  win::test::Robot robot(w);
  robot.Pump();
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 10, u"&Open"));
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING | MF_GRAYED, 11, u"&Pause"));
  ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 20, u"Deep"));
  // The menu has four items: Open, the greyed Pause, a separator, and the submenu holding Deep
  // (20).
  ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More"));
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  // Looking up by command finds item 20 inside the submenu. The call returns the previous state,
  // which is unchecked.
  EXPECT_EQ(CheckMenuItem(menu, 20, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));  // found in the submenu
  EXPECT_EQ(GetMenuState(sub, 0, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  WCHAR text[16];
  // Returns 5, counting the ampersand of "&Open".
  EXPECT_EQ(GetMenuStringW(menu, 10, text, 16, MF_BYCOMMAND), 5);
  struct Case {
    const char* name;
    UINT answer;
    UINT flags;
    BOOL result;
    UINT command;  // WM_COMMAND the owner gets, 0 for none
  } cases[] = {
      {"a command returned", 10, TPM_RETURNCMD, 10, 0},
      {"a command posted", 20, 0, TRUE, 20},
      {"a greyed item cannot be chosen", 11, TPM_RETURNCMD, 0, 0},
      {"dismissed", 0, 0, TRUE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The robot's answer is the item it picks. With TPM_RETURNCMD the id comes back as the return
    // value and no WM_COMMAND follows. Without it the call returns TRUE and the command arrives as
    // WM_COMMAND once the robot pumps.
    robot.AnswerNextMenu(c.answer);
    Log().clear();
    EXPECT_EQ(TrackPopupMenu(menu, c.flags | TPM_RIGHTBUTTON, 0, 0, 0, w, nullptr), c.result);
    robot.Pump();
    std::vector<UINT> commands;
    for (auto& l : Log())
      if (l.msg == WM_COMMAND) commands.push_back(LOWORD(l.wParam));
    EXPECT_EQ(commands, c.command ? std::vector<UINT>{c.command} : std::vector<UINT>{});
    // Each tracking sends exactly one WM_INITMENUPOPUP, even when the chosen item is in the
    // submenu.
    EXPECT_EQ(Messages({WM_INITMENUPOPUP}).size(), 1u);
  }
  // The last tracking records commands 10 and 20; the greyed 11 is not among them.
  EXPECT_EQ(winplat::user::testing::TrackedMenus().back().commands, (std::vector<UINT>{10, 20}));
  EXPECT_TRUE(DestroyMenu(menu));
  // Destroying the menu also destroyed its submenu.
  EXPECT_FALSE(IsMenu(sub));  // went with its menu

  // Ctrl+S maps to command 101 and F5 to 102.
  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'S', 101}, {FVIRTKEY, VK_F5, 102}};
  HACCEL table = CreateAcceleratorTableW(keys, 2);
  ASSERT_TRUE(table);
  struct Key {
    std::vector<std::pair<UINT, WPARAM>> posted;
    int translated;  // of the last message
    UINT command;
  } presses[] = {
      {{{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'S'}}, 1, 101},
      {{{WM_KEYUP, VK_CONTROL}, {WM_KEYDOWN, 'S'}}, 0, 0},  // without Ctrl it is a plain key
      {{{WM_KEYDOWN, VK_F5}}, 1, 102},
  };
  for (const auto& k : presses) {
    Log().clear();
    MSG m{};
    // Each posted key is removed at once so the key state follows it. m ends up holding the last
    // message, which is the one translated.
    for (auto [msg, vk] : k.posted) {
      PostMessageW(w, msg, vk, 1);
      ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    }
    EXPECT_EQ(TranslateAcceleratorW(w, table, &m), k.translated);
    std::vector<UINT> commands;
    for (auto& l : Log())
      if (l.msg == WM_COMMAND) commands.push_back(LOWORD(l.wParam));
    EXPECT_EQ(commands, k.command ? std::vector<UINT>{k.command} : std::vector<UINT>{});
  }
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  // The second destroy of the same table fails.
  EXPECT_FALSE(DestroyAcceleratorTable(table));
}

}  // namespace
