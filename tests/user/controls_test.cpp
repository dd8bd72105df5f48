// The standard controls: the notifications a program's change causes against those a user's
// action causes, and each control's own rules (limits, sorting, ranges, buddies).
#include "user_fixture.h"
#include "user_test_ids.h"

#include <win/test_robot.h>

using namespace usertest;

namespace {

// Each test starts from the IDD_SETTINGS dialog, created modeless with LogDialogProc as its
// procedure, shown and pumped. The tests drive it through robot_ and read what was recorded
// through Log(), Notifications() and Messages().
class Controls : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    // No owner and no init parameter. LogDialogProc records the dialog's messages, and the tests
    // compare those records.
    dlg_ = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_SETTINGS), nullptr, LogDialogProc, 0);
    // A null dialog ends SetUp with a fatal failure, and the test body then does not run.
    ASSERT_TRUE(dlg_);
    ShowWindow(dlg_, SW_SHOW);
    robot_.SetWindow(dlg_);
    // Pumping before the clear lets the messages from showing and first activation arrive now
    // rather than inside a test.
    robot_.Pump();
    // Emptied last, so nothing from creating and showing the dialog counts against any test's
    // expected notifications.
    Log().clear();
  }
  // The child with that control id, or null when the dialog has none.
  HWND Item(int id) { return GetDlgItem(dlg_, id); }
  // Returns the control's raw result, so tests can compare it directly with CB_ERR, LB_ERR,
  // indexes and counts.
  LRESULT Do(int id, UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendDlgItemMessageW(dlg_, id, msg, w, l); }
  // Defaults to CB_ADDSTRING; list boxes pass LB_ADDSTRING and CB_INSERTSTRING is passed for a
  // fixed slot. The string goes as lParam with wParam 0, so an inserted item lands at index 0.
  LRESULT Add(int id, const char16_t* s, UINT msg = CB_ADDSTRING) { return Do(id, msg, 0, reinterpret_cast<LPARAM>(s)); }
  std::u16string Text(int id) {
    WCHAR buf[128];
    // Up to 127 characters plus the terminator are copied; a longer text would come back cut.
    GetDlgItemTextW(dlg_, id, buf, 128);
    // Builds the string up to the first null in buf.
    return reinterpret_cast<char16_t*>(buf);
  }
  HWND dlg_ = nullptr;
  win::test::Robot robot_;
};

using Codes = std::vector<WORD>;

