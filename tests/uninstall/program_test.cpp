// The package's life on a machine of each Windows the package installs on: installed, then
// removed through the dialog with the restart put off, then the restart and the logon, at
// which the program (a process of the machine, started by its Run value) finishes without a
// window and SelfErase deletes it. The machine's dump then equals the one before the
// installation but for what golden/life-<os>.diff lists.
#include "uninstall_fixture.h"

#include <system_tools.h>
#include <uninstall_app.h>
#include <uninstall_steps.h>

#include <win/test_robot.h>
#include <winplat/shell/shell_session.h>

#include <chrono>
#include <thread>

namespace uninstalltest {
namespace {

class Life : public UninstallTest {
 protected:
  void SetUp() override {
    UninstallTest::SetUp();
    std::string error;
    ASSERT_TRUE(rundll32::InstallSystemTools(SYSTEM_TOOLS_DIR, &error)) << error;
  }
};

TEST_P(Life, InstallUninstallRestartLogonLeavesAFreshMachine) {
  auto fresh = Dump();
  ASSERT_TRUE(Install("Office", "LPT1:"));
  win::test::Robot robot;
  robot.AnswerNextMessageBox(IDYES);
  robot.AnswerNextMessageBox(IDNO);  // restart later
  EXPECT_FALSE(theApp.InitInstance());
  ASSERT_TRUE(uninstall::RunKeyEntry(uninstall::kRunQuery));

  Reboot();
  EXPECT_EQ(winplat::session::Logon(nullptr, true), 1);
  // SelfErase waits two seconds for the program's end before it deletes.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((Exists("C:\\Program Files\\Hadrel\\Office") || Exists("C:\\Program Files\\Hadrel\\SelfErase.dll")) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(uninstall::RunKeyEntry(uninstall::kRunQuery));
  ExpectGolden(Diff(fresh, Dump()), std::string("life-") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(OsVersions, Life, ::testing::Values("98", "xp", "vista"),
                         [](const auto& info) { return std::string("os") + info.param; });

}  // namespace
}  // namespace uninstalltest
