// The steps one by one on an installed XP machine: the names taken from the program's path
// and what a path of another shape must not touch, the INF record, the port and queue
// tests, the device keys of a USB port, the monitor the spooler keeps, a locked file and the
// pass after the restart, the Run value and the tree deletion.
#include "uninstall_fixture.h"

#include <install_state.h>
#include <register_printer.h>
#include <system_settings.h>
#include <uninstall_app.h>
#include <uninstall_names.h>
#include <uninstall_steps.h>

#include <winplat/files/file_in_use.h>
#include <winplat/machine/paths.h>

#include <fstream>
#include <iterator>

namespace uninstalltest {
namespace {

class Steps : public UninstallTest {
 protected:
  std::string Os() const override { return "xp"; }
  static bool KeyExists(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  static void MakeKey(const std::string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void Touch(const std::string& path, const std::string& content = "") {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
    CloseHandle(h);
  }
  static std::string RunValue(const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
      return "<no key>";
    char data[MAX_PATH] = {};
    DWORD size = sizeof data - 1, type = 0;
    LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(data), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? data : "<none>";
  }
};

TEST_F(Steps, NamesComeFromAPathOfTheInstallersShapeOnly) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  struct Case {
    const char* path;
    const char* printer;  // null: refused
  };
  const Case cases[] = {
      {"C:\\Program Files\\Hadrel\\Office\\RV44UIS.exe", "Office"},
      {"c:\\program files\\hadrel\\office\\rv44uis.exe", "Office"},  // the folder's own spelling
      {"C:\\PROGRA~1\\Hadrel\\Office\\RV44UIS.exe", "Office"},
      {"D:\\Program Files\\Hadrel\\Office\\RV44UIS.exe", nullptr},  // no such file
      {"C:\\Program Files\\Hadrel\\RV44UIS.exe", nullptr},            // an empty printer name
      {"C:\\Temp\\RV44UIS.exe", nullptr},
      {"C:\\Program Files\\Hadrel\\Office\\Driver\\RV44UIS.exe", nullptr},
      {"C:\\Program Files\\Hadrel\\Office\\Setup.ini", nullptr},
  };
  CreateDirectoryA("C:\\Temp", nullptr);
  Touch("C:\\Temp\\RV44UIS.exe");
  Touch("C:\\Program Files\\Hadrel\\RV44UIS.exe");
  Touch("C:\\Program Files\\Hadrel\\Office\\Driver\\RV44UIS.exe");
  for (const auto& c : cases) {
    uninstall::SetOwnPathForTesting(c.path);
    uninstall::OwnNames names;
    bool ok = uninstall::OwnNamesOfProgram(&names);
    EXPECT_EQ(ok, c.printer != nullptr) << c.path;
    if (!ok || !c.printer) continue;
    // Names compare without case wherever the steps use them.
    EXPECT_EQ(lstrcmpiA(names.printer.c_str(), c.printer), 0) << c.path;
    EXPECT_EQ(lstrcmpiA(names.folder.c_str(), "C:\\Program Files\\Hadrel\\Office"), 0) << c.path;
    EXPECT_EQ(lstrcmpiA(names.maker.c_str(), "C:\\Program Files\\Hadrel\\"), 0) << c.path;
  }
  uninstall::OwnNames names;
  EXPECT_FALSE(uninstall::NamesFromPath("C:\\Program Files\\Hadrel\\" + std::string(64, 'x') + "\\RV44UIS.exe", &names));
  EXPECT_TRUE(uninstall::NamesFromPath("C:\\Program Files\\Hadrel\\" + std::string(63, 'x') + "\\RV44UIS.exe", &names));
}

// Run from elsewhere, the steps that work by the names touch nothing: not the whole
// UnInstall key, not the Programs folder's root, not another Run value.
TEST_F(Steps, AForeignPathRemovesNothingByName) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  uninstall::SetOwnPathForTesting("C:\\Program Files\\Hadrel\\RV44UIS.exe");
  Touch("C:\\Program Files\\Hadrel\\RV44UIS.exe");
  char programs[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE));
  for (const char* link : install::kLinkNames) Touch(std::string(programs) + "\\" + link + ".lnk");
  auto before = Dump();
  uninstall::UNINSTALL_JOB job;  // the dialog refuses before it fills one; an empty name is harmless too
  EXPECT_FALSE(uninstall::DeleteOemInf(&job));
  EXPECT_TRUE(uninstall::DeleteProgramFiles(&job));
  EXPECT_TRUE(uninstall::DeleteShortcuts(&job));
  uninstall::DeleteUninstallKey();
  EXPECT_FALSE(uninstall::RunKeyEntry(uninstall::kRunSet));
  EXPECT_FALSE(uninstall::LaunchSelfErase());
  EXPECT_EQ(Diff(before, Dump()), std::vector<std::string>{});
  EXPECT_FALSE(uninstall::RegDeleteKeyTree(HKEY_LOCAL_MACHINE, ""));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\Office"));
}

// The INF record is outside input: only the Setup API's copy in the INF folder is deleted,
// and only while it holds the package's INF (the number may be another vendor's since).
TEST_F(Steps, TheInfRecordDeletesOnlyAnOemCopyOfThePackagesInf) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  const std::string ini = "C:\\Program Files\\Hadrel\\Office\\Setup.ini";
  std::string own;
  {
    std::ifstream in(winplat::ResolveWinPathA("C:\\Program Files\\Hadrel\\Office\\Driver\\RV442if.inf")->host,
                     std::ios::binary);
    own.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(own.empty());
  const std::string foreign = "[Version]\r\nSignature=\"$Windows NT$\"\r\nProvider=Another Vendor\r\n";
  struct Case {
    const char* value;  // null: no record
    const std::string* content;
    BOOL result;
    bool deletes;
  };
  const Case cases[] = {
      {nullptr, &own, FALSE, false},
      {"NOINF", &own, FALSE, false},
      {"noinf", &own, FALSE, false},
      {"C:\\WINDOWS\\system32\\RV44XSM.exe", &own, FALSE, false},
      {"C:\\WINDOWS\\inf\\..\\system32\\oem1.inf", &own, FALSE, false},
      {"C:\\WINDOWS\\inf\\oemx.inf", &own, FALSE, false},
      {"C:\\WINDOWS\\inf\\oem.inf", &own, FALSE, false},
      {"C:\\WINDOWS\\inf\\sub\\oem1.inf", &own, FALSE, false},
      {"C:\\WINDOWS\\inf\\oem7.inf", &own, TRUE, true},
      {"c:\\windows\\INF\\OEM7.INF", &own, TRUE, true},
      {"C:\\WINDOWS\\inf\\oem7.inf", &foreign, TRUE, false},
  };
  for (const auto& c : cases) {
    Touch("C:\\WINDOWS\\inf\\oem7.inf", *c.content);
    Touch("C:\\WINDOWS\\inf\\oem7.PNF");
    if (c.value) WritePrivateProfileStringA("Inf", "Oem", c.value, ini.c_str());
    else DeleteFileA(ini.c_str());
    auto before = Dump();
    uninstall::UNINSTALL_JOB job;
    EXPECT_EQ(uninstall::DeleteOemInf(&job), c.result) << (c.value ? c.value : "(none)");
    auto diff = Diff(before, Dump());
    auto gone = c.deletes ? std::vector<std::string>{"- C:\\WINDOWS\\inf\\oem7.inf", "- C:\\WINDOWS\\inf\\oem7.PNF"}
                          : std::vector<std::string>{};
    EXPECT_EQ(diff, gone) << (c.value ? c.value : "(none)");
  }
}

TEST_F(Steps, PortFlagsAndQueueState) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  for (auto [name, port] : {std::pair{"Shared A", "FILE:"}, {"Shared B", "FILE:"}, {"Lower", "lpt2:"}})
    ASSERT_TRUE(AddModelPrinter(name, port)) << name << " " << GetLastError();
  struct Case {
    const char* printer;
    const char* port;
    DWORD flags;
  };
  const Case cases[] = {
      {"Office", "LPT1:", uninstall::kPortParallel},
      {"office", "LPT1:", uninstall::kPortParallel},  // the folder's spelling of the name
      {"Lower", "lpt2:", uninstall::kPortParallel},
      {"Shared A", "FILE:", uninstall::kPortShared},
      {"Nobody", "", 0},
  };
  for (const auto& c : cases) {
    char port[uninstall::kPortNameSize] = {};
    DWORD flags = 0;
    EXPECT_TRUE(uninstall::GetPrinterPortInfo(c.printer, port, &flags));
    EXPECT_STREQ(port, c.port) << c.printer;
    EXPECT_EQ(flags, c.flags) << c.printer;
    // A kept port stays, whatever the spooler would say.
    if (flags & (uninstall::kPortShared | uninstall::kPortParallel)) {
      EXPECT_TRUE(uninstall::DeleteModelPort(port, flags));
    }
  }
  EXPECT_EQ(uninstall::ListModelPrinters("HADREL rv4400", nullptr, 0), 4);

