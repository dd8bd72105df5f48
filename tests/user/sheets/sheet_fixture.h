// Pages that write what happens to them into one log, and knobs that make them refuse.
#pragma once

#include <machine_fixture.h>

#include <win/windows.h>

#include <string>
#include <vector>

namespace sheettest {

// What the pages and their callbacks did, as "event page", e.g. "create 0", "apply 1 closing".
std::vector<std::string>& Events();
std::string Joined();

struct PageBehaviour {
  bool vetoLeave = false;  // PSN_KILLACTIVE answers TRUE (once)
  LRESULT applyResult = PSNRET_NOERROR;
  bool refuseCreate = false;  // PSPCB_CREATE answers 0
};
PageBehaviour& Behaviour(int page);

INT_PTR CALLBACK LoggingPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
UINT CALLBACK LoggingPageCallback(HWND hwnd, UINT msg, LPPROPSHEETPAGEW page);

// A page record of the test templates: lParam is the page's number.
PROPSHEETPAGEW PageRecord(int page, WORD templateId, DWORD flags = PSP_USECALLBACK | PSP_HASHELP);

class SheetTest : public rvtest::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace sheettest
