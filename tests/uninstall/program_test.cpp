// The package's life on a machine of each Windows the package installs on: installed, then
// removed through the dialog with the restart put off, then the restart and the logon, at
// which the program (a process of the machine, started by its Run value) finishes without a
// window and SelfErase deletes it. The machine's dump then equals the one before the
// installation but for what golden/life-<os>.diff lists. Beside it, the programs as a user
// runs them on XP: two installations that share one copy of the INF, another vendor's INF,
// a reinstallation after a removal with the driver in use, two removals in quick
// succession, a SelfErase that cannot start, a user who is not an administrator, and a
// second installation that runs out of room beside a first one.
#include "uninstall_fixture.h"

#include <system_tools.h>
#include <uninstall_app.h>
#include <uninstall_names.h>
#include <uninstall_resources.h>
#include <uninstall_steps.h>

#include <package_layout.h>

#include <win/setupapi.h>
#include <win/test_robot.h>
#include <winplat/files/file_in_use.h>
#include <winplat/files/host_files.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/shell/shell_session.h>
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>
#include <winplat/user/message_box_render.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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

// The programs a user runs on an XP machine: the installer's run (headless), the
// uninstaller's program with the robot answering its questions, rvprint as a process of the
// machine, the restart and the logon.
class Runs : public Life {
 protected:
  std::string Os() const override { return "xp"; }
  static std::string Folder(const std::string& printer) { return "C:\\Program Files\\Hadrel\\" + printer; }
  // The user starts the installation's uninstaller, answers Yes, and `restart` to the
  // restart question when one comes.
  static void Uninstall(const std::string& printer, int restart = IDNO) {
    winplat::user::testing::ClearRecords();
    uninstall::SetOwnPathForTesting(Folder(printer) + "\\RV44UIS.exe");
    win::test::Robot robot;
    robot.AnswerNextMessageBox(IDYES);
    robot.AnswerNextMessageBox(restart);
    EXPECT_FALSE(theApp.InitInstance());
    // The main window's end posts the quit that ends the program's process; the next run is
    // a process of its own.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    uninstall::SetOwnPathForTesting(kOwnPath);
  }
  // Whether SelfErase deleted the install folder and itself; it waits two seconds first.
  static bool SelfErased(const std::string& printer) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto gone = [&] { return !Exists(Folder(printer)) && !Exists("C:\\Program Files\\Hadrel\\SelfErase.dll"); };
    while (!gone() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return gone();
  }
  static std::string InfRecord(const std::string& printer) {
    char oem[MAX_PATH] = {};
    GetPrivateProfileStringA("Inf", "Oem", "", oem, sizeof oem, (Folder(printer) + "\\Setup.ini").c_str());
    return oem;
  }
  // Another vendor's driver INF registered with the Setup API: the copy's name.
  static std::string AddVendorInf() {
    CreateDirectoryA("C:\\Vendor", nullptr);
    const char text[] = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\nProvider=Another Vendor\r\n";
    HANDLE h = CreateFileA("C:\\Vendor\\vendor.inf", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(h, text, sizeof text - 1, &written, nullptr);
    CloseHandle(h);
    char copied[MAX_PATH] = {};
    EXPECT_TRUE(SetupCopyOEMInfA("C:\\Vendor\\vendor.inf", nullptr, SPOST_PATH, 0, copied, sizeof copied, nullptr, nullptr));
    return copied;
  }
  static std::string Pnf(const std::string& inf) { return inf.substr(0, inf.size() - 3) + "PNF"; }
  // Every file of the machine's drive C with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root_ / "C")) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files[entry.path().lexically_relative(root_).string()] = bytes.str();
    }
    return files;
  }
  int Print(const std::string& printer) const {
    std::string command = "RV_MACHINE='" + root_.string() + "' '" RVPRINT "' --printer '" + printer + "' --sample";
    return std::system(command.c_str());
  }
  // Two printers of the model share one copy of the INF, beside another vendor's: the first
  // uninstallation leaves it to the other installation, the last deletes it, and the
  // vendor's INF stays throughout.
  void ShareOneInf(const std::string& first, const std::string& last) {
    const std::string vendor = AddVendorInf();
    ASSERT_TRUE(Install("Office", "LPT1:"));
    ASSERT_TRUE(Install("Hall", "LPT2:"));
    const std::string shared = InfRecord("Office");
    ASSERT_TRUE(Exists(shared)) << shared;
    ASSERT_EQ(lstrcmpiA(InfRecord("Hall").c_str(), shared.c_str()), 0) << "identical INF files share a copy";
    ASSERT_NE(lstrcmpiA(vendor.c_str(), shared.c_str()), 0);
    Uninstall(first);
    EXPECT_TRUE(SelfErased(first));
    EXPECT_TRUE(Exists(shared)) << "the copy the other installation uses";
    EXPECT_TRUE(Exists(Pnf(shared)));
    Uninstall(last);
    Reboot();
    EXPECT_EQ(winplat::session::Logon(nullptr, true), 1);
    EXPECT_TRUE(SelfErased(last));
    EXPECT_FALSE(Exists(shared));
    EXPECT_FALSE(Exists(Pnf(shared)));
    EXPECT_TRUE(Exists(vendor)) << "another vendor's INF";
    EXPECT_TRUE(Exists(Pnf(vendor)));
  }
};