TEST_F(Controls, NotificationsFromAProgramAndFromAUser) {
  Add(IDC_PAPER, u"A4");
  Add(IDC_PAPER, u"Letter");
  Add(IDC_QUALITY, u"Draft", LB_ADDSTRING);
  Add(IDC_QUALITY, u"Fine", LB_ADDSTRING);
  // One row per action: what labels a failure, id is the control whose notifications are compared,
  // and want is the exact ordered list of codes; an empty list means the change must notify
  // nothing.
  struct Case {
    const char* what;
    int id;
    std::function<void()> act;
    Codes want;
  } cases[] = {
      {"edit: SetWindowText", IDC_NAME, [&] { SetDlgItemTextW(dlg_, IDC_NAME, u"x"); }, {EN_UPDATE, EN_CHANGE}},
      {"edit: EM_SETSEL", IDC_NAME, [&] { Do(IDC_NAME, EM_SETSEL, 0, -1); }, {}},
      {"edit: typing two characters", IDC_NAME,
       [&] { SetFocus(Item(IDC_NAME)); Log().clear(); robot_.Type(u"ab"); }, {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}},
      {"edit: focus in and out", IDC_NAME,
       [&] { SetFocus(Item(IDC_COPIES)); Log().clear(); SetFocus(Item(IDC_NAME)); SetFocus(Item(IDC_COPIES)); },
       {EN_SETFOCUS, EN_KILLFOCUS}},
      {"check box: BM_SETCHECK", IDC_COLLATE, [&] { Do(IDC_COLLATE, BM_SETCHECK, BST_CHECKED); }, {}},
      {"check box: a click", IDC_COLLATE, [&] { robot_.Click(IDC_COLLATE); }, {BN_CLICKED}},
      {"push button: BM_CLICK", IDC_APPLY, [&] { Do(IDC_APPLY, BM_CLICK); }, {BN_CLICKED}},
      {"disabled button: a click", IDC_APPLY,
       [&] { EnableWindow(Item(IDC_APPLY), FALSE); robot_.Click(IDC_APPLY); EnableWindow(Item(IDC_APPLY), TRUE); }, {}},
      {"combo: CB_SETCURSEL", IDC_PAPER, [&] { Do(IDC_PAPER, CB_SETCURSEL, 1); }, {}},
      {"combo: a user's choice", IDC_PAPER,
       [&] { Do(IDC_PAPER, CB_SETCURSEL, 0); SetFocus(Item(IDC_PAPER)); Log().clear(); robot_.Select(IDC_PAPER, u"letter"); },
       {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}},
      {"combo: choosing the current item", IDC_PAPER,
       [&] { Do(IDC_PAPER, CB_SETCURSEL, 1); SetFocus(Item(IDC_PAPER)); Log().clear(); robot_.Select(IDC_PAPER, u"Letter"); },
       {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}},
      {"drop-down combo: WM_SETTEXT", IDC_TRAY, [&] { SetDlgItemTextW(dlg_, IDC_TRAY, u"Upper"); }, {}},
      {"drop-down combo: typing", IDC_TRAY,
       [&] { SetFocus(Item(IDC_TRAY)); Log().clear(); robot_.Type(u"M"); }, {CBN_EDITUPDATE, CBN_EDITCHANGE}},
      {"list: LB_SETCURSEL", IDC_QUALITY, [&] { Do(IDC_QUALITY, LB_SETCURSEL, 1); }, {}},
      {"list: a user's choice", IDC_QUALITY,
       [&] { Do(IDC_QUALITY, LB_SETCURSEL, 1); SetFocus(Item(IDC_QUALITY)); Log().clear(); robot_.Select(IDC_QUALITY, u"Draft"); },
       {LBN_SELCHANGE}},
  };
  for (auto& c : cases) {
    // Drops whatever the previous case left. Cases that first move the focus or set a starting
    // selection clear the log again inside act, so only the action under test is compared.
    Log().clear();
    c.act();
    // Programmatic changes are expected to notify nothing, except text set on the edit and
    // BM_CLICK. User actions notify, and choosing the combo's current item gives no CBN_SELCHANGE.
    EXPECT_EQ(Notifications(c.id), c.want) << c.what;
  }
}

