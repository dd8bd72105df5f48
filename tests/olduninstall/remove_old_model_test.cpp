// RemoveOldModel on machines laid out as the previous model's installer left them, with the
// model's own RV4400 on LPT2: beside it.
#include <model_printer.h>
#include <old_model.h>
#include <old_uninstall_app.h>
#include <previous_model.h>
#include <remove_old_model.h>
#include <winplat/machine/machine.h>
#include <winplat/shell/shell_services.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/text.h>

#include "olduninstall_fixture.h"

namespace olduninstalltest {
namespace {

const std::string kSucceeded = "\u5220\u9664RV4000\u6210\u529F.";  // 删除RV4000成功.
const std::string kFailed = "\u5220\u9664RV4000\u5931\u8D25.";     // 删除RV4000失败.
const std::string kNotInstalled = "\u6253\u5370\u673AHadrel RV4000\u6CA1\u5B89\u88C5";
const std::string kCancelled = "\u5220\u9664\u53D6\u6D88\uFF01";  // 删除取消！

class RemoveOldModel : public OldUninstallTest {
 protected:
  void SetUp() override {
    OldUninstallTest::SetUp();
    Install();
  }
  void Install() {
    std::string error;
    ASSERT_TRUE(rvinstall::InstallPreviousModel(&error)) << error;
    // The RV4400 of the NT versions beside it.
    if (winplat::Machine().IsNT() && winplat::Machine().majorVersion >= 5) {
      ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::MakeTempFolder("nopackage"), u"RV4400", u"LPT2:", &error))
          << error;
    }
  }
  void Recreate(const std::string& os) {
    MachineTest::Recreate(os);
    CopyFromPackage("judge.dll", winplat::ToUtf8(winplat::Machine().systemDir) + "\\judge.dll");
  }
  static bool PrinterExists(const char* name) {
    HANDLE h = nullptr;
    if (!OpenPrinterA(const_cast<LPSTR>(name), &h, nullptr)) return false;
    ClosePrinter(h);
    return true;
  }
  static std::vector<std::string> Monitors() {
    DWORD needed = 0, count = 0;
    EnumMonitorsA(nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    std::vector<std::string> names;
    if (!EnumMonitorsA(nullptr, 1, buffer.data(), needed, &needed, &count)) return names;
    for (DWORD i = 0; i < count; ++i) names.push_back(reinterpret_cast<MONITOR_INFO_1A*>(buffer.data())[i].pName);
    return names;
  }
  static bool HasOldMonitor() {
    for (auto& name : Monitors())
      if (name.find("RV4000") != std::string::npos) return true;
    return false;
  }
  static std::string LinkFolder() {
    char programs[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE);
    return std::string(programs) + "\\Hadrel RV4000";
  }
  static size_t FilesLeft() {
    size_t left = 0;
    for (auto& file : rvinstall::PreviousModelFiles()) left += MachineFileExists(file);
    return left;
  }
  // What a person sees of the previous model afterwards.
  struct Remains {
    bool printer, monitor, links;
    size_t files;
  };
  static Remains Left() { return {PrinterExists("Hadrel RV4000"), HasOldMonitor(), MachineFileExists(LinkFolder()), FilesLeft()}; }
  static void ExpectLeft(const Remains& r, bool printer, bool monitor, bool links, size_t files) {
    EXPECT_EQ(r.printer, printer);
    EXPECT_EQ(r.monitor, monitor);
    EXPECT_EQ(r.links, links);
    EXPECT_EQ(r.files, files);
  }
};

// Each system as the previous model's installer served it: printer, monitor and links go
// everywhere, files only where the program knows their folders; the RV4400 stays.
TEST_F(RemoveOldModel, RemovesEverythingOfThePreviousModelAndNothingElse) {
  for (const char* os : {"xp", "98", "2000", "vista", "nt4", "me"}) {
    SCOPED_TRACE(os);
    Recreate(os);
    winplat::user::testing::ClearRecords();
    Install();
    size_t files = rvinstall::PreviousModelFiles().size();
    bool knowsFiles = std::string(os) != "nt4" && std::string(os) != "me";
    EXPECT_TRUE(olduninstall::RemoveOldModel());
    ExpectLeft(Left(), false, false, false, knowsFiles ? 0 : files);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kSucceeded});
    if (!winplat::Machine().IsNT() || winplat::Machine().majorVersion < 5) continue;
    EXPECT_TRUE(PrinterExists("RV4400"));
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    EXPECT_EQ(MachineFileExists(std::string(windows) + "\\hadrel"), !knowsFiles);
  }
}

TEST_F(RemoveOldModel, WithoutThePrinterNothingIsTouched) {
  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("Hadrel RV4000"), &h, &defaults));
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  EXPECT_TRUE(olduninstall::RemoveOldModel());
  EXPECT_EQ(Boxes(), std::vector<std::string>{kNotInstalled});
  ExpectLeft(Left(), false, true, true, rvinstall::PreviousModelFiles().size());
}

// A query that failed says nothing about the printer: the run ends without touching anything.
TEST_F(RemoveOldModel, AFailedQueryTouchesNothing) {
  winplat::spooler::InjectEnumerationFault(2, RPC_S_SERVER_UNAVAILABLE);
  EXPECT_TRUE(olduninstall::RemoveOldModel());
  EXPECT_EQ(Boxes(), std::vector<std::string>{kFailed});
  ExpectLeft(Left(), true, true, true, rvinstall::PreviousModelFiles().size());
}

// Without the Programs folder the shortcuts stay (with the failure message); the rest goes.
TEST_F(RemoveOldModel, AMissingProgramsValueFailsTheShortcutsOnly) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, olduninstall::kShellFoldersKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValueA(key, "Programs"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(olduninstall::RemoveOldModel());
  EXPECT_EQ(Boxes(), std::vector<std::string>{kFailed});
  ExpectLeft(Left(), false, false, true, 0);
}

// Esc pressed during the deletions stops after the current file; the others stay.
TEST_F(RemoveOldModel, EscapeStopsTheFileDeletion) {
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_FALSE(olduninstall::RemoveOldModel());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{kSucceeded, kCancelled}));
  auto files = rvinstall::PreviousModelFiles();
  ExpectLeft(Left(), false, false, false, files.size() - 1);
  EXPECT_FALSE(MachineFileExists(files.front()));
  // The window went, and kept where it was.
  EXPECT_NE(theApp.GetProfileInt("Settings", "X", -5), static_cast<UINT>(-5));
}

TEST_F(RemoveOldModel, AReadOnlyFileGoesOnTheSecondTry) {
  auto files = rvinstall::PreviousModelFiles();
  ASSERT_TRUE(SetFileAttributesA(files[3].c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(olduninstall::RemoveOldModel());
  EXPECT_FALSE(MachineFileExists(files[3]));
  EXPECT_EQ(FilesLeft(), 0u);
}

TEST_F(RemoveOldModel, OldMonitorExistsAnswersByNameInAnyCase) {
  EXPECT_EQ(olduninstall::OldMonitorExists("hadrel rv4000 LANGUAGE monitor"), 1);
  EXPECT_EQ(olduninstall::OldMonitorExists("Hadrel RV4000 PJL Language Monitor"), 0);
  winplat::spooler::InjectEnumerationFault(2, RPC_S_SERVER_UNAVAILABLE);
  EXPECT_EQ(olduninstall::OldMonitorExists("Hadrel RV4000 Language Monitor"), 0);
}

}  // namespace
}  // namespace olduninstalltest
