// The Paper page made on its own (as the sheet makes it, from its template in RV442ui.dll)
// over a UIDATA made by hand, whose form operations reach the machine's spooler unless a
// test makes one of them fail.
#pragma once

#include <win/test_robot.h>
#include <winplat/text/text.h>
#include <winplat/user/user_testing.h>

#include <string>
#include <vector>

#include "core_fixture.h"
#include "paper_page.h"

namespace enguitest {

// What the form operations were given, and which of them fail (with ERROR_ACCESS_DENIED)
// without reaching the spooler.
struct FormCalls {
  bool failAdd = false, failSet = false, failDelete = false;
  std::vector<CUSTOMFORM> added, set;
  std::vector<std::u16string> deleted;
  int enums = 0;
};
extern FormCalls g_forms;

struct SpoolerForm {
  std::u16string name;
  DWORD width = 0, height = 0;  // 0.001 mm
  WORD paperId = 0;
  bool operator==(const SpoolerForm&) const = default;
};

class PaperPageTest : public CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The page, filled from the working device mode as at its creation.
  void CreatePage();
  void DestroyPage();
  // The driver's custom forms as the spooler holds them, in its order.
  std::vector<SpoolerForm> SpoolerForms();
  // Adds a custom form straight to the spooler (sizes in 0.1 mm).
  void AddSpoolerForm(const std::u16string& name, DWORD width, DWORD length);
  // The page's Custom button; the script runs on the custom paper dialog.
  void RunCustomDialog(std::function<void(win::test::Robot&)> script);

  int Entry(int id) { return static_cast<int>(SendDlgItemMessageW(page_, id, CB_GETCURSEL, 0, 0)); }
  std::u16string Text(HWND window, int id);
  // The names of a combo box's entries from `first` on.
  std::vector<std::u16string> Names(HWND window, int id, int first = 0);
  std::vector<UINT> MessageTexts();  // the string ids of the boxes shown so far
  std::u16string ResourceText(UINT id) { return ResourceString(id); }

  HWND parent_ = nullptr;
  HWND page_ = nullptr;
  PROPSHEETPAGEW record_{};
  PRESET_STATE* presets_ = nullptr;
};

}  // namespace enguitest
