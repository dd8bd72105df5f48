// The default push button and owner-drawn buttons in dialogs: the template's default, Enter,
// the mark that follows the focus from push button to push button, DM_GETDEFID/DM_SETDEFID,
// and the WM_DRAWITEM states and actions an owner-drawn button sends as that happens.
#include "user_fixture.h"
#include "user_test_ids.h"

#include <win/test_robot.h>

#include <functional>
#include <utility>

using namespace usertest;

namespace {

struct Drawn {
  UINT action;
  UINT state;
};
std::vector<Drawn>& DrawLog() {
  static std::vector<Drawn> d;
  return d;
}

INT_PTR CALLBACK OwnerDrawDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DRAWITEM) {
    auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (di->CtlID == IDC_SWATCH) DrawLog().push_back({di->itemAction, di->itemState});
    FillRect(di->hDC, &di->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return TRUE;
  }
  return LogDialogProc(hwnd, msg, wParam, lParam);
}

class DefaultButton : public UserTest {
 protected:
  HWND Open(int id) {
    DrawLog().clear();
    HWND d = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(id), nullptr, OwnerDrawDialogProc, 0);
    if (d) ShowWindow(d, SW_SHOW);
    robot_.SetWindow(d);
    robot_.Pump();
    return d;
  }
  DWORD Type(HWND d, int id) { return static_cast<DWORD>(GetWindowLongW(GetDlgItem(d, id), GWL_STYLE)) & BS_TYPEMASK; }
  bool Marked(HWND d, int id) {
    return (SendDlgItemMessageW(d, id, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
  }
  // The buttons carrying the default mark.
  std::vector<int> Marks(HWND d) {
    std::vector<int> out;
    for (int id : {IDC_SWATCH, IDC_BACK, IDC_NEXT, IDCANCEL, IDOK})
      if (GetDlgItem(d, id) && Marked(d, id)) out.push_back(id);
    return out;
  }
  win::test::Robot robot_;
};

// The owner-drawn button is the first tab stop: the dialog manager gives it the focus and the
// default mark at once. It must stay owner-drawn and tell its owner what changed.
TEST_F(DefaultButton, AnOwnerDrawnButtonStaysOwnerDrawnAsTheFocusAndTheMarkComeAndGo) {
  HWND d = Open(IDD_WIZARD_PAGE);
  ASSERT_TRUE(d);
  ASSERT_EQ(GetFocus(), GetDlgItem(d, IDC_SWATCH));
  struct Step {
    const char* name;
    std::function<void()> act;
    bool focused;
    bool marked;
    std::vector<Drawn> drawn;  // WM_DRAWITEM for the swatch caused by the step, in order
  };
  const Step steps[] = {
      {"shown with the focus", [] {}, true, true, {}},
      {"Tab to the edit", [&] { robot_.PressTab(); }, false, false,
       {{ODA_FOCUS, ODS_DEFAULT}, {ODA_DRAWENTIRE, 0}}},
      {"Shift+Tab back", [&] { robot_.PressTab(true); }, true, true,
       {{ODA_FOCUS, ODS_FOCUS}, {ODA_DRAWENTIRE, ODS_FOCUS | ODS_DEFAULT}}},
      {"space pressed", [&] { PostMessageW(GetDlgItem(d, IDC_SWATCH), WM_KEYDOWN, VK_SPACE, 0); robot_.Pump(); },
       true, true, {{ODA_SELECT, ODS_SELECTED | ODS_FOCUS | ODS_DEFAULT}}},
      {"space released", [&] { PostMessageW(GetDlgItem(d, IDC_SWATCH), WM_KEYUP, VK_SPACE, 0); robot_.Pump(); },
       true, true, {{ODA_SELECT, ODS_FOCUS | ODS_DEFAULT}}},
  };
  bool first = true;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    if (!first) DrawLog().clear();
    s.act();
    EXPECT_EQ(Type(d, IDC_SWATCH), static_cast<DWORD>(BS_OWNERDRAW));
    EXPECT_EQ(GetFocus() == GetDlgItem(d, IDC_SWATCH), s.focused);
    EXPECT_EQ(Marked(d, IDC_SWATCH), s.marked);
    if (!std::exchange(first, false)) {
      ASSERT_EQ(DrawLog().size(), s.drawn.size());
      for (size_t i = 0; i < s.drawn.size(); ++i) {
        EXPECT_EQ(DrawLog()[i].action, s.drawn[i].action) << i;
        EXPECT_EQ(DrawLog()[i].state, s.drawn[i].state) << i;
      }
    } else {
      ASSERT_FALSE(DrawLog().empty());
      EXPECT_EQ(DrawLog().back().state & (ODS_FOCUS | ODS_DEFAULT), static_cast<UINT>(ODS_FOCUS | ODS_DEFAULT));
    }
  }
  // The space bar's click reached the dialog as a command.
  EXPECT_EQ(Notifications(IDC_SWATCH), std::vector<WORD>{BN_CLICKED});
}

