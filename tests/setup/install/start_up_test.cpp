// The installer's start-up (a second instance refused, the resumption after the upgrade
// reboot) and the USB wait adapting the printer Plug and Play adds.
#include "machine_fixture.h"

#include <copy_files.h>
#include <install_paths.h>
#include <install_state.h>
#include <package_layout.h>
#include <register_printer.h>
#include <start_up.h>
#include <system_settings.h>

#include <afxwin.h>
#include <win/windows.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/text.h>
#include <winplat/user/user_testing.h>

namespace {

CWinApp theApp("Install");

class StartUp : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    winplat::user::testing::ClearRecords();
  }
  // Runs start-up; which first page it chose: -1 none, 0 welcome, 1 printer name.
  int Start() {
    int page = -1;
    EXPECT_FALSE(install::StartUp(theApp, [&](bool resumed) { page = resumed ? 1 : 0; }));
    return page;
  }
  DWORD SpoolerStartType() {
    SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE spooler = OpenServiceA(scm, "Spooler", SERVICE_ALL_ACCESS);
    DWORD needed = 0;
    QueryServiceConfigA(spooler, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    QueryServiceConfigA(spooler, config, needed, &needed);
    CloseServiceHandle(spooler);
    CloseServiceHandle(scm);
    return config->dwStartType;
  }
};

TEST_F(StartUp, ASecondInstanceIsRefusedAndTheFirstGoesOn) {
  HANDLE running = CreateMutexA(nullptr, TRUE, install::kInstanceMutex);  // another instance
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(Start(), -1);
  auto boxes = winplat::user::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(winplat::ToUtf8(boxes[0].text), "An instance of this setup already exists.\nCancel it before run the new instance.");
  ReleaseMutex(running);
  CloseHandle(running);
  EXPECT_EQ(Start(), 0);  // the name is free again: a normal start, the welcome page
}

