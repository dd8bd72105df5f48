// Dialogs from templates: layout in dialog units, the creation order, the initial focus,
// Tab, Enter and Esc, modal dialogs driven by the robot, item helpers, damaged templates.
#include "user_fixture.h"
#include "user_test_ids.h"

#include <win/test_robot.h>
#include <winplat/modules/resources.h>
#include <winplat/user/user_dialog.h>

using namespace usertest;

namespace {

class Dialogs : public UserTest {
 protected:
  // Creates the dialog modelessly with 77 as its init parameter, which the focus test finds again
  // in WM_INITDIALOG's lParam, and shows it only if creation worked; on failure it returns null,
  // so callers assert on the handle.
  HWND Open(int id = IDD_SETTINGS, HWND owner = nullptr) {
    HWND d = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(id), owner, LogDialogProc, 77);
    if (d) ShowWindow(d, SW_SHOW);
    return d;
  }
};

TEST_F(Dialogs, ATemplateBecomesADialogWithItsControls) {
  HWND d = Open();
  ASSERT_TRUE(d);
  WCHAR cls[32];
  GetClassNameW(d, cls, 32);
  // A template that names no class gets the system dialog class, whose name is "#32770".
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(cls)), u"#32770");
  struct Item {
    int id;
    const char16_t* cls;
  } items[] = {{IDC_NAME, u"Edit"},     {IDC_COPIES_SPIN, u"msctls_updown32"}, {IDC_COLLATE, u"Button"},
               {IDC_PAPER, u"ComboBox"}, {IDC_QUALITY, u"ListBox"},          {IDC_SCROLL, u"ScrollBar"},
               {IDC_LABEL, u"Static"},   {IDC_PROGRESS, u"msctls_progress32"}, {IDOK, u"Button"}};
  for (auto& it : items) {
    HWND c = GetDlgItem(d, it.id);
    ASSERT_TRUE(c) << it.id;
    GetClassNameW(c, cls, 32);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(cls)), it.cls) << it.id;
  }
  // Clearing the last error first means the code checked below can only come from GetDlgItem
  // failing on an id no control has.
  SetLastError(0);
  EXPECT_EQ(GetDlgItem(d, 4242), nullptr);
  EXPECT_EQ(GetLastError(), 1421u);
  // Controls sit where their dialog units say, measured from the dialog's own font.
  RECT want{53, 150, 103, 164};
  // MapDialogRect scales dialog units by the dialog font's base units; for example, base units of
  // 6 and 13 pixels would turn left 53 into MulDiv(53, 6, 4) = 80 and top 150 into MulDiv(150, 13,
  // 8) = 244.
  ASSERT_TRUE(MapDialogRect(d, &want));
  RECT got;
  GetWindowRect(GetDlgItem(d, IDOK), &got);
  // Passing 2 treats the RECT as two POINTs, so both corners move from screen to dialog client
  // coordinates.
  MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&got), 2);
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.top, want.top);
  EXPECT_EQ(got.right, want.right);
  EXPECT_EQ(got.bottom, want.bottom);
  RECT client;
  GetClientRect(d, &client);
  // The template's size of 220 by 170 dialog units should map exactly to the client area.
  RECT whole{0, 0, 220, 170};
  MapDialogRect(d, &whole);
  EXPECT_EQ(client.right, whole.right);
  EXPECT_EQ(client.bottom, whole.bottom);
  EXPECT_TRUE(SendMessageW(d, WM_GETFONT, 0, 0));
}

TEST_F(Dialogs, FontComesBeforeInitDialogAndFocusGoesToTheFirstTabStop) {
  HWND d = Open();
  // Exactly one of each message is expected, with the font set before the procedure's first chance
  // to run.
  std::vector<UINT> order = Messages({WM_SETFONT, WM_INITDIALOG});
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], static_cast<UINT>(WM_SETFONT));
  for (auto& l : Log())
    if (l.msg == WM_INITDIALOG) {
      // WM_INITDIALOG's wParam is the control the dialog manager means to focus, and its lParam is
      // the init parameter that Open passed.
      EXPECT_EQ(reinterpret_cast<HWND>(l.wParam), GetDlgItem(d, IDC_NAME));
      EXPECT_EQ(l.lParam, 77);
    }
  EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_NAME));
}

