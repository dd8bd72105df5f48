// The application object: its names from the module, the framework's message box, icons,
// the program's profile and the switches that are only recorded.
#include <winplat/user/user_testing.h>

#include "afx_fixture.h"

namespace afxtest {
namespace {

using winplat::user::testing::MessageBoxes;
using Application = AfxTest;

TEST_F(Application, TakesItsNamesFromTheModule) {
  EXPECT_EQ(AfxGetApp(), &theApp);
  EXPECT_STREQ(theApp.m_pszAppName, "Framework Tests");
  EXPECT_STREQ(AfxGetAppName(), "Framework Tests");
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string full(path, n);
  std::string file = full.substr(full.find_last_of('\\') + 1);
  std::string stem = file.substr(0, file.rfind('.'));
  EXPECT_EQ(std::string(theApp.m_pszExeName), stem);
  EXPECT_EQ(std::string(theApp.m_pszProfileName), stem + ".INI");
  EXPECT_EQ(std::string(theApp.m_pszHelpFilePath), full.substr(0, full.rfind('.')) + ".HLP");
}

TEST_F(Application, MessageBoxesCarryTheApplicationsNameAndADefaultIcon) {
  struct Case {
    UINT type;
    UINT shown;
  } cases[] = {
      {MB_OK, MB_OK | MB_ICONEXCLAMATION},
      {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
      {MB_YESNO | MB_DEFBUTTON2, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION},
      {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION},
      {MB_RETRYCANCEL, MB_RETRYCANCEL},
      {MB_OK | MB_ICONSTOP, MB_OK | MB_ICONSTOP},
  };
  for (const Case& c : cases) {
    winplat::user::testing::ClearRecords();
    robot_.AnswerNextMessageBox(IDRETRY);
    EXPECT_EQ(AfxMessageBox("Check the printer.", c.type), IDRETRY);
    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, c.shown) << c.type;
    EXPECT_EQ(Utf8(boxes[0].caption), "Framework Tests");
    EXPECT_EQ(Utf8(boxes[0].text), "Check the printer.");
  }
  winplat::user::testing::ClearRecords();
  AfxMessageBox(IDS_GREETING);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(Utf8(MessageBoxes()[0].text), "Hello from the program");
}

TEST_F(Application, IconsAreFoundInTheResourceModule) {
  HICON icon = theApp.LoadIcon(IDI_APP);
  EXPECT_NE(icon, nullptr);
  EXPECT_EQ(theApp.LoadIcon(IDI_APP), icon);
  EXPECT_EQ(theApp.LoadIcon(999), nullptr);
}

TEST_F(Application, TheProfileIsTheProgramsIniInTheWindowsFolder) {
  EXPECT_EQ(theApp.GetProfileInt("Settings", "X", -1), static_cast<UINT>(-1));
  EXPECT_TRUE(theApp.WriteProfileInt("Settings", "X", 42));
  EXPECT_TRUE(theApp.WriteProfileString("Settings", "Name", "Office"));
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string ini = std::string(windows) + "\\" + theApp.m_pszProfileName;
  EXPECT_EQ(GetPrivateProfileIntA("Settings", "X", -1, ini.c_str()), 42u);
  EXPECT_EQ(theApp.GetProfileInt("Settings", "X", -1), 42u);
  EXPECT_EQ(std::string(theApp.GetProfileString("Settings", "Name")), "Office");
  EXPECT_EQ(std::string(theApp.GetProfileString("Settings", "None", "dflt")), "dflt");
}

TEST_F(Application, TheThreeDControlsAndTheControlContainerAreOnlyRecorded) {
  AfxEnableControlContainer();
  EXPECT_TRUE(theApp.Enable3dControlsStatic());
  EXPECT_EQ(afx::testing::Enable3dControlsCalls(), 1);
  EXPECT_EQ(afx::testing::ControlContainerCalls(), 1);
}

}  // namespace
}  // namespace afxtest