TEST_F(Controls, CheckBoxesAndAutomaticRadioGroupsFollowClicks) {
  robot_.Click(IDC_COLLATE);
  // IsDlgButtonChecked returns UINT, so the BST_ constants are cast to compare without sign
  // warnings.
  EXPECT_EQ(IsDlgButtonChecked(dlg_, IDC_COLLATE), static_cast<UINT>(BST_CHECKED));
  robot_.Click(IDC_COLLATE);
  EXPECT_EQ(IsDlgButtonChecked(dlg_, IDC_COLLATE), static_cast<UINT>(BST_UNCHECKED));
  robot_.Click(IDC_PORTRAIT);
  // Clicking Landscape after Portrait must move the check within the automatic group, leaving one
  // button checked.
  robot_.Click(IDC_LANDSCAPE);
  EXPECT_EQ(IsDlgButtonChecked(dlg_, IDC_LANDSCAPE), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg_, IDC_PORTRAIT), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(GetFocus(), Item(IDC_LANDSCAPE));  // a click focuses the button
  // Arrow keys move within the group and check the radio button they reach.
  Log().clear();
  // From Landscape, VK_UP reaches Portrait, the previous button in the group.
  robot_.PressKey(VK_UP);
  EXPECT_EQ(GetFocus(), Item(IDC_PORTRAIT));
  EXPECT_EQ(IsDlgButtonChecked(dlg_, IDC_PORTRAIT), static_cast<UINT>(BST_CHECKED));
  // The arrow key's check reports BN_CLICKED, the same code a mouse click gives.
  EXPECT_EQ(Notifications(IDC_PORTRAIT), Codes{BN_CLICKED});
  // Only the checked radio button of a group is a tab stop.
  EXPECT_TRUE(GetWindowLongW(Item(IDC_PORTRAIT), GWL_STYLE) & WS_TABSTOP);
  // After the arrow key moved the check to Portrait, Landscape lost its WS_TABSTOP style.
  EXPECT_FALSE(GetWindowLongW(Item(IDC_LANDSCAPE), GWL_STYLE) & WS_TABSTOP);
  // Three states cycle only on an automatic three-state button; a plain one keeps indeterminate.
  HWND three = CreateWindowExW(0, u"Button", u"3", WS_CHILD | WS_VISIBLE | BS_AUTO3STATE, 0, 0, 40, 12, dlg_,
                               reinterpret_cast<HMENU>(3000), nullptr, nullptr);
  std::vector<UINT> states;
  for (int i = 0; i < 3; ++i) {
    robot_.Click(3000);
    states.push_back(static_cast<UINT>(SendMessageW(three, BM_GETCHECK, 0, 0)));
  }
  // Starting unchecked, three clicks step through checked, then indeterminate, then back to
  // unchecked.
  EXPECT_EQ(states, (std::vector<UINT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
  SendDlgItemMessageW(dlg_, IDC_COLLATE, BM_SETCHECK, BST_INDETERMINATE, 0);
  // IDC_COLLATE is given BST_INDETERMINATE by message, and the test expects it to read back as
  // BST_CHECKED.
  EXPECT_EQ(IsDlgButtonChecked(dlg_, IDC_COLLATE), static_cast<UINT>(BST_CHECKED));
}

// Id of the last button drawn through OwnerDrawDialog. The test zeroes it before painting, so any
// other value comes from that paint.
LRESULT g_drawn = 0;
// Handles WM_DRAWITEM itself and returns TRUE; every other message goes to LogDialogProc.
INT_PTR CALLBACK OwnerDrawDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DRAWITEM) {
    auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    // A draw without a DC or with an empty right edge leaves g_drawn alone, so only a real paint
    // of a button counts.
    if (di->CtlType == ODT_BUTTON && di->hDC && di->rcItem.right > 0) g_drawn = di->CtlID;
    return TRUE;
  }
  return LogDialogProc(hwnd, msg, wParam, lParam);
}

TEST_F(Controls, OwnerDrawnButtonsAskTheirParentToDraw) {
  // IDD_CLASSIC is opened with OwnerDrawDialog, so the owner-drawn child made below sends its
  // WM_DRAWITEM there.
  HWND d = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_CLASSIC), nullptr, OwnerDrawDialog, 0);
  HWND b = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 40, 12, d,
                           reinterpret_cast<HMENU>(55), nullptr, nullptr);
  ASSERT_TRUE(b);
  ShowWindow(d, SW_SHOW);
  // Reset after ShowWindow, so the 55 checked below must come from UpdateWindow's paint of the
  // button.
  g_drawn = 0;
  UpdateWindow(b);
  EXPECT_EQ(g_drawn, 55);
  // An owner-drawn button is expected to answer WM_GETDLGCODE as a button that is not the default
  // push button.
  EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