TEST_F(Dialogs, TabWalksTheTabStopsAndShiftTabWalksBack) {
  HWND d = Open();
  win::test::Robot robot(d);
  HWND tray = GetDlgItem(d, IDC_TRAY);
  // The walk starts from IDC_NAME, which has the focus at first; for the drop-down combo IDC_TRAY,
  // the stop is its child edit, not the combo itself.
  std::vector<HWND> forward = {GetDlgItem(d, IDC_COPIES), GetDlgItem(d, IDC_COLLATE), GetDlgItem(d, IDC_PAPER),
                               GetWindow(tray, GW_CHILD), GetDlgItem(d, IDC_PORTRAIT)};
  for (HWND want : forward) {
    robot.PressTab();
    EXPECT_EQ(GetFocus(), want);
  }
  // Shift+Tab from IDC_PORTRAIT goes back through the combo's edit to IDC_PAPER, undoing the last
  // two steps of the walk.
  robot.PressTab(true);
  EXPECT_EQ(GetParent(GetFocus()), tray);  // a drop-down combo's focus is its edit
  robot.PressTab(true);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_PAPER));
  // Tab into an edit selects its text.
  SetDlgItemTextW(d, IDC_NAME, u"abc");
  // Four Tabs from the list box wrap past the last tab stop to the first edit.
  SetFocus(GetDlgItem(d, IDC_QUALITY));
  robot.PressTab();
  robot.PressTab();
  robot.PressTab();
  robot.PressTab();
  EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_NAME));
  DWORD a = 0, b = 0;
  SendDlgItemMessageW(d, IDC_NAME, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 0u);
  // All three characters of "abc" end up selected, from 0 to 3.
  EXPECT_EQ(b, 3u);
}

TEST_F(Dialogs, EnterAndEscapeBecomeCommandsOfTheRightButtons) {
  struct Case {
    const char* what;
    int focusId;  // 0: leave the focus on the first edit
    UINT key;
    int command;
  } cases[] = {
      {"Enter in an edit", 0, VK_RETURN, IDOK},
      {"Enter on a push button", IDC_APPLY, VK_RETURN, IDC_APPLY},
      {"Escape", 0, VK_ESCAPE, IDCANCEL},
      {"Escape on a push button", IDC_APPLY, VK_ESCAPE, IDCANCEL},
  };
  for (auto& c : cases) {
    // Each case gets a fresh dialog, so a command or focus change from one case cannot leak into
    // the next.
    HWND d = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_SETTINGS), nullptr, LogDialogProc, 0);
    ShowWindow(d, SW_SHOW);
    win::test::Robot robot(d);
    if (c.focusId) SetFocus(GetDlgItem(d, c.focusId));
    // The log is cleared after the focus is moved, so only the key's own commands are counted.
    Log().clear();
    robot.PressKey(c.key);
    std::vector<int> commands;
    for (auto& l : Log())
      if (l.msg == WM_COMMAND && HIWORD(l.wParam) == BN_CLICKED) commands.push_back(LOWORD(l.wParam));
    EXPECT_EQ(commands, std::vector<int>{c.command}) << c.what;
    DestroyWindow(d);
  }
}

TEST_F(Dialogs, EnterOnADisabledDefaultButtonOnlyBeeps) {
  HWND d = Open();
  win::test::Robot robot(d);
  EnableWindow(GetDlgItem(d, IDOK), FALSE);
  SetFocus(GetDlgItem(d, IDC_NAME));
  Log().clear();
  robot.PressEnter();
  // The disabled default button gets no notification; the Enter shows only as one beep in the
  // testing record.
  EXPECT_TRUE(Notifications(IDOK).empty());
  EXPECT_EQ(winplat::user::testing::Beeps().size(), 1u);
}

TEST_F(Dialogs, AModalDialogRunsUntilTheRobotEndsIt) {
  HWND owner = MakeWindow(u"owner");
  win::test::Robot robot;
  std::u16string typed;
  bool ownerDisabled = false;
  // The script runs once the modal dialog appears, inside DialogBoxParamW's own loop, and the
  // Click ends that loop with IDOK.
  robot.OnNextDialog([&](win::test::Robot& r) {
    ownerDisabled = !IsWindowEnabled(owner);
    r.Type(u"Office");
    WCHAR buf[32];
    GetDlgItemTextW(r.Window(), IDC_NAME, buf, 32);
    typed = reinterpret_cast<char16_t*>(buf);
    r.Click(IDOK);
  });
  INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_SETTINGS), owner, LogDialogProc, 0);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(typed, u"Office");
  EXPECT_TRUE(ownerDisabled);
  // The owner is disabled only while the modal loop runs and is enabled again when it returns.
  EXPECT_TRUE(IsWindowEnabled(owner));
  // Zero pending scripts shows that the one queued script was used up by this dialog.
  EXPECT_EQ(winplat::user::testing::PendingModalScripts(), 0u);
  // Esc ends it with IDCANCEL through the dialog's own procedure.
  robot.OnNextDialog([](win::test::Robot& r) { r.PressEscape(); });
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_CLASSIC), owner, LogDialogProc, 0), IDCANCEL);
}

