// PropertySheet and its pages: made when first shown, told of every move, applied, reset and
// released as Windows does; the tab control and the help requests that reach a page.
#include <win/test_robot.h>
#include <win/htmlhelp.h>
#include <winplat/user/help_testing.h>

#include <functional>

#include "sheet_fixture.h"
#include "sheet_test_ids.h"

using namespace sheettest;
using win::test::Robot;

namespace {

// Fixture that shows a three-page sheet and keeps the sheet window and its caption from the last
// Run for checks made after the call returns.
class PropertySheet : public SheetTest {
 protected:
  // Three pages from the test templates, run with `script` acting on the sheet.
  INT_PTR Run(std::function<void(Robot&)> script, DWORD headerFlags = 0) {
    // pages is local, but it stays in scope for the whole PropertySheetW call, and the robot's
    // script runs inside that call.
    PROPSHEETPAGEW pages[3] = {PageRecord(0, IDD_PAGE_ONE), PageRecord(1, IDD_PAGE_TWO), PageRecord(2, IDD_PAGE_THREE)};
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    // PSH_PROPSHEETPAGE makes ppsp an array of records rather than of page handles. Callers can
    // add further header flags.
    h.dwFlags = PSH_PROPSHEETPAGE | headerFlags;
    h.pszCaption = u"Office";
    h.nPages = 3;
    h.ppsp = pages;
    Robot robot;
    // Runs when the sheet dialog appears. The window and caption are saved before the script runs,
    // because the script usually closes the sheet.
    robot.OnNextDialog([&](Robot& sheet) {
      sheet_ = sheet.Window();
      WCHAR caption[64] = {};
      GetWindowTextW(sheet_, caption, 64);
      caption_ = caption;
      script(sheet);
    });
    // Returns 1 after OK or after an Apply, and 0 after Cancel or Esc, as the cases below expect.
    return PropertySheetW(&h);
  }
  HWND sheet_ = nullptr;
  std::u16string caption_;
};

TEST_F(PropertySheet, PagesAreMadeWhenFirstShownAndEveryPageIsReleasedAtTheEnd) {
  struct Case {
    const char* name;
    std::function<void(Robot&)> script;
    INT_PTR result;
    const char* events;
  } cases[] = {
      {"OK on the first page", [](Robot& r) { r.Click(IDOK); }, 1,
       "create 0, init 0, active 0, leave 0, apply-ok 0, release 0, release 1, release 2"},
      {"second page, then OK", [](Robot& r) { ASSERT_TRUE(r.SelectTab(1)); r.Click(IDOK); }, 1,
       "create 0, init 0, active 0, leave 0, create 1, init 1, active 1, leave 1, apply-ok 0, apply-ok 1, "
       "release 0, release 1, release 2"},
      {"back and forth, then Cancel",
       [](Robot& r) {
         ASSERT_TRUE(r.SelectTab(1));
         ASSERT_TRUE(r.SelectTab(0));
         r.Click(IDCANCEL);
       },
       0,
       "create 0, init 0, active 0, leave 0, create 1, init 1, active 1, leave 1, active 0, reset 0, reset 1, "
       "release 0, release 1, release 2"},
      {"Esc cancels", [](Robot& r) { r.PressEscape(); }, 0, "create 0, init 0, active 0, reset 0, release 0, release 1, release 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Run does not clear the log, so each case clears it first.
    Events().clear();
    EXPECT_EQ(Run(c.script), c.result);
    EXPECT_EQ(Joined(), c.events);
  }
  // caption_ holds the caption from the last case run.
  EXPECT_EQ(caption_, u"Office");
}

TEST_F(PropertySheet, APageThatAnswersTrueToLeavingStaysShown) {
  // The veto on page 0 is used once. The first move to tab 2 logs "leave 0", gets TRUE back, and
  // fails, and LoggingPageProc clears the flag. The second move logs "leave 0" again and makes
  // page 2, while page 1 is never made.
  Behaviour(0).vetoLeave = true;
  INT_PTR r = Run([](Robot& sheet) {
    EXPECT_FALSE(sheet.SelectTab(2));
    EXPECT_EQ(GetDlgCtrlID(sheet.SheetPage()), 0);
    EXPECT_TRUE(IsWindowVisible(sheet.SheetPage()));
    EXPECT_TRUE(sheet.SelectTab(2));  // the veto held only once
    sheet.Click(IDCANCEL);
  });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Joined(),
            "create 0, init 0, active 0, leave 0, leave 0, create 2, init 2, active 2, reset 0, reset 2, release 0, "
            "release 1, release 2");
}

TEST_F(PropertySheet, ApplyIsOfferedAfterAChangeAndAppliesEveryMadePageWithoutClosing) {
  INT_PTR r = Run([](Robot& sheet) {
    // The Apply button starts disabled and is enabled only once a page sends PSM_CHANGED.
    HWND apply = GetDlgItem(sheet.Window(), IDC_PSAPPLYNOW);
    EXPECT_FALSE(IsWindowEnabled(apply));
    ASSERT_TRUE(sheet.SelectTab(1));
    SendMessageW(sheet.Window(), PSM_CHANGED, reinterpret_cast<WPARAM>(sheet.SheetPage()), 0);
    EXPECT_TRUE(IsWindowEnabled(apply));
    // After clearing, the log shows what Apply does: the current page 1 is left, each made page
    // gets "apply" (lParam 0, not closing), and page 1 is activated again.
    Events().clear();
    sheet.Click(IDC_PSAPPLYNOW);
    EXPECT_EQ(Joined(), "leave 1, apply 0, apply 1, active 1");
    EXPECT_FALSE(IsWindowEnabled(apply));
    EXPECT_TRUE(IsWindow(sheet.Window()));
    Events().clear();
    sheet.Click(IDCANCEL);
  });
  // Cancel after Apply still reports that changes were applied.
  EXPECT_EQ(r, 1);
  // Cancel after the Apply resets both made pages; page 2 was never made but is released.
  EXPECT_EQ(Joined(), "reset 0, reset 1, release 0, release 1, release 2");
}

TEST_F(PropertySheet, APageRefusingTheApplyKeepsTheSheetOpen) {
  // Page 1 answers PSNRET_INVALID to the apply. OK therefore fails, and the sheet selects tab 1
  // instead of closing.
  Behaviour(1).applyResult = PSNRET_INVALID;
  INT_PTR r = Run([](Robot& sheet) {
    ASSERT_TRUE(sheet.SelectTab(1));
    ASSERT_TRUE(sheet.SelectTab(0));
    sheet.Click(IDOK);
    // The refusing page is brought forward and the sheet stays.
    EXPECT_EQ(SendMessageW(GetDlgItem(sheet.Window(), IDC_PSTABCONTROL), TCM_GETCURSEL, 0, 0), 1);
    // The answer is read at every PSN_APPLY, so changing it inside the script lets the second OK
    // close the sheet.
    Behaviour(1).applyResult = PSNRET_NOERROR;
    sheet.Click(IDOK);
  });
  EXPECT_EQ(r, 1);
}

TEST_F(PropertySheet, ACallbackRefusingCreationLeavesThePageUnmade) {
  // Page 1's create callback answers 0. It gets no init, active or apply, and SheetPage is null,
  // but it is still released at the end.
  Behaviour(1).refuseCreate = true;
  Run([](Robot& sheet) {
    ASSERT_TRUE(sheet.SelectTab(1));
    EXPECT_EQ(sheet.SheetPage(), nullptr);
    sheet.Click(IDOK);
  });
  EXPECT_EQ(Joined(), "create 0, init 0, active 0, leave 0, create 1, apply-ok 0, release 0, release 1, release 2");
}

TEST_F(PropertySheet, RecordsThatCannotMakeAPageAreRefusedAndNeverRun) {
  PROPSHEETPAGEW noTemplate = PageRecord(7, IDD_PAGE_ONE);
  noTemplate.pszTemplate = nullptr;
  PROPSHEETPAGEW noProc = PageRecord(8, IDD_PAGE_ONE);
  noProc.pfnDlgProc = nullptr;
  PROPSHEETPAGEW tooSmall = PageRecord(9, IDD_PAGE_ONE);
  // A dwSize of 12 is smaller than the record.
  tooSmall.dwSize = 12;
  for (PROPSHEETPAGEW* p : {&noTemplate, &noProc, &tooSmall}) {
    // Clearing the error first shows that the failing call itself set ERROR_INVALID_PARAMETER.
    SetLastError(0);
    EXPECT_EQ(CreatePropertySheetPageW(p), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(CreatePropertySheetPageW(nullptr), nullptr);
  // No refused record ran its callback, so there is no "release 7", "release 8" or "release 9".
  EXPECT_TRUE(Events().empty());

  // A made page is released once; its handle is dead after that.
  PROPSHEETPAGEW ok = PageRecord(3, IDD_PAGE_ONE);
  HPROPSHEETPAGE page = CreatePropertySheetPageW(&ok);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(DestroyPropertySheetPage(page));
  // The second destroy fails, and the log shows the release callback ran only once.
  EXPECT_FALSE(DestroyPropertySheetPage(page));
  EXPECT_EQ(Joined(), "release 3");

  PROPSHEETHEADERW h{};
  h.dwSize = sizeof h;
  // A header with no pages returns -1, and so does a null header.
  EXPECT_EQ(PropertySheetW(&h), -1);
  EXPECT_EQ(PropertySheetW(nullptr), -1);
}

TEST_F(PropertySheet, TheHeaderChoosesTitleButtonsAndStartPage) {
  // These records use PSP_USECALLBACK without PSP_HASHELP. That matches the test's expectation of
  // no Help button.
  PROPSHEETPAGEW pages[2] = {PageRecord(0, IDD_PAGE_ONE, PSP_USECALLBACK), PageRecord(1, IDD_PAGE_TWO, PSP_USECALLBACK | PSP_USETITLE)};
  pages[1].pszTitle = u"Own title";
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof h;
  // PSH_PROPTITLE appends " Properties" to the caption, and PSH_NOAPPLYNOW leaves out the Apply
  // button.
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_PROPTITLE | PSH_NOAPPLYNOW;
  h.pszCaption = u"RV4400";
  h.nPages = 2;
  // Starting on page 1 means only page 1 is made. Page 0 is never created but is still released.
  h.nStartPage = 1;
  h.ppsp = pages;
  Robot robot;
  robot.OnNextDialog([&](Robot& sheet) {
    WCHAR text[64] = {};
    GetWindowTextW(sheet.Window(), text, 64);
    EXPECT_EQ(std::u16string(text), u"RV4400 Properties");
    EXPECT_EQ(GetDlgItem(sheet.Window(), IDC_PSAPPLYNOW), nullptr);
    EXPECT_EQ(GetDlgItem(sheet.Window(), IDHELP), nullptr);  // no page asked for help
    HWND tab = GetDlgItem(sheet.Window(), IDC_PSTABCONTROL);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
    WCHAR title[32] = {};
    // The fields are mask, dwState, dwStateMask, pszText, cchTextMax, iImage and lParam. The same
    // item and buffer are reused for both tabs, so the second read overwrites the first title.
    TCITEMW item{TCIF_TEXT, 0, 0, title, 32, 0, 0};
    SendMessageW(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(title), u"Own title");
    SendMessageW(tab, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(title), u"One");  // the template's caption
    sheet.Click(IDCANCEL);
  });
  EXPECT_EQ(PropertySheetW(&h), 0);
  EXPECT_EQ(Joined(), "create 1, init 1, active 1, reset 1, release 0, release 1");
}

TEST_F(PropertySheet, HelpReachesThePageFromTheButtonF1AndTheQuestionMark) {
  // The help requests travel three ways. The Help button sends PSN_HELP. F1, with focus on
  // IDC_FIELD, and the question mark on IDC_OPTION each send WM_HELP naming the control's id.
  // Clearing the log first leaves only these three entries.
  Run([](Robot& sheet) {
    Robot page(sheet.SheetPage());
    Events().clear();
    sheet.Click(IDHELP);
    SetFocus(page.Item(IDC_FIELD));
    EXPECT_TRUE(sheet.PressF1());
    EXPECT_TRUE(sheet.ContextHelp(IDC_OPTION));
    EXPECT_EQ(Joined(), "help 0, wm_help 0 control 1001, wm_help 0 control 1002");
    sheet.Click(IDCANCEL);
  });
}

// help_testing records each help call. The test checks what was recorded, not any viewer.
TEST(Help, WinHelpAndHtmlHelpAreRecordedAsAsked) {
  winplat::help_testing::Clear();
  HWND caller = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  EXPECT_TRUE(WinHelpW(caller, u"C:\\x.chm", HELP_CONTEXTPOPUP, 1030));
  // HtmlHelpW returns null, yet its request is still recorded as the second entry.
  EXPECT_EQ(HtmlHelpW(caller, u"C:\\x.chm", HH_DISPLAY_TOPIC, 0), nullptr);  // no viewer window
  EXPECT_TRUE(WinHelpA(caller, "a.hlp", HELP_CONTENTS, 0));
  // This call fails and is not recorded, which is why exactly three requests remain.
  EXPECT_FALSE(WinHelpW(caller, nullptr, HELP_CONTEXT, 5));  // only quitting names no file
  auto r = winplat::help_testing::Requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].api, "WinHelpW");
  EXPECT_EQ(r[0].caller, caller);
  EXPECT_EQ(r[0].file, u"C:\\x.chm");
  EXPECT_EQ(r[0].command, static_cast<UINT>(HELP_CONTEXTPOPUP));
  EXPECT_EQ(r[0].data, 1030u);
  EXPECT_EQ(r[1].api, "HtmlHelpW");
  EXPECT_EQ(r[1].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
  EXPECT_EQ(r[2].file, u"a.hlp");
}

}  // namespace
