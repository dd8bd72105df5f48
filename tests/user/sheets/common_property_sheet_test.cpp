// CommonPropertySheetUIW: the sheet function is asked for its pages and its header, hears
// results set through the sheet's callback, and is told DESTROY after every page's release,
// even when INIT failed.
#include <win/compstui.h>
#include <win/test_robot.h>

#include "sheet_fixture.h"
#include "sheet_test_ids.h"

using namespace sheettest;
using win::test::Robot;

namespace {

// Knobs that SheetFunction reads on every call. The fixture's SetUp resets them to these defaults
// before each test: INIT succeeds, two pages are added, and no result is set early.
struct Script {
  int initResult = 1;
  int pages = 2;
  bool setResultOnInit = false;
  WORD headerFlags = PSUIHDRF_PROPTITLE;
  std::u16string title = u"RV4400";
};
Script g_script;
// The records live in a global so that the pointers handed to CPSFUNC_ADD_PROPSHEETPAGEW stay
// valid after SheetFunction returns. There is room for two records, which is the default page
// count.
PROPSHEETPAGEW g_records[2];

// Logs each reason it is asked about and answers from g_script. In the first test the log runs
// INIT, SET_RESULT, the pages' own events, then DESTROY last.
LONG CALLBACK SheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      Events().push_back("INIT");
      for (int i = 0; i < g_script.pages; ++i) {
        // Page 0 gets IDD_PAGE_ONE and every later page gets IDD_PAGE_TWO. The index is also the
        // record's lParam, which the logging page procedure and callback print as the page number.
        g_records[i] = PageRecord(i, i ? IDD_PAGE_TWO : IDD_PAGE_ONE);
        // A false answer from the sheet's add call is logged as "refused". No expected log in
        // these tests contains that word, so every record here is accepted.
        if (!info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&g_records[i]), 0))
          Events().push_back("refused");
      }
      // The result set here comes straight back as the SET_RESULT reason, which is why "SET_RESULT
      // 1" follows INIT directly in the first test's log.
      if (g_script.setResultOnInit) info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
      // Whatever UserData holds at INIT is printed at DESTROY. "DESTROY 77" therefore shows that
      // the same info record reaches DESTROY, even after INIT failed.
      info->UserData = 77;
      // Both -1 and 0 count as failure in the second test: the call then returns
      // ERR_CPSUI_GETLASTERROR.
      return g_script.initResult;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* h = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      h->Flags = g_script.headerFlags;
      // The title points into the global g_script, so it outlives this call. With
      // PSUIHDRF_PROPTITLE the sheet's caption becomes the title followed by " Properties".
      h->pTitle = g_script.title.data();
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      Events().push_back("SET_RESULT " + std::to_string(reinterpret_cast<PSETRESULT_INFO>(lParam)->Result));
      // The value copied here is what the caller later gets through the result out-parameter
      // (CPSUI_OK in the first test).
      info->Result = static_cast<ULONG_PTR>(reinterpret_cast<PSETRESULT_INFO>(lParam)->Result);
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      Events().push_back("DESTROY " + std::to_string(info->UserData));
      return 1;
    default:
      return -1;
  }
}

class CommonPropertySheet : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // g_script is a global that tests change, so it is put back to its defaults after the base
    // SetUp has cleared the log and the behaviours.
    g_script = Script();
  }
};

TEST_F(CommonPropertySheet, OpensTheFunctionsPagesUnderItsHeaderAndEndsWithDestroy) {
  HMODULE compstui = LoadLibraryW(u"compstui.dll");
  ASSERT_NE(compstui, nullptr);
  // Looks the export up by name in the loaded module, which checks that the DLL exposes it. The
  // other tests in this file call CommonPropertySheetUIW directly.
  auto entry = reinterpret_cast<PFN_CommonPropertySheetUIW>(
      reinterpret_cast<void*>(GetProcAddress(compstui, "CommonPropertySheetUIW")));
  ASSERT_NE(entry, nullptr);
  g_script.setResultOnInit = true;
  std::u16string caption;
  Robot robot;
  robot.OnNextDialog([&](Robot& sheet) {
    WCHAR text[64] = {};
    GetWindowTextW(sheet.Window(), text, 64);
    caption = text;
    sheet.Click(IDOK);
  });
  DWORD result = 99;
  EXPECT_EQ(entry(nullptr, SheetFunction, 5, &result), CPSUI_OK);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  EXPECT_EQ(caption, u"RV4400 Properties");
  // Page 1 is added but never shown, so it is only released. Both releases come before DESTROY.
  EXPECT_EQ(Joined(),
            "INIT, SET_RESULT 1, create 0, init 0, active 0, leave 0, apply-ok 0, release 0, release 1, DESTROY 77");
  FreeLibrary(compstui);
}

TEST_F(CommonPropertySheet, AFailedInitStillReleasesItsPagesBeforeDestroy) {
  struct Case {
    const char* name;
    int initResult;
    int pages;
    const char* events;
  } cases[] = {
      {"INIT fails after adding pages", -1, 2, "INIT, release 0, release 1, DESTROY 77"},
      {"INIT answers 0", 0, 1, "INIT, release 0, DESTROY 77"},
      {"no page at all", 1, 0, "INIT, DESTROY 77"},
  };
  // Every case sets both knobs it varies, and setResultOnInit stays false. After a failure, result
  // holds 0 rather than the 99 it started with.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Events().clear();
    g_script.initResult = c.initResult;
    g_script.pages = c.pages;
    DWORD result = 99;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, SheetFunction, 0, &result), ERR_CPSUI_GETLASTERROR);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(Joined(), c.events);
  }
  // With no function and no result pointer, the call fails the same way.
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, nullptr, 0, nullptr), ERR_CPSUI_GETLASTERROR);
}

TEST_F(CommonPropertySheet, ARecordWithoutTemplateIsRefusedByTheSheetsCallback) {
  g_script.pages = 0;
  PROPSHEETPAGEW empty{};
  empty.dwSize = sizeof empty;
  // No template is set, so the record cannot make a page. The empty log shows its callback was
  // called neither to create nor to release it.
  empty.dwFlags = PSP_HASHELP | PSP_USECALLBACK;
  empty.pfnCallback = LoggingPageCallback;
  // The lambda captures nothing, so it converts to the sheet-function pointer type. It fails INIT
  // whenever the sheet refuses the record it was given as lParamInit.
  auto fn = [](PPROPSHEETUI_INFO info, LPARAM) -> LONG {
    if (info->Reason != PROPSHEETUI_REASON_INIT) return 1;
    auto* record = reinterpret_cast<PROPSHEETPAGEW*>(info->lParamInit);
    return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(record), 0) ? 1 : -1;
  };
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, fn, reinterpret_cast<LPARAM>(&empty), nullptr), ERR_CPSUI_GETLASTERROR);
  EXPECT_TRUE(Events().empty());  // its callback never ran
}

}  // namespace