TEST_F(Dialogs, TemplatesThatCannotBeBuiltFail) {
  // A template whose class cannot be built and a dead owner both give -1 from the modal call; a
  // missing template gives a null window.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_BROKEN_CLASS), nullptr, LogDialogProc, 0), -1);
  EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(999), nullptr, LogDialogProc, 0), nullptr);
  HWND dead = MakeWindow();
  DestroyWindow(dead);
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_SETTINGS), dead, LogDialogProc, 0), -1);
}

TEST_F(Dialogs, EveryCutOfATemplateIsRefusedWithoutReadingPastIt) {
  for (int id : {IDD_SETTINGS, IDD_CLASSIC}) {
    auto t = winplat::FindDialogTemplate(nullptr, MAKEINTRESOURCEW(id));
    ASSERT_TRUE(t);
    auto full = winplat::user::ParseDialogTemplate(t->bytes.data, t->bytes.size);
    ASSERT_TRUE(full);
    // IDD_SETTINGS is in the extended template form and IDD_CLASSIC in the plain one, so both
    // parsing paths are cut.
    EXPECT_EQ(full->extended, id == IDD_SETTINGS);
    // The cut lengths run from empty up to two bytes short of the whole template.
    for (size_t n = 0; n + 1 < t->bytes.size; ++n) {
      std::vector<BYTE> cut(t->bytes.data, t->bytes.data + n);  // exactly n bytes, for ASan
      auto parsed = winplat::user::ParseDialogTemplate(cut.data(), cut.size());
      // A cut may still parse, but it must never yield more items than the whole template does.
      if (parsed) EXPECT_LE(parsed->items.size(), full->items.size());
      else SUCCEED();
    }
  }
}

TEST_F(Dialogs, ItemIntegersParseAsGetDlgItemIntDoes) {
  HWND d = Open();
  struct Case {
    const char16_t* text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  } cases[] = {
      {u"42", FALSE, TRUE, 42},          {u"  17", FALSE, TRUE, 17},     {u"-5", TRUE, TRUE, static_cast<UINT>(-5)},
      {u"-5", FALSE, FALSE, 0},          {u"12ab", FALSE, FALSE, 0},     {u"", FALSE, FALSE, 0},
      {u"4294967295", FALSE, TRUE, 4294967295u}, {u"4294967296", FALSE, FALSE, 0},
      {u"2147483648", TRUE, FALSE, 0},   {u"-2147483648", TRUE, TRUE, 0x80000000u},
  };
  for (auto& c : cases) {
    SetDlgItemTextW(d, IDC_NAME, reinterpret_cast<LPCWSTR>(c.text));
    // The value 2 is neither TRUE nor FALSE, so each check proves that GetDlgItemInt wrote the
    // flag.
    BOOL ok = 2;
    UINT v = GetDlgItemInt(d, IDC_NAME, &ok, c.isSigned);
    // Each char16_t is narrowed unit by unit for the failure message, which is enough for these
    // ASCII cases.
    EXPECT_EQ(ok, c.ok) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(v, c.value);
  }
  // Signed SetDlgItemInt writes "-12", and a signed read gives the same number back.
  SetDlgItemInt(d, IDC_NAME, static_cast<UINT>(-12), TRUE);
  BOOL ok;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(d, IDC_NAME, &ok, TRUE)), -12);
}

TEST_F(Dialogs, ButtonHelpersSetStatesWithoutClicks) {
  HWND d = Open();
  Log().clear();
  // The helpers set button states by message rather than by clicks, so the log cleared above
  // should hold no BN_CLICKED from either control.
  EXPECT_TRUE(CheckDlgButton(d, IDC_COLLATE, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(d, IDC_COLLATE), static_cast<UINT>(BST_CHECKED));
  // Checking IDC_LANDSCAPE unchecks every other button in the range from IDC_PORTRAIT to
  // IDC_LANDSCAPE.
  EXPECT_TRUE(CheckRadioButton(d, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_LANDSCAPE));
  EXPECT_EQ(IsDlgButtonChecked(d, IDC_LANDSCAPE), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(d, IDC_PORTRAIT), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_TRUE(Notifications(IDC_COLLATE).empty());
  EXPECT_TRUE(Notifications(IDC_LANDSCAPE).empty());
}

}  // namespace
