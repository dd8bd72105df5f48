// RV44Ins.exe run as a process of the machine, from the package folder laid out as the CD:
// the second instance refused, the welcome page of a fresh start and the printer-name page of
// the start that resumes the upgrade; and the 95/98 spooler process the upgrade ends.
#include "install_dump.h"
#include "machine_fixture.h"

#include <package_layout.h>
#include <resource_ids.h>
#include <system_settings.h>
#include <system_tools.h>

#include <win/windows.h>
#include <winplat/shell/shell_services.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr char kProgram[] = "C:\\CD\\RV44Ins.exe";

class Program : public rvtest::MachineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Os() const override { return GetParam(); }
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(rvinstall::LayOutPackage(rvtest::BuildDir() / "package", u"C:\\CD", &error)) << error;
  }
  static PROCESS_INFORMATION Start(const std::string& program) {
    std::string line = "\"" + program + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) << program;
    return pi;
  }
  static void End(PROCESS_INFORMATION& pi) {
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // The wizard's page the program shows, known by its default button (every page has the
  // same caption); null when that page did not come up.
  static HWND AwaitPage(int defaultButton) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      HWND page = FindWindowA(nullptr, "Hadrel Printer Setup");
      DWORD_PTR id = 0;
      if (page && IsWindowVisible(page) &&
          SendMessageTimeoutA(page, DM_GETDEFID, 0, 0, SMTO_NORMAL, 5000, &id) && HIWORD(id) == DC_HASDEFID &&
          LOWORD(id) == defaultButton)
        return page;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
  }
};

TEST_P(Program, ASecondInstanceIsRefusedAndChangesNothing) {
  HANDLE first = CreateMutexA(nullptr, TRUE, "PreventSecondRV4400InstallInstance");
  ASSERT_NE(first, nullptr);
  std::string before = installtest::InstalledMachineDump();
  auto pi = Start(kProgram);
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  End(pi);
  EXPECT_EQ(installtest::InstalledMachineDump(), before);
  CloseHandle(first);
}

TEST_P(Program, AFreshStartShowsTheWelcomePage) {
  auto pi = Start(kProgram);
  EXPECT_NE(AwaitPage(IDC_WELCOME_NEXT), nullptr);
  End(pi);
}

// The start after the upgrade reboot: the value naming this program goes, the page is the
// printer name's; on NT the Spooler runs again and starts automatically.
TEST_P(Program, TheStartAfterTheUpgradeRebootShowsThePrinterNamePage) {
  HKEY run = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_SET_VALUE, &run),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(run, install::kRestartValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(kProgram),
                           sizeof kProgram),
            ERROR_SUCCESS);
  RegCloseKey(run);
  bool nt = std::string(GetParam()) != "98";
  if (nt) {
    ASSERT_TRUE(install::SetSpoolerStartType(SERVICE_DEMAND_START));
    ASSERT_TRUE(install::StopSpooler());
  }
  auto pi = Start(kProgram);
  EXPECT_NE(AwaitPage(IDC_NAME_NEXT), nullptr) << "not the printer-name page";
  EXPECT_FALSE(installtest::RestartValueSet());
  if (nt) {
    EXPECT_TRUE(winplat::services::IsRunning(u"Spooler")) << "the resumed start left the Spooler stopped";
  }
  End(pi);
}

INSTANTIATE_TEST_SUITE_P(Versions, Program, ::testing::Values("98", "xp"),
                         [](const auto& info) { return std::string("os") + info.param; });

class Spool32 : public rvtest::MachineTest {
 protected:
  std::string Os() const override { return "98"; }
};

// Windows 98's spooler process runs until the upgrade ends it.
TEST_F(Spool32, KillSpool32EndsTheRunningSpoolerProcess) {
  std::string error;
  ASSERT_TRUE(rundll32::InstallSystemTools(SYSTEM_TOOLS_DIR, &error)) << error;
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  EXPECT_FALSE(install::KillSpool32());  // not started yet
  PROCESS_INFORMATION pi{};
  {
    std::string line = std::string("\"") + system + "\\Spool32.exe\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  }
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(install::KillSpool32());
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));  // ended with the code it had while running
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_FALSE(install::KillSpool32());
}

}  // namespace