TEST_F(Runs, TwoInstallationsShareOneInfHallFirst) { ShareOneInf("Hall", "Office"); }
TEST_F(Runs, TwoInstallationsShareOneInfOfficeFirst) { ShareOneInf("Office", "Hall"); }

// The copy the record names went by another hand, and another vendor's INF took its number:
// the uninstallation leaves that INF alone.
TEST_F(Runs, AnotherVendorsInfUnderTheRecordedNameStays) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  const std::string recorded = InfRecord("Office");
  ASSERT_TRUE(DeleteFileA(recorded.c_str()));
  ASSERT_TRUE(DeleteFileA(Pnf(recorded).c_str()));
  ASSERT_EQ(AddVendorInf(), recorded);
  Uninstall("Office");
  EXPECT_TRUE(Exists(recorded));
  EXPECT_TRUE(Exists(Pnf(recorded)));
}

// A document holds the driver while the user uninstalls and puts the restart off; then the
// user installs the printer again, prints, restarts and prints once more.
TEST_F(Runs, AReinstallationAfterARemovalWithTheDriverInUseSurvivesTheRestart) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  HDC dc = CreateDCA("WINSPOOL", "Office", nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  Uninstall("Office", IDNO);
  DeleteDC(dc);
  ASSERT_TRUE(Install("Office", "LPT1:"));
  EXPECT_EQ(Print("Office"), 0);
  Reboot();
  winplat::session::Logon(nullptr, true);
  EXPECT_EQ(Print("Office"), 0) << "the driver after the restart";
  EXPECT_TRUE(Exists("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\RV442dr.dll"));
  EXPECT_TRUE(Exists("C:\\WINDOWS\\system32\\RV442lm.dll"));
}

// The user uninstalls, puts the restart off and installs again under the name in other
// letters; the restart comes before the progress page was closed, so the removal's Run value
// is still there at the logon. Its pass leaves the new installation's program and folder.
TEST_F(Runs, AReinstallationThePassFindsAtTheLogonKeepsItsUninstaller) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  Uninstall("Office", IDNO);
  ASSERT_TRUE(Install("office", "LPT1:"));
  Reboot();
  EXPECT_EQ(winplat::session::Logon(nullptr, true), 1) << "the removal's pass";
  // The pass has ended; a SelfErase it started would still be waiting, its library beside.
  EXPECT_FALSE(Exists("C:\\Program Files\\Hadrel\\SelfErase.dll"));
  EXPECT_TRUE(Exists(Folder("office") + "\\RV44UIS.exe"));
  EXPECT_TRUE(Exists(Folder("office") + "\\Setup.ini"));
  EXPECT_EQ(Print("office"), 0);
}