TEST_F(Controls, EditLimitsNumbersAndUndo) {
  SetDlgItemTextW(dlg_, IDC_COPIES, u"");
  SetFocus(Item(IDC_COPIES));
  // With the field emptied and focused, typing "1x2" must leave "12" and record exactly one beep.
  robot_.Type(u"1x2");
  EXPECT_EQ(Text(IDC_COPIES), u"12");  // ES_NUMBER refuses the letter with a beep
  EXPECT_EQ(winplat::user::testing::Beeps().size(), 1u);
  SetFocus(Item(IDC_NAME));
  // The focus moves to the name field first so the typing below goes there.
  Do(IDC_NAME, EM_LIMITTEXT, 4);
  EXPECT_EQ(Do(IDC_NAME, EM_GETLIMITTEXT), 4);
  Log().clear();
  robot_.Type(u"abcdef");
  EXPECT_EQ(Text(IDC_NAME), u"abcd");
  Codes codes = Notifications(IDC_NAME);
  // Typing "abcdef" with a limit of 4: a, b, c and d each give EN_CHANGE (4), and e and f are
  // refused, each with EN_MAXTEXT (2).
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 4);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 2);
  // Backspace, selection replacement and undo.
  robot_.Type(u"\b");
  // The backspace removes the d from "abcd".
  EXPECT_EQ(Text(IDC_NAME), u"abc");
  EXPECT_TRUE(Do(IDC_NAME, EM_CANUNDO));
  Do(IDC_NAME, EM_UNDO);
  // Undo brings back the d the backspace removed.
  EXPECT_EQ(Text(IDC_NAME), u"abcd");
  Do(IDC_NAME, EM_SETSEL, 1, 3);
  Do(IDC_NAME, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"Z"));
  // Selecting 1 to 3 covers "bc" of "abcd"; replacing it with "Z" gives "aZd".
  EXPECT_EQ(Text(IDC_NAME), u"aZd");
  DWORD a, b;
  Do(IDC_NAME, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 2u);
  // After the replacement the caret sits right after Z, at 2, with an empty selection.
  EXPECT_EQ(b, 2u);
  // The typing and replacement left the modified flag set.
  EXPECT_TRUE(Do(IDC_NAME, EM_GETMODIFY));
  // Setting the text empties the undo buffer and clears the modified flag.
  SetDlgItemTextW(dlg_, IDC_NAME, u"new");
  EXPECT_FALSE(Do(IDC_NAME, EM_CANUNDO));
  EXPECT_FALSE(Do(IDC_NAME, EM_GETMODIFY));
  // The limit holds typing only: a program's text of any length stays whole.
  SetDlgItemTextW(dlg_, IDC_NAME, u"longer than four");
  EXPECT_EQ(Text(IDC_NAME), u"longer than four");
  // A limit of 0 lifts it.
  Do(IDC_NAME, EM_LIMITTEXT, 0);
  // The test checks only that the lifted limit is above 30000, not an exact value.
  EXPECT_GT(Do(IDC_NAME, EM_GETLIMITTEXT), 30000);
}

TEST_F(Controls, SortedCombosKeepOneCaseInsensitiveOrder) {
  // Each of the six strings goes in with CB_ADDSTRING, so the control's sorting alone decides the
  // order.
  for (const char16_t* s : {u"Letter", u"A4", u"legal", u"a5", u"B5", u"a4"}) Add(IDC_PAPER, s);
  std::vector<std::u16string> order;
  // The count is read again on each pass; the list does not change inside the loop.
  for (int i = 0; i < Do(IDC_PAPER, CB_GETCOUNT); ++i) {
    WCHAR buf[32];
    // For each item, the length GETLBTEXTLEN reports must equal the characters GETLBTEXT copies;
    // buf is large enough for these names.
    ASSERT_EQ(Do(IDC_PAPER, CB_GETLBTEXTLEN, i), static_cast<LRESULT>(Do(IDC_PAPER, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf))));
    order.push_back(reinterpret_cast<char16_t*>(buf));
  }
  // Equal strings keep the order they came in.
  EXPECT_EQ(order, (std::vector<std::u16string>{u"A4", u"a4", u"a5", u"B5", u"legal", u"Letter"}));
  // CB_INSERTSTRING puts an item where it is told, even in a sorted list.
  EXPECT_EQ(Add(IDC_PAPER, u"Zz", CB_INSERTSTRING), 0);
  // After Zz went in at 0 the list reads Zz, A4, a4, a5, B5, legal, Letter. An exact,
  // case-insensitive search from -1 (the whole list) finds legal at 5.
  EXPECT_EQ(Do(IDC_PAPER, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"LEGAL")), 5);
  // An exact search does not match a prefix.
  EXPECT_EQ(Do(IDC_PAPER, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"leg")), CB_ERR);
  // A prefix search matches legal at 5; Letter at 6 starts "let", not "leg".
  EXPECT_EQ(Do(IDC_PAPER, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"leg")), 5);
  // Searches start after the given index and wrap.
  EXPECT_EQ(Do(IDC_PAPER, CB_FINDSTRING, 5, reinterpret_cast<LPARAM>(u"a")), 1);
}

