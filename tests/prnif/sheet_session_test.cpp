// The document and device sheets opened through the common property sheet UI and driven by
// the robot: which pages were visited and how the sheet ended decide how often the settings
// are applied and what reaches the caller; every opening gives back its heap and page state.
#include <win/test_robot.h>
#include <winplat/process/memory_testing.h>
#include <winplat/modules/module_testing.h>

#include <functional>

#include "interface_fixture.h"

using namespace prniftest;
using win::test::Robot;
namespace memtest = winplat::memtest;

namespace {

// A sheet function in front of the library's, counting every apply of the opening.
PFN_DrvDocumentPropertySheets g_documentSheets = nullptr;
PFN_UI_APPLY g_realApply = nullptr;
int g_applies = 0;
DWORD g_resultAtDestroy = 99;
bool g_stateFreedAtDestroy = false;
int g_acceptPages = 99;  // adds the sheet's callback takes before it refuses
PFNCOMPROPSHEET g_realComPropSheet = nullptr;

BOOL WINAPI CountingApply(PUIDATA ui) {
  ++g_applies;
  return g_realApply(ui);
}

LONG_PTR CALLBACK RefusingComPropSheet(HANDLE sheet, UINT function, LPARAM a, LPARAM b) {
  if (function == CPSFUNC_ADD_PROPSHEETPAGEW && g_acceptPages-- <= 0) return 0;
  return g_realComPropSheet(sheet, function, a, b);
}

LONG CALLBACK CountingSheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    g_realComPropSheet = info->pfnComPropSheet;
    info->pfnComPropSheet = RefusingComPropSheet;
  }
  if (info->Reason == PROPSHEETUI_REASON_DESTROY && info->UserData) {
    auto* ui = reinterpret_cast<PUIDATA>(info->UserData);
    g_resultAtDestroy = ui->UiResult;
    g_stateFreedAtDestroy = ui->UiState == nullptr && ui->UiPageCount <= 0;
  }
  LONG r = g_documentSheets(info, lParam);
  if (info->Reason == PROPSHEETUI_REASON_INIT && r > 0) {
    auto* ui = reinterpret_cast<PUIDATA>(info->UserData);
    g_realApply = ui->UiApply;
    ui->UiApply = CountingApply;
  }
  return r;
}

class SheetSession : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    g_documentSheets = Entry<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
    ASSERT_TRUE(g_documentSheets);
    g_applies = 0;
    g_resultAtDestroy = 99;
    g_stateFreedAtDestroy = false;
    g_acceptPages = 99;
    heaps_ = memtest::LiveHeaps();
    globals_ = memtest::LiveBlocks(memtest::Allocator::Global);
  }
  void TearDown() override {
    winplat::test::SetModuleMissing(u"RV442rc.dll", false);
    InterfaceTest::TearDown();
  }
  // Every heap and page-state block the opening made is gone again.
  void ExpectNothingLeft() {
    EXPECT_EQ(memtest::LiveHeaps(), heaps_);
    EXPECT_EQ(memtest::LiveBlocks(memtest::Allocator::Global), globals_);
  }
  LONG Open(DWORD fMode, GuardedBuffer* out, std::function<void(Robot&)> script, DWORD* result) {
    DOCUMENTPROPERTYHEADER h = {};
    h.cbSize = sizeof h;
    h.hPrinter = printer_;
    h.pszPrinterName = Name();
    h.pdmOut = out->Devmode();
    h.cbOut = static_cast<DWORD>(out->size);
    h.fMode = fMode;
    Robot robot;
    if (script) robot.OnNextDialog(script);
    return CommonPropertySheetUIW(nullptr, CountingSheets, reinterpret_cast<LPARAM>(&h), result);
  }
  size_t heaps_ = 0, globals_ = 0;
};

// Pages to visit, then how the sheet ends: "ok", "cancel", "apply then cancel", "apply then ok".
std::function<void(Robot&)> Session(std::vector<int> visit, std::string end) {
  return [visit, end](Robot& sheet) {
    for (int page : visit) ASSERT_TRUE(sheet.SelectTab(page));
    if (end.rfind("apply", 0) == 0) {
      SendMessageW(sheet.Window(), PSM_CHANGED, reinterpret_cast<WPARAM>(sheet.SheetPage()), 0);
      ASSERT_TRUE(sheet.Click(IDC_PSAPPLYNOW));
    }
    sheet.Click(end.find("ok") != std::string::npos ? IDOK : IDCANCEL);
  };
}