// A page without IDOK: Enter presses the template's default button, and the mark moves with
// the focus through the push buttons, one button at a time.
TEST_F(DefaultButton, EnterPressesTheDefaultButtonAndTabMovesTheMark) {
  HWND d = Open(IDD_WIZARD_PAGE);
  ASSERT_TRUE(d);
  EXPECT_EQ(SendMessageW(d, DM_GETDEFID, 0, 0), MAKELONG(IDC_NEXT, DC_HASDEFID));
  struct Step {
    const char* name;
    std::function<void()> act;
    HWND focus;
    std::vector<int> marks;
    int pressed;  // the command Enter sends from there
  };
  HWND name = GetDlgItem(d, IDC_NAME), back = GetDlgItem(d, IDC_BACK), next = GetDlgItem(d, IDC_NEXT),
       cancel = GetDlgItem(d, IDCANCEL);
  const Step steps[] = {
      {"edit focused", [&] { robot_.PressTab(); }, name, {IDC_NEXT}, IDC_NEXT},
      {"Back focused", [&] { robot_.PressTab(); }, back, {IDC_BACK}, IDC_BACK},
      {"Next focused", [&] { robot_.PressTab(); }, next, {IDC_NEXT}, IDC_NEXT},
      {"Cancel focused", [&] { robot_.PressTab(); }, cancel, {IDCANCEL}, IDCANCEL},
      {"the default moved to Back, focus on the edit",
       [&] {
         SendMessageW(d, DM_SETDEFID, IDC_BACK, 0);
         SetFocus(name);
         robot_.PressTab();
         robot_.PressTab(true);
       },
       name, {IDC_BACK}, IDC_BACK},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_EQ(GetFocus(), s.focus);
    EXPECT_EQ(Marks(d), s.marks);
    Log().clear();
    robot_.PressEnter();
    std::vector<int> commands;
    for (auto& l : Log())
      if (l.msg == WM_COMMAND && l.hwnd == d) commands.push_back(LOWORD(l.wParam));
    EXPECT_EQ(commands, std::vector<int>{s.pressed});
  }
  EXPECT_EQ(SendMessageW(d, DM_GETDEFID, 0, 0), MAKELONG(IDC_BACK, DC_HASDEFID));
}

TEST_F(DefaultButton, WithoutADefaultButtonEnterSendsIdOk) {
  HWND d = Open(IDD_NO_DEFAULT);
  ASSERT_TRUE(d);
  EXPECT_EQ(SendMessageW(d, DM_GETDEFID, 0, 0), 0);
  EXPECT_EQ(Marks(d), std::vector<int>{});
  Log().clear();
  robot_.PressEnter();
  std::vector<int> commands;
  for (auto& l : Log())
    if (l.msg == WM_COMMAND) commands.push_back(LOWORD(l.wParam));
  EXPECT_EQ(commands, std::vector<int>{IDOK});
}

}  // namespace