TEST_F(Controls, ComboItemsSelectionDataAndErrors) {
  Add(IDC_PAPER, u"A4");
  Add(IDC_PAPER, u"Letter");
  // Items were added but none was selected yet.
  EXPECT_EQ(Do(IDC_PAPER, CB_GETCURSEL), CB_ERR);
  EXPECT_EQ(Do(IDC_PAPER, CB_SETITEMDATA, 1, 9), TRUE);
  // Item data set on index 1 reads back unchanged.
  EXPECT_EQ(Do(IDC_PAPER, CB_GETITEMDATA, 1), 9);
  struct Bad {
    UINT msg;
    WPARAM index;
  } bad[] = {{CB_GETLBTEXTLEN, 2}, {CB_GETITEMDATA, 5}, {CB_SETITEMDATA, 2}, {CB_DELETESTRING, 2}, {CB_SETCURSEL, 7}};
  // With two items only indexes 0 and 1 exist, so each of these indexes is out of range. The
  // message number labels a failing row.
  for (auto& b : bad) EXPECT_EQ(Do(IDC_PAPER, b.msg, b.index), CB_ERR) << b.msg;
  EXPECT_EQ(Do(IDC_PAPER, CB_SETCURSEL, 1), 1);
  EXPECT_EQ(Text(IDC_PAPER), u"Letter");  // a drop-down list's text is its selection
  // Deleting returns the count left, 1, and removing the selected item leaves no selection.
  EXPECT_EQ(Do(IDC_PAPER, CB_DELETESTRING, 1), 1);
  EXPECT_EQ(Do(IDC_PAPER, CB_GETCURSEL), CB_ERR);
  // A drop-down combo's edit shows the selection, set without edit notifications.
  Add(IDC_TRAY, u"Auto");
  Add(IDC_TRAY, u"Manual");
  Log().clear();
  Do(IDC_TRAY, CB_SETCURSEL, 1);
  EXPECT_EQ(Text(IDC_TRAY), u"Manual");
  // The selection set by message shows in the edit without any edit notification.
  EXPECT_TRUE(Notifications(IDC_TRAY).empty());
  Do(IDC_TRAY, CB_RESETCONTENT);
  EXPECT_EQ(Do(IDC_TRAY, CB_GETCOUNT), 0);
  // Reset removes every item and also empties the edit's text.
  EXPECT_EQ(Text(IDC_TRAY), u"");
  // Narrow callers get narrow item text.
  char narrow[16];
  // The paper combo now holds A4 alone, so B5 sorts in at index 1.
  Add(IDC_PAPER, u"B5");
  // The narrow call copies B5 as char text and returns its 2 characters.
  EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_PAPER, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(narrow)), 2);
  EXPECT_STREQ(narrow, "B5");
  // Narrow text added through the A form sorts after B5, at index 2.
  EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_PAPER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("C5")), 2);
}

TEST_F(Controls, ListBoxesSortDeleteAndSelect) {
  // Case-insensitive sorting gives Best, draft, Normal.
  for (const char16_t* s : {u"Normal", u"draft", u"Best"}) Add(IDC_QUALITY, s, LB_ADDSTRING);
  WCHAR buf[16];
  Do(IDC_QUALITY, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), u"Best");
  EXPECT_EQ(Do(IDC_QUALITY, LB_SETCURSEL, 2), 2);
  EXPECT_EQ(Do(IDC_QUALITY, LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR);  // clears, and says so
  EXPECT_EQ(Do(IDC_QUALITY, LB_GETCURSEL), LB_ERR);
  // A prefix search from -1 selects draft, at index 1.
  EXPECT_EQ(Do(IDC_QUALITY, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"dr")), 1);
  // Deleting Best returns the count left, 2, and draft moves from 1 to 0.
  EXPECT_EQ(Do(IDC_QUALITY, LB_DELETESTRING, 0), 2);
  EXPECT_EQ(Do(IDC_QUALITY, LB_GETCURSEL), 0);  // the selection moves with its item
  // An index past the end fails.
  EXPECT_EQ(Do(IDC_QUALITY, LB_DELETESTRING, 9), LB_ERR);
  // Keyboard moves the selection like a click does.
  SetFocus(Item(IDC_QUALITY));
  Log().clear();
  robot_.PressKey(VK_DOWN);
  // VK_DOWN moves the selection from draft at 0 to Normal at 1.
  EXPECT_EQ(Do(IDC_QUALITY, LB_GETCURSEL), 1);
  EXPECT_EQ(Notifications(IDC_QUALITY), Codes{LBN_SELCHANGE});
}