// Two removals one after the other, the second within the first SelfErase's wait: both
// install folders go.
TEST_F(Runs, TwoRemovalsInQuickSuccessionEraseBothFolders) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  ASSERT_TRUE(Install("Hall", "LPT2:"));
  ASSERT_TRUE(Install("Front", "LPT2:"));
  Uninstall("Hall");
  Uninstall("Front");
  EXPECT_EQ(Boxes().size(), 2u) << "the question and the success";
  EXPECT_TRUE(SelfErased("Hall"));
  EXPECT_TRUE(SelfErased("Front"));
}

// SelfErase cannot start at all: the user is told, and the pass after the restart deletes the
// program and its folder.
TEST_F(Runs, WithoutSelfEraseTheFolderGoesAfterTheRestart) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  ASSERT_TRUE(Install("Hall", "LPT2:"));
  const std::string library = "C:\\Program Files\\Hadrel\\SelfErase.dll";
  CloseHandle(CreateFileA(library.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  auto host = winplat::ResolveWinPathA(library.c_str())->host;
  winplat::MarkFileInUse(host);
  Uninstall("Hall");
  winplat::UnmarkFileInUse(host);
  char text[512] = {};
  LoadStringA(GetModuleHandleA(nullptr), IDS_FOLDER_AT_RESTART, text, sizeof text);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2], winplat::ToUtf8(winplat::AnsiToWide(text)));
  winplat::user::testing::Image image;
  ASSERT_TRUE(winplat::user::testing::RenderMessageBox(winplat::user::testing::MessageBoxes().at(2), &image));
  WritePng(image, "uninstall_folder_at_restart.png");
  EXPECT_TRUE(Exists(Folder("Hall")));
  Reboot();
  EXPECT_EQ(winplat::session::Logon(nullptr, true), 1);
  EXPECT_TRUE(SelfErased("Hall"));
  EXPECT_TRUE(Exists(Folder("Office")));
}

// A user who is not an administrator starts the uninstaller, with the printer there and with
// it gone: told that the removal needs an administrator, and nothing changes.
TEST_F(Runs, AUserWhoIsNoAdministratorIsToldSoAndNothingGoes) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  char text[512] = {};
  LoadStringA(GetModuleHandleA(nullptr), IDS_NEEDS_ADMIN, text, sizeof text);
  const std::string needsAdmin = winplat::ToUtf8(winplat::AnsiToWide(text));
  ASSERT_FALSE(needsAdmin.empty());
  for (bool printerThere : {true, false}) {
    SCOPED_TRACE(printerThere ? "printer there" : "printer gone");
    if (!printerThere) {
      ASSERT_TRUE(uninstall::DeletePrinterByName("Office"));
    }
    auto config = winplat::Machine();
    config.isAdmin = false;
    std::string error;
    ASSERT_TRUE(winplat::WriteMachineIni(config, &error)) << error;
    winplat::ReloadMachine();
    auto before = Dump();
    Uninstall("Office");
    EXPECT_EQ(Boxes(), std::vector<std::string>{needsAdmin});
    winplat::user::testing::Image image;
    ASSERT_TRUE(winplat::user::testing::RenderMessageBox(winplat::user::testing::MessageBoxes().at(0), &image));
    WritePng(image, printerThere ? "uninstall_needs_admin.png" : "uninstall_needs_admin_gone.png");
    EXPECT_EQ(Diff(before, Dump()), std::vector<std::string>{});
    config.isAdmin = true;
    ASSERT_TRUE(winplat::WriteMachineIni(config, &error)) << error;
    winplat::ReloadMachine();
  }
}