TEST_F(StartUp, TheUpgradeRebootResumesAtThePrinterNamePage) {
  std::string error;
  ASSERT_TRUE(rvinstall::LayOutPackage(rvtest::BuildDir() / "package", u"C:\\CD", &error)) << error;
  install::SetSourceFolder("C:\\CD");
  // What Restart did before the reboot: demand start, no monitor key, the Run value.
  ASSERT_TRUE(install::ToggleSpoolerStartType());
  EXPECT_EQ(SpoolerStartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
  ASSERT_TRUE(install::StopSpooler());
  ASSERT_TRUE(install::InstallRunValue(install::kRunSet));
  ASSERT_TRUE(install::InstallRunValue(install::kRunSet));  // set twice: unchanged
  EXPECT_EQ(Start(), 1);
  EXPECT_FALSE(install::InstallRunValue(install::kRunQuery));
  EXPECT_EQ(SpoolerStartType(), static_cast<DWORD>(SERVICE_AUTO_START));
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                          "System\\CurrentControlSet\\Control\\Print\\Monitors\\Hadrel RV4400 Language Monitor", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  if (key) RegCloseKey(key);
  EXPECT_FALSE(install::WriteMonitorKey(3));  // never over an existing key
  // The refreshed driver files are in the version folder.
  EXPECT_NE(GetFileAttributesA("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\RV442dr.dll"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(StartUp, TheUsbWaitGivesThePrinterPlugAndPlayAddsTheChosenNameDefaultAndShare) {
  std::string error;
  ASSERT_TRUE(rvinstall::LayOutPackage(rvtest::BuildDir() / "package", u"C:\\CD", &error)) << error;
  install::SetSourceFolder("C:\\CD");
  auto& w = install::Wizard();
  w.printerName = "Office";
  w.renameNeeded = true;
  w.makeDefault = true;
  w.shared = true;
  w.shareName = "OFFICE";
  install::InstallJob job;
  job.osClass = install::GetOsClass();
  job.usbEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // The driver as the install thread registers it for USB; then the printer is plugged in.
  ASSERT_TRUE(install::CopyProgramFiles(job));
  ASSERT_TRUE(install::CopySystemFiles(job));
  ASSERT_TRUE(install::RegisterUsbDriver(job));
  auto old = install::ModelPrinters("Hadrel RV4400");
  std::u16string added;
  ASSERT_TRUE(winplat::spooler::ConnectUsbPrinter(&added, &error)) << error;
  ASSERT_EQ(added, u"Hadrel RV4400");
  EXPECT_EQ(install::AdaptNewPrinter(job, old), 1u);
  EXPECT_TRUE(w.installSucceeded);
  EXPECT_EQ(WaitForSingleObject(job.usbEvent, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Office"));
  EXPECT_TRUE(install::ShareNameExists("OFFICE"));
  char name[64] = {};
  DWORD size = sizeof name;
  ASSERT_TRUE(GetDefaultPrinterA(name, &size));
  EXPECT_STREQ(name, "Office");
  CloseHandle(job.usbEvent);
}

}  // namespace

namespace {

class SystemSettings : public rvtest::MachineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Os() const override { return GetParam(); }
  static void SetRun(const char* name, const char* data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    // A value of the name in other letters would keep its own letters.
    RegDeleteValueA(key, name);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), lstrlenA(data) + 1);
    RegCloseKey(key);
  }
  static bool HasRun(const char* name) {
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_QUERY_VALUE, &key);
    bool found = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
  }
};

TEST_P(SystemSettings, TheUninstallersRunValueGoesOnlyWhenItNamesThisInstallation) {
  install::Wizard().printerName = "Office";
  struct Case {
    const char* name;
    const char* data;
    bool deleted;
  };
  const Case cases[] = {
      {"OfficeUnInstall", "C:\\Program Files\\Hadrel\\Office\\RV44uis.exe", true},
      {"OfficeUnInstall", "C:\\PROGRAM FILES\\Hadrel\\Office\\RV44UIS.exe", true},  // the same path in another case
      {"OfficeUnInstall", "C:\\Program Files\\Hadrel\\Other\\RV44uis.exe", false},
      // Left by the removal of "office" or "OFFICE": the same folder, the same value.
      {"officeUnInstall", "\"C:\\Program Files\\Hadrel\\office\\RV44UIS.exe\"", true},
      {"OFFICEUNINSTALL", "C:\\Program Files\\Hadrel\\OFFICE\\RV44UIS.exe", true},
  };
  for (auto& c : cases) {
    SetRun(c.name, c.data);
    EXPECT_TRUE(install::DeleteUninstallRunValue()) << c.name << " " << c.data;
    EXPECT_EQ(HasRun(c.name), !c.deleted) << c.name << " " << c.data;
  }
}

TEST_P(SystemSettings, ServiceAndRebootStepsDoWhatTheVersionAllows) {
  const int osClass = install::GetOsClass();
  EXPECT_FALSE(install::KillSpool32());  // no Spool32.exe runs
  if (osClass >= 2) {
    // Twice restores the start type it found.
    ASSERT_TRUE(install::ToggleSpoolerStartType());
    ASSERT_TRUE(install::ToggleSpoolerStartType());
    EXPECT_FALSE(install::StartSpooler());  // it runs already
    EXPECT_TRUE(install::StopSpooler());
    EXPECT_FALSE(install::StopSpooler());
    EXPECT_TRUE(install::StartSpooler());
  } else {
    EXPECT_FALSE(install::StopSpooler());  // 95/98/Me have no service manager
  }
  // The reboot enables the shutdown privilege where NT asks for it; Me is never rebooted.
  EXPECT_EQ(install::RebootSystem(osClass) != FALSE, osClass != -1) << GetLastError();
}

INSTANTIATE_TEST_SUITE_P(Versions, SystemSettings, ::testing::Values("98", "me", "xp"),
                         [](const auto& info) { return std::string("os") + info.param; });

}  // namespace