TEST_F(Controls, ScrollBarsClampAndReportUserActions) {
  HWND sb = Item(IDC_SCROLL);
  // The range is 0 to 100 with a page of 10 and a position of 200. The position is clamped to 100
  // - 10 + 1 = 91, and SetScrollInfo returns it.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 200, 0};
  EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &si, TRUE), 91);  // max - page + 1
  SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(sb, SB_CTL, &got));
  EXPECT_EQ(got.nPos, 91);
  EXPECT_EQ(got.nPage, 10u);
  // Returns the old position, 91; -5 is clamped to the minimum, 0.
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, -5, FALSE), 91);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 0);
  // A window's own scroll bars hold their own state.
  SetScrollRange(dlg_, SB_VERT, 0, 50, FALSE);
  SetScrollPos(dlg_, SB_VERT, 70, FALSE);
  // With no page set, 70 is clamped to the range's top, 50.
  EXPECT_EQ(GetScrollPos(dlg_, SB_VERT), 50);
  SetLastError(0);
  // IDC_NAME is not a scroll bar control, so SB_CTL finds nothing to read.
  EXPECT_FALSE(GetScrollInfo(Item(IDC_NAME), SB_CTL, &got));
  // A click on an arrow: the code, then SB_ENDSCROLL.
  Log().clear();
  EXPECT_TRUE(robot_.Scroll(IDC_SCROLL, SB_LINEDOWN));
  std::vector<WORD> codes;
  for (auto& l : Log())
    if (l.msg == WM_HSCROLL && reinterpret_cast<HWND>(l.lParam) == sb) codes.push_back(LOWORD(l.wParam));
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 0);  // the program moves the bar, not the click
  EXPECT_TRUE(EnableScrollBar(sb, SB_CTL, ESB_DISABLE_RTDN));
  // A second, identical disable changes nothing, so it returns FALSE.
  EXPECT_FALSE(EnableScrollBar(sb, SB_CTL, ESB_DISABLE_RTDN));  // already so
  // With its down arrow disabled, the bar no longer accepts the line-down click.
  EXPECT_FALSE(robot_.Scroll(IDC_SCROLL, SB_LINEDOWN));
}

TEST_F(Controls, ProgressBarRangeStepAndWrap) {
  // Each row gives a message, its expected return and the position after it. SETRANGE32 returns
  // the old 0 to 100 range, SETPOS the old 0, and SETSTEP the old step of 10. STEPIT returns 45
  // and lands at 5, since 45 + 10 = 55 passes 50. DELTAPOS returns 5 and clamps 105 to 50, and
  // SETPOS -3 returns 50 and clamps to 0.
  struct Step {
    UINT msg;
    WPARAM w;
    LPARAM l;
    LRESULT result;
    LRESULT pos;
  } steps[] = {
      {PBM_SETRANGE32, 0, 50, MAKELRESULT(0, 100), 0},
      {PBM_SETPOS, 45, 0, 0, 45},
      {PBM_SETSTEP, 10, 0, 10, 45},
      {PBM_STEPIT, 0, 0, 45, 5},  // past the end it starts over
      {PBM_DELTAPOS, 100, 0, 5, 50},
      {PBM_SETPOS, static_cast<WPARAM>(-3), 0, 50, 0},
  };
  for (auto& s : steps) {
    EXPECT_EQ(Do(IDC_PROGRESS, s.msg, s.w, s.l), s.result) << s.msg;
    EXPECT_EQ(Do(IDC_PROGRESS, PBM_GETPOS), s.pos) << s.msg;
  }
  PBRANGE r;
  // With TRUE it returns the low limit, 0, and fills r with the whole range.
  EXPECT_EQ(Do(IDC_PROGRESS, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r)), 0);
  EXPECT_EQ(r.iHigh, 50);
}

// What SpinDialog returns for UDN_DELTAPOS. The test sets it to 1 to refuse a spin and restores 0
// at once.
LRESULT g_refuse = 0;
INT_PTR CALLBACK SpinDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The notification is logged here because it is answered here instead of going to LogDialogProc.
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == UDN_DELTAPOS) {
    Log().push_back({hwnd, msg, wParam, lParam});
    // A dialog procedure returns a notification's result through DWLP_MSGRESULT, so it must be set
    // before returning TRUE.
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, g_refuse);
    return TRUE;
  }
  return LogDialogProc(hwnd, msg, wParam, lParam);
}