  EXPECT_FALSE(uninstall::PrinterHasJobs("Office"));
  EXPECT_TRUE(uninstall::PrinterHasJobs("Nobody"));  // what cannot be asked counts as busy
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("Office"), &h, nullptr));
  std::u16string name = u"letter";
  DOC_INFO_1W doc = {name.data(), nullptr, nullptr};
  ASSERT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_TRUE(uninstall::PrinterHasJobs("Office"));
  EndDocPrinter(h);
  ClosePrinter(h);
}

// A USB port the spooler refuses to delete: the device's keys go instead, with their subkeys.
TEST_F(Steps, AUsbPortThatStaysTakesItsDeviceKeys) {
  const std::string printing = "System\\CurrentControlSet\\Enum\\USBPrint\\HadrelRV4400";
  const std::string device = "System\\CurrentControlSet\\Enum\\USB\\Vid_1F3A&Pid_4400";
  MakeKey(printing + "\\5&1a2b&0&USB001\\Device Parameters");
  MakeKey(device + "\\5&1a2b&0&1");
  MakeKey("System\\CurrentControlSet\\Enum\\USB\\Vid_0000&Pid_0001");
  EXPECT_FALSE(uninstall::DeleteModelPort("USB009", uninstall::kPortUsb));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, printing));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, device));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Enum\\USB\\Vid_0000&Pid_0001"));
  EXPECT_FALSE(uninstall::RegDeleteKeyTree(HKEY_LOCAL_MACHINE, printing.c_str()));  // nothing left to open
}

