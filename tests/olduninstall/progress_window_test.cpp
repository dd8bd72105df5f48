// The file progress window: its layout and looks, the title's percentage, the kept position,
// cancellation and a quit request while the caller pumps.
#include <file_progress_wnd.h>
#include <old_model.h>
#include <old_uninstall_app.h>
#include <win/test_robot.h>

#include <functional>
#include <optional>

#include "olduninstall_fixture.h"

namespace olduninstalltest {
namespace {

using olduninstall::kProgressText;
using olduninstall::kProgressTitle;

class ProgressWindow : public OldUninstallTest {};

std::string Title(const CWnd& window) {
  char text[256] = {};
  GetWindowTextA(window.GetSafeHwnd(), text, sizeof text);
  return Utf8(text);
}

RECT ChildRect(HWND parent, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(parent, id), &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(ProgressWindow, LaysOutTextBarAndButtonInTheMessageFont) {
  CFileProgressWnd progress(nullptr, kProgressTitle, TRUE);
  HWND w = progress.GetSafeHwnd();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(GetWindowLongA(w, GWL_EXSTYLE) & (WS_EX_TOPMOST | WS_EX_DLGMODALFRAME),
            WS_EX_TOPMOST | WS_EX_DLGMODALFRAME);
  progress.SetRange(0, 100, 1);
  progress.SetText("%s", kProgressText);
  progress.SetStep(2);
  // Painted once, as the caller's first pump does; then the bar moves and the title changes.
  progress.PumpMessages(FALSE);
  for (int i = 0; i < 20; ++i) progress.StepIt();

  // Four lines of text 390 wide at (10, 10); below it the button, flush right, and the bar
  // up to 10 pixels left of it, one edge inside the button's height.
  RECT text = ChildRect(w, CFileProgressWnd::IDC_TEXT), bar = ChildRect(w, CFileProgressWnd::IDC_PROGRESS),
       button = ChildRect(w, CFileProgressWnd::IDC_CANCEL), client;
  GetClientRect(w, &client);
  HDC dc = GetDC(w);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendDlgItemMessageA(w, CFileProgressWnd::IDC_TEXT, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(w, dc);
  EXPECT_EQ(text.left, 10);
  EXPECT_EQ(text.top, 10);
  EXPECT_EQ(text.right, 400);
  EXPECT_EQ(text.bottom - text.top, 4 * tm.tmHeight);
  EXPECT_EQ(button.right, text.right);
  EXPECT_EQ(button.top, text.bottom + 10);
  EXPECT_EQ(bar.left, 10);
  EXPECT_EQ(bar.right, button.left - 10);
  EXPECT_EQ(bar.top, button.top + GetSystemMetrics(SM_CYEDGE));
  EXPECT_EQ(bar.bottom, button.bottom - GetSystemMetrics(SM_CYEDGE));
  EXPECT_EQ(client.right, 410);
  EXPECT_EQ(client.bottom, button.bottom + 10);
  // The message font of this Chinese machine: SimSun, 9 point.
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HGDIOBJ>(SendDlgItemMessageA(w, CFileProgressWnd::IDC_CANCEL, WM_GETFONT, 0, 0)),
             sizeof font, &font);
  EXPECT_EQ(Utf8(font.lfFaceName), "\u5B8B\u4F53");
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(Title(progress), "\u6587\u4EF6\u8FDB\u5EA6 [40%]");

  // What the next pump paints after the title's change keeps the children.
  progress.PumpMessages(FALSE);
  WriteWindowPng(w, "olduninstall_progress.png");
  winplat::user::testing::Image image;
  ASSERT_TRUE(winplat::user::testing::RenderWindow(w, &image));
  RECT frame;
  GetWindowRect(w, &frame);
  POINT origin = {0, 0};
  ClientToScreen(w, &origin);
  auto at = [&](int x, int y) { return image.At(origin.x - frame.left + x, origin.y - frame.top + y); };
  // The background is the button face; the bar is filled to 40 % of its inside and no further.
  EXPECT_EQ(at(2, 2), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
  int middle = (bar.top + bar.bottom) / 2, inside = bar.right - bar.left;
  EXPECT_NE(at(bar.left + inside / 5, middle), at(bar.right - inside / 5, middle));
  // The text's line and the button's label are drawn.
  auto inked = [&](const RECT& r) {
    int n = 0;
    for (int y = r.top + 2; y < r.bottom - 2; ++y)
      for (int x = r.left + 2; x < r.right - 2; ++x) n += at(x, y) != (GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    return n;
  };
  EXPECT_GT(inked(text), 20) << "the text";
  EXPECT_GT(inked(button), 20) << "the cancel button";
}

TEST_F(ProgressWindow, TheTitleShowsTheWholePercentageWhenItChanges) {
  CFileProgressWnd progress(nullptr, kProgressTitle, TRUE);
  const std::string base = "\u6587\u4EF6\u8FDB\u5EA6";
  progress.SetRange(0, 100, 9);
  EXPECT_EQ(Title(progress), base);
  for (int i = 0; i < 11; ++i) progress.StepIt();
  EXPECT_EQ(Title(progress), base + " [99%]");
  EXPECT_EQ(progress.SetPos(100), 99);
  EXPECT_EQ(Title(progress), base + " [100%]");

  progress.SetRange(0, 1000, 1);
  progress.SetPos(5);  // 0 %: new to the title
  EXPECT_EQ(Title(progress), base + " [0%]");
  progress.SetPos(10);
  EXPECT_EQ(Title(progress), base + " [1%]");
  // The same whole percentage leaves the title alone, whatever it says now.
  SetWindowTextA(progress.GetSafeHwnd(), "elsewhere");
  progress.SetPos(19);
  EXPECT_EQ(Title(progress), "elsewhere");
  progress.SetPos(20);
  EXPECT_EQ(Title(progress), base + " [2%]");
  // An empty range shows 0 %.
  progress.SetRange(5, 5, 1);
  progress.SetPos(3);
  EXPECT_EQ(Title(progress), base + " [0%]");
}

// The position kept in the program's profile is restored while it lies on the screen; any
// other (or none) centres the window. Destroying the window keeps where it was.
TEST_F(ProgressWindow, TheKeptPositionIsRestoredOnTheScreenOnly) {
  struct Case {
    std::optional<int> x, y;
    bool centred;
  } cases[] = {
      {std::nullopt, std::nullopt, true}, {100, 50, false}, {-1, 50, true},
      {100, -20, true},                   {1024, 50, true}, {100, 768, true},
      {1023, 767, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x.value_or(-99)) + "," + std::to_string(c.y.value_or(-99)));
    WritePrivateProfileStringA("Settings", nullptr, nullptr, theApp.m_pszProfileName);
    if (c.x) theApp.WriteProfileInt("Settings", "X", *c.x);
    if (c.y) theApp.WriteProfileInt("Settings", "Y", *c.y);
    RECT r;
    {
      CFileProgressWnd progress(nullptr, kProgressTitle, TRUE);
      GetWindowRect(progress.GetSafeHwnd(), &r);
      if (c.centred) {
        EXPECT_EQ(r.left, (1024 - (r.right - r.left)) / 2);
        EXPECT_EQ(r.top, (768 - (r.bottom - r.top)) / 2);
      } else {
        EXPECT_EQ(r.left, *c.x);
        EXPECT_EQ(r.top, *c.y);
      }
    }
    EXPECT_EQ(static_cast<LONG>(theApp.GetProfileInt("Settings", "X", -5)), r.left);
    EXPECT_EQ(static_cast<LONG>(theApp.GetProfileInt("Settings", "Y", -5)), r.top);
  }
}

TEST_F(ProgressWindow, EscapeOrTheCancelButtonCancelsAndHides) {
  // A key pressed while a file is deleted waits in the queue until the caller pumps.
  auto pressEscape = [](CFileProgressWnd& p) {
    PostMessageA(p.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageA(p.GetSafeHwnd(), WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001));
  };
  struct Case {
    const char* how;
    std::function<void(CFileProgressWnd&)> act;
    BOOL escapeCancels;
    bool cancelled;
  } cases[] = {
      {"Esc", pressEscape, TRUE, true},
      {"Esc not asked for", pressEscape, FALSE, false},
      {"button", [](CFileProgressWnd& p) { win::test::Robot(p.GetSafeHwnd()).Click(CFileProgressWnd::IDC_CANCEL); },
       TRUE, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.how);
    CFileProgressWnd progress(nullptr, kProgressTitle, TRUE);
    c.act(progress);
    progress.PumpMessages(c.escapeCancels);
    EXPECT_EQ(progress.m_bCancelled != FALSE, c.cancelled);
    EXPECT_EQ(IsWindowVisible(progress.GetSafeHwnd()) != FALSE, !c.cancelled);
    // A position change shows the window again.
    progress.SetPos(10);
    EXPECT_TRUE(IsWindowVisible(progress.GetSafeHwnd()));
  }
}

TEST_F(ProgressWindow, AQuitRequestEndsThePumpAndStaysForTheApplication) {
  CFileProgressWnd progress(nullptr, kProgressTitle, TRUE);
  PostQuitMessage(5);
  progress.PumpMessages(TRUE);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 5u);
}

}  // namespace
}  // namespace olduninstalltest