TEST_F(SheetSession, VisitedPagesAndTheEndingDecideTheAppliesAndTheResult) {
  struct Case {
    std::vector<int> visit;
    const char* end;
    DWORD fMode;
    int applies;
    DWORD uiResult;
    DWORD result;
    bool written;
  } cases[] = {
      {{}, "ok", DM_COPY | DM_PROMPT, 1, 1, CPSUI_OK, true},
      {{1, 2, 3}, "ok", DM_COPY | DM_PROMPT, 1, 1, CPSUI_OK, true},
      {{1, 3}, "cancel", DM_COPY | DM_PROMPT, 0, 0, CPSUI_CANCEL, false},
      {{}, "apply then cancel", DM_COPY | DM_PROMPT, 1, 0, CPSUI_OK, true},
      {{}, "apply then ok", DM_COPY | DM_PROMPT, 2, 1, CPSUI_OK, true},
      // Every page made hears the Apply and applies; the final release applies once more.
      {{2}, "apply then ok", DM_COPY | DM_PROMPT, 3, 1, CPSUI_OK, true},
      {{1}, "ok", DM_COPY | DM_PROMPT | DM_NOPERMISSION, 1, 1, CPSUI_OK, false},
      {{}, "ok", DM_PROMPT, 1, 1, CPSUI_OK, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.end) + " after " + std::to_string(c.visit.size()) + " pages, fMode " + std::to_string(c.fMode));
    g_applies = 0;
    GuardedBuffer out(DRIVER_DEVMODE_SIZE);
    DWORD result = 99;
    EXPECT_GE(Open(c.fMode, &out, Session(c.visit, c.end), &result), 0);
    EXPECT_EQ(g_applies, c.applies);
    EXPECT_EQ(g_resultAtDestroy, c.uiResult);
    EXPECT_TRUE(g_stateFreedAtDestroy);
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(out.GuardIntact());
    EXPECT_EQ(out.Written(), c.written ? DRIVER_DEVMODE_SIZE : 0u);
    if (c.written) {
      EXPECT_EQ(out.Driver()->dmPrivate.Signature, DRIVER_SIGNATURE);
    }
    ExpectNothingLeft();
  }
}

TEST_F(SheetSession, APageRefusedAfterOthersWereTakenFailsTheOpeningWithoutLosingTheirState) {
  // The heap must outlive the releases of the two pages the sheet took.
  g_acceptPages = 2;
  GuardedBuffer out(DRIVER_DEVMODE_SIZE);
  DWORD result = 99;
  EXPECT_EQ(Open(DM_COPY | DM_PROMPT, &out, nullptr, &result), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(g_applies, 0);
  EXPECT_EQ(out.Written(), 0u);
  ExpectNothingLeft();
}

TEST_F(SheetSession, WithoutTheResourceLibraryNoSheetOpensAndNothingLeaks) {
  winplat::test::SetModuleMissing(u"RV442rc.dll", true);
  GuardedBuffer out(DRIVER_DEVMODE_SIZE);
  DWORD result = 99;
  EXPECT_EQ(Open(DM_COPY | DM_PROMPT, &out, nullptr, &result), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(out.Written(), 0u);
  ExpectNothingLeft();
  // The application's call reports the failure.
  auto properties = Entry<PFN_DrvDocumentProperties>("DrvDocumentProperties");
  EXPECT_LT(properties(nullptr, printer_, Name(), out.Devmode(), nullptr, DM_COPY | DM_PROMPT), 0);
  ExpectNothingLeft();
}

TEST_F(SheetSession, ApplicationCallsAnswerOkCancelOrTheFailure) {
  auto properties = Entry<PFN_DrvDocumentProperties>("DrvDocumentProperties");
  auto advanced = Entry<PFN_DrvAdvancedDocumentProperties>("DrvAdvancedDocumentProperties");
  ASSERT_TRUE(properties && advanced);
  GuardedBuffer out(DRIVER_DEVMODE_SIZE);
  EXPECT_EQ(properties(nullptr, printer_, Name(), nullptr, nullptr, DM_COPY | DM_PROMPT), 1112);
  EXPECT_EQ(properties(nullptr, printer_, Name(), out.Devmode(), nullptr, 0), 1112);
  Robot robot;
  robot.OnNextDialog(Session({}, "ok"));
  EXPECT_EQ(properties(nullptr, printer_, Name(), out.Devmode(), nullptr, DM_COPY | DM_PROMPT), IDOK);
  robot.OnNextDialog(Session({}, "cancel"));
  EXPECT_EQ(properties(nullptr, printer_, Name(), out.Devmode(), nullptr, DM_COPY | DM_PROMPT), IDCANCEL);
  robot.OnNextDialog(Session({}, "ok"));
  EXPECT_EQ(advanced(nullptr, printer_, Name(), out.Devmode(), nullptr), 1);
  EXPECT_TRUE(out.GuardIntact());
  // Without the common property sheet UI the failure is reported, never OK.
  winplat::test::SetModuleMissing(u"compstui.dll", true);
  EXPECT_EQ(properties(nullptr, printer_, Name(), out.Devmode(), nullptr, DM_COPY | DM_PROMPT), -1);
  EXPECT_EQ(advanced(nullptr, printer_, Name(), out.Devmode(), nullptr), 0);
  auto printerProperties = Entry<PFN_PrinterProperties>("PrinterProperties");
  EXPECT_FALSE(printerProperties(nullptr, printer_));
  winplat::test::SetModuleMissing(u"compstui.dll", false);
  ExpectNothingLeft();
}

TEST_F(SheetSession, TheDeviceSheetProbesPermissionAndOffersItsOnePagelessRecord) {
  auto printerProperties = Entry<PFN_PrinterProperties>("PrinterProperties");
  ASSERT_TRUE(printerProperties);
  // rv442ui offers no device page; the sheet refuses that record, so there is no sheet.
  EXPECT_FALSE(printerProperties(nullptr, printer_));
  DWORD type = 0, value = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Permission"), &type, reinterpret_cast<LPBYTE>(&value), sizeof value,
                            &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 1u);
  ExpectNothingLeft();
  // Through the spooler as an application asks.
  EXPECT_FALSE(PrinterPropertiesW(nullptr, printer_));
  ExpectNothingLeft();
}

}  // namespace