// The spooler keeps the monitor while the driver uses it: its registration goes anyway, so
// that the spooler never finds it after the restart with its library deleted.
TEST_F(Steps, AMonitorTheSpoolerKeepsLosesItsRegistration) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  const std::string key = "System\\CurrentControlSet\\Control\\Print\\Monitors\\Hadrel RV4400 Language Monitor";
  ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, key));
  EXPECT_FALSE(uninstall::DeleteLanguageMonitor());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key));
  EXPECT_FALSE(install::MonitorExists(uninstall::kLanguageMonitor));
}

// A file a program holds is not deleted at the restart (a reinstallation may have written it
// since): the pass after the restart deletes it, only while no printer of the model is back.
TEST_F(Steps, ALockedFileIsLeftToThePassAfterTheRestart) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  const std::string file = "C:\\WINDOWS\\system32\\RV44XSM.exe";
  auto host = winplat::ResolveWinPathA(file.c_str())->host;
  winplat::MarkFileInUse(host);
  EXPECT_FALSE(uninstall::DeleteFileForced(file.c_str()));
  EXPECT_TRUE(Exists(file));
  winplat::UnmarkFileInUse(host);
  Reboot();
  EXPECT_TRUE(Exists(file));
  ASSERT_TRUE(uninstall::RunKeyEntry(uninstall::kRunSet));
  EXPECT_TRUE(uninstall::FinishAfterRestart());
  EXPECT_TRUE(Exists(file)) << "the printer of the model keeps it";
  ASSERT_TRUE(uninstall::DeletePrinterByName("Office"));
  ASSERT_TRUE(uninstall::RunKeyEntry(uninstall::kRunSet));
  EXPECT_TRUE(uninstall::FinishAfterRestart());
  EXPECT_FALSE(Exists(file));
  EXPECT_FALSE(uninstall::DeleteFileForced("C:\\WINDOWS\\system32\\none.dll"));
}

