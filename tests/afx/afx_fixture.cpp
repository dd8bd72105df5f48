#include "afx_fixture.h"

#include <winplat/text/text.h>
#include <winplat/user/user_testing.h>

namespace afxtest {

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CTestApp theApp;

void AfxTest::SetUp() {
  MachineTest::SetUp();
  AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL);
  winplat::user::testing::ClearRecords();
  afx::testing::ClearRecords();
}

void AfxTest::TearDown() {
  afx::testing::ClearRecords();
  MachineTest::TearDown();
}

std::string Utf8(const std::u16string& text) { return winplat::ToUtf8(text); }

std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

}  // namespace afxtest