TEST_F(Controls, UpDownKeepsItsBuddyInStep) {
  // A separate dialog, so UDN_DELTAPOS reaches SpinDialog; the fixture's dialog stays as it was.
  HWND d = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_SETTINGS), nullptr, SpinDialog, 0);
  ShowWindow(d, SW_SHOW);
  win::test::Robot robot(d);
  HWND spin = GetDlgItem(d, IDC_COPIES_SPIN);
  // The template pairs the spin with IDC_COPIES as its buddy.
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), GetDlgItem(d, IDC_COPIES));
  SendMessageW(spin, UDM_SETRANGE32, 1, 9999);
  Log().clear();
  SendMessageW(spin, UDM_SETPOS32, 0, 1234);
  WCHAR buf[16];
  GetDlgItemTextW(d, IDC_COPIES, buf, 16);
  // The buddy text is expected to show 1234 with a thousands separator.
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), u"1,234");
  // Setting the position rewrites the buddy's text, and that change notifies like any text set on
  // an edit.
  EXPECT_EQ(Notifications(IDC_COPIES), (Codes{EN_UPDATE, EN_CHANGE}));  // the buddy's text was set
  Log().clear();
  EXPECT_TRUE(robot.Spin(IDC_COPIES_SPIN, true));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 1235);
  // One up click is expected to give the notification first, then two WM_VSCROLL messages.
  EXPECT_EQ(Messages({WM_NOTIFY, WM_VSCROLL}), (std::vector<UINT>{WM_NOTIFY, WM_VSCROLL, WM_VSCROLL}));
  // The parent may refuse the change.
  g_refuse = 1;
  // With g_refuse at 1 the spin is refused; the position must stay at 1235.
  EXPECT_FALSE(robot.Spin(IDC_COPIES_SPIN, true));
  g_refuse = 0;
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 1235);
  // The position is read back from what the user typed in the buddy.
  SetDlgItemTextW(d, IDC_COPIES, u"12");
  BOOL error = TRUE;
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 12);
  // error starts as TRUE, so a FALSE proves the call wrote it after reading "12" from the buddy.
  EXPECT_FALSE(error);
  SendMessageW(spin, UDM_SETPOS32, 0, 99999);
  // 99999 lies above the range set earlier and is clamped to 9999.
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 9999);
}

TEST_F(Controls, StaticsTakeImagesAndText) {
  HWND s = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0, 20, 20, dlg_,
                           reinterpret_cast<HMENU>(77), nullptr, nullptr);
  // An 8 by 8, one-plane, one-bit bitmap with no initial bits.
  HBITMAP bmp = CreateBitmap(8, 8, 1, 1, nullptr);
  // STM_SETIMAGE returns the previous image, and the new static had none.
  EXPECT_EQ(SendMessageW(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageW(s, STM_GETIMAGE, IMAGE_BITMAP, 0)), bmp);
  // The static holds a bitmap, so asking for an icon gives nothing.
  EXPECT_EQ(SendMessageW(s, STM_GETIMAGE, IMAGE_ICON, 0), 0);
  EXPECT_EQ(SendMessageW(s, STM_SETIMAGE, 7, 0), 0);  // not an image type
  HWND sunken = CreateWindowExW(0, u"Static", u"x", WS_CHILD | SS_CENTER | SS_SUNKEN, 0, 0, 20, 20, dlg_, nullptr,
                                nullptr, nullptr);
  // The SS_SUNKEN style is expected to show as the WS_EX_STATICEDGE extended style.
  EXPECT_TRUE(GetWindowLongW(sunken, GWL_EXSTYLE) & WS_EX_STATICEDGE);
  // The static is destroyed before the bitmap it shows is deleted.
  DestroyWindow(s);
  DeleteObject(bmp);
}