TEST_F(Steps, TheRunValueIsOneQuotedValueTheInstallerAgreesOn) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  const std::string quoted = std::string("\"") + kOwnPath + "\"";
  EXPECT_FALSE(uninstall::RunKeyEntry(uninstall::kRunQuery));
  EXPECT_TRUE(uninstall::RunKeyEntry(uninstall::kRunSet));
  EXPECT_TRUE(uninstall::RunKeyEntry(uninstall::kRunSet));
  EXPECT_EQ(RunValue("OfficeUnInstall"), quoted);
  EXPECT_TRUE(uninstall::RunKeyEntry(uninstall::kRunQuery));
  // Started by its short path, the program finds the same value.
  uninstall::SetOwnPathForTesting("C:\\PROGRA~1\\Hadrel\\Office\\RV44UIS.exe");
  EXPECT_TRUE(uninstall::RunKeyEntry(uninstall::kRunQuery));
  uninstall::SetOwnPathForTesting(kOwnPath);
  // Another program's value of that name stays.
  HKEY run = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_ALL_ACCESS, &run),
            ERROR_SUCCESS);
  const char other[] = "C:\\Other\\RV44UIS.exe";
  RegSetValueExA(run, "OfficeUnInstall", 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
  EXPECT_FALSE(uninstall::RunKeyEntry(uninstall::kRunQuery));
  EXPECT_TRUE(uninstall::RunKeyEntry(uninstall::kRunDelete));
  EXPECT_EQ(RunValue("OfficeUnInstall"), other);
  // The installer, installing the same printer again, deletes the uninstaller's stale value.
  EXPECT_TRUE(uninstall::RunKeyEntry(uninstall::kRunSet));
  install::Wizard().printerName = "Office";
  EXPECT_TRUE(install::DeleteUninstallRunValue());
  EXPECT_EQ(RunValue("OfficeUnInstall"), "<none>");
  RegCloseKey(run);
}

TEST_F(Steps, TheTreeDeletionTakesNestedKeys) {
  MakeKey("SOFTWARE\\Tree\\a\\b\\c");
  MakeKey("SOFTWARE\\Tree\\a\\d");
  MakeKey("SOFTWARE\\Tree\\e");
  EXPECT_TRUE(uninstall::RegDeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tree"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tree"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE"));
  EXPECT_FALSE(uninstall::RegDeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tree"));
}

// The shortcut folder stays while it holds a file of the user's.
TEST_F(Steps, TheShortcutFolderStaysWithAFileOfItsOwn) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  char programs[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE));
  std::string folder = std::string(programs) + "\\Office";
  Touch(folder + "\\Notes.txt");
  auto job = JobFor("Office");
  EXPECT_TRUE(uninstall::DeleteShortcuts(&job));
  for (const char* link : install::kLinkNames) EXPECT_FALSE(Exists(folder + "\\" + link + ".lnk")) << link;
  EXPECT_TRUE(Exists(folder + "\\Notes.txt"));
}

}  // namespace
}  // namespace uninstalltest