// A second installation, of another printer, that runs out of room within any of its steps:
// the first installation's files keep every byte, its printer prints, and its removal then
// leaves what the removal of a lone installation leaves. One point within each step of the
// installation; RV_SWEEP_POINTS points each (scripts/install_disk_sweep.sh).
TEST_F(Runs, ASecondInstallationOnAFullDiskLeavesTheFirstWholeAndItsRemovalClean) {
  const char* pointsText = std::getenv("RV_SWEEP_POINTS");
  const long long points = pointsText && std::atoll(pointsText) > 0 ? std::atoll(pointsText) : 1;
  constexpr long long kLarge = 1LL << 40;
  // The room taken at each of the thread's posts of a whole second installation, measured on
  // a machine of its own.
  ASSERT_TRUE(Install("Office", "LPT1:"));
  std::vector<long long> taken{0};
  winplat::SetDiskBudget(kLarge);
  bool second = Install("Hall", "LPT2:", [&](WPARAM, LPARAM) { taken.push_back(kLarge - winplat::DiskBudgetLeft()); });
  taken.push_back(kLarge - winplat::DiskBudgetLeft());
  winplat::SetDiskBudget(-1);
  ASSERT_TRUE(second);
  std::vector<long long> budgets;
  for (size_t i = 0; i + 1 < taken.size(); ++i)
    for (long long j = 0; j < points && taken[i + 1] > taken[i]; ++j)
      budgets.push_back(taken[i] + (taken[i + 1] - taken[i]) * (2 * j + 1) / (2 * points));
  ASSERT_GT(budgets.size(), 10u);

  Recreate("xp");
  std::string error;
  ASSERT_TRUE(rvinstall::LayOutPackage(rvtest::BuildDir() / "package", u"C:\\CD", &error)) << error;
  ASSERT_TRUE(rundll32::InstallSystemTools(SYSTEM_TOOLS_DIR, &error)) << error;
  const auto fresh = Dump();
  ASSERT_TRUE(Install("Office", "LPT1:"));
  const std::string inf = InfRecord("Office");
  const auto first = Files();
  // A run whose INF copy went through names its own folder as the copy's source, as a
  // successful copy must; the run's undo takes away only what it added.
  const std::string pnf = "C/WINDOWS/inf/" + Pnf(inf.substr(inf.rfind('\\') + 1));
  const std::string secondSource = "RVPNF 1\nSourcePath=" + Folder("Hall") + "\\Driver\n";
  for (long long room : budgets) {
    SCOPED_TRACE("room for " + std::to_string(room) + " of " + std::to_string(taken.back()) + " bytes");
    winplat::SetDiskBudget(room);
    second = Install("Hall", "LPT2:");
    winplat::SetDiskBudget(-1);
    ASSERT_FALSE(second);
    const auto now = Files();
    std::vector<std::string> changed;
    for (auto& [file, bytes] : first) {
      auto it = now.find(file);
      if (it == now.end()) changed.push_back(file + " gone");
      else if (it->second != bytes && !(file == pnf && it->second == secondSource))
        changed.push_back(file + " now " + std::to_string(it->second.size()) + " bytes, was " +
                          std::to_string(bytes.size()));
    }
    EXPECT_EQ(changed, std::vector<std::string>{});
    if (HasFailure()) return;
  }
  EXPECT_EQ(Print("Office"), 0);
  Uninstall("Office");
  Reboot();
  EXPECT_EQ(winplat::session::Logon(nullptr, true), 1);
  EXPECT_TRUE(SelfErased("Office"));
  EXPECT_FALSE(Exists(inf));
  EXPECT_FALSE(Exists(Pnf(inf)));
  // What the removal of a lone installation leaves (the life test's), but for the spooler's
  // printer-id counter, which the failed runs' printers moved on.
  auto counter = [](const std::string& line) { return line.find("\"NextPrinterId\"=") != std::string::npos; };
  std::ifstream golden(std::string(GOLDEN_DIR) + "/life-xp.diff");
  std::vector<std::string> lone;
  for (std::string line; std::getline(golden, line);) lone.push_back(line);
  ASSERT_FALSE(lone.empty());
  auto left = Diff(fresh, Dump());
  std::erase_if(lone, counter);
  std::erase_if(left, counter);
  EXPECT_EQ(left, lone);
}

INSTANTIATE_TEST_SUITE_P(OsVersions, Life, ::testing::Values("98", "xp", "vista"),
                         [](const auto& info) { return std::string("os") + info.param; });

}  // namespace
}  // namespace uninstalltest