TEST_F(Controls, MessageBoxesAreRecordedAndAnswered) {
  struct Case {
    UINT type;
    int queued;  // 0: none
    // With nothing queued the box is expected to return its default button: the first one, unless
    // MB_DEFBUTTON2 or MB_DEFBUTTON3 picks another.
    int answer;
  } cases[] = {
      {MB_OK, 0, IDOK},
      {MB_YESNO | MB_ICONQUESTION, 0, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, 0, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, 0, IDCANCEL},
      {MB_RETRYCANCEL, IDCANCEL, IDCANCEL},
      {MB_OKCANCEL, IDCANCEL, IDCANCEL},
  };
  for (auto& c : cases) {
    // A queued answer is given to the next box only.
    if (c.queued) robot_.AnswerNextMessageBox(c.queued);
    EXPECT_EQ(MessageBoxW(dlg_, u"Replace the toner?", u"RV4400", c.type), c.answer) << c.type;
  }
  auto boxes = robot_.MessageBoxes();
  // Every box shown above is recorded, one per case.
  ASSERT_EQ(boxes.size(), std::size(cases));
  EXPECT_EQ(boxes[1].text, u"Replace the toner?");
  EXPECT_EQ(boxes[1].caption, u"RV4400");
  EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(boxes[1].owner, dlg_);
  EXPECT_EQ(MessageBoxA(nullptr, "narrow", nullptr, MB_OK), IDOK);
  // A null caption is recorded as "Error".
  EXPECT_EQ(robot_.MessageBoxes().back().caption, u"Error");
  HWND dead = MakeWindow();
  DestroyWindow(dead);
  // A box owned by a destroyed window is expected to return 0.
  EXPECT_EQ(MessageBoxW(dead, u"x", u"y", MB_OK), 0);
}

}  // namespace

namespace {

// The report view: columns and items in A and W forms, sub-item texts, copies cut to the
// caller's buffer, and the calls that name what is not there.
TEST_F(Controls, ListViewsKeepColumnsItemsAndSubItemTexts) {
  // Control id 900 goes through the HMENU slot.
  HWND list = CreateWindowExW(0, u"SysListView32", u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 200, 80, dlg_,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(900)), nullptr, nullptr);
  ASSERT_TRUE(list);
  LVCOLUMNA column{LVCF_TEXT | LVCF_WIDTH, 0, 90, const_cast<LPSTR>("Printer"), 0, 0};
  // The narrow column is inserted at 0, with width 90 and the title "Printer".
  EXPECT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)), 0);
  LVCOLUMNW wide{LVCF_TEXT | LVCF_WIDTH, 0, 70, const_cast<LPWSTR>(u"Port"), 0, 0};
  EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 5, reinterpret_cast<LPARAM>(&wide)), 1);  // past the end: appended
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 70);
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<LPSTR>("Office");
  EXPECT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
  item.pszText = const_cast<LPSTR>("Hall");
  // Both inserts go to index 0, so Hall ends at 0 and Office at 1.
  EXPECT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);  // before Office
  item.iSubItem = 1;
  item.pszText = const_cast<LPSTR>("LPT1:");
  // wParam 1 is the item's index, so sub-item 1 of Office gets "LPT1:".
  EXPECT_TRUE(SendMessageA(list, LVM_SETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);

  // index and sub name the cell, room is cchTextMax, and text and length are the expected copy and
  // return value.
  struct Read {
    WPARAM index;
    int sub;
    int room;
    const char* text;
    LRESULT length;
  };
  const Read reads[] = {
      {0, 0, 64, "Hall", 4}, {1, 0, 64, "Office", 6}, {1, 1, 64, "LPT1:", 5},
      {1, 0, 4, "Off", 3},  // cut to the buffer, terminated
      {0, 1, 64, "", 0},    // a sub-item never set
      {7, 0, 64, "", 0},    // no such item
  };
  // Each read fills a fresh buffer holding "untouched".
  for (auto& r : reads) {
    char text[64] = "untouched";
    LVITEMA get{};
    get.iSubItem = r.sub;
    get.pszText = text;
    get.cchTextMax = r.room;
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMTEXTA, r.index, reinterpret_cast<LPARAM>(&get)), r.length) << r.index << "," << r.sub;
    // Text is compared only for the two items that exist; the read of item 7 is checked by its
    // length alone.
    if (r.index < 2) {
      EXPECT_STREQ(text, r.text) << r.index << "," << r.sub;
    }
  }
  item.iSubItem = 2;  // no third column
  // There are only two columns, so sub-item 2 cannot be set.
  EXPECT_FALSE(SendMessageA(list, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item)));
  // A mask of 0 sets the whole extended style; the call returns the old style, 0.
  EXPECT_EQ(SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES), 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_GRIDLINES);
  EXPECT_TRUE(SendMessageA(list, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

}  // namespace
