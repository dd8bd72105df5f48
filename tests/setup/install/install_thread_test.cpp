// The install thread run headless on a machine of each OS class: the package laid out on the
// machine as a CD, the wizard's choices filled in, then the thread's posts, the files, the
// printer, the links and the uninstall entry; and the faults it must end cleanly.
#include "install_dump.h"
#include "machine_fixture.h"

#include <copy_files.h>
#include <install_paths.h>
#include <install_worker.h>
#include <package_layout.h>
#include <previous_model.h>
#include <register_printer.h>
#include <system_settings.h>

#include <win/windows.h>
#include <winplat/machine/dump.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/files/host_files.h>
#include <winplat/files/pending_file_ops.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>
#include <winplat/user/user_testing.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Posts = std::vector<std::pair<WPARAM, LPARAM>>;

class InstallThread : public rvtest::MachineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Os() const override { return GetParam(); }
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(rvinstall::LayOutPackage(rvtest::BuildDir() / "package", u"C:\\CD", &error)) << error;
    install::SetSourceFolder("C:\\CD");
    auto& w = install::Wizard();
    w.printerName = "Office";
    w.connection = 1;
    w.portName = "LPT1:";
    w.makeDefault = false;
    w.shared = false;
    w.renameNeeded = true;
    w.installSucceeded = false;
    winplat::user::testing::ClearRecords();
  }
  UINT Run(Posts* posts = nullptr, install::InstallJob* given = nullptr) {
    install::InstallJob local;
    install::InstallJob& job = given ? *given : local;
    job.osClass = install::GetOsClass();
    auto outer = job.observer;
    job.observer = [&, outer](WPARAM code, LPARAM argument) {
      if (posts) posts->emplace_back(code, argument);
      if (outer) outer(code, argument);
    };
    return install::InstallWorker(&job);
  }
  static size_t Count(const Posts& posts, WPARAM code, LPARAM argument) {
    size_t n = 0;
    for (auto& p : posts) n += p.first == code && p.second == argument;
    return n;
  }
  static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
  // The machine as a failed run must leave it (see WithoutSpoolerTraces).
  static std::string Left() { return installtest::WithoutSpoolerTraces(installtest::InstalledMachineDump()); }
  std::string Dump() {
    std::ostringstream out;
    winplat::DumpMachine(out);
    return out.str();
  }
};

TEST_P(InstallThread, InstallsAParallelPrinterAndRecordsTheInstallation) {
  int osClass = install::GetOsClass();
  Posts posts;
  UINT result = Run(&posts);
  if (osClass != 1 && osClass != 3 && osClass != 4) {
    EXPECT_EQ(result, 0u);  // no file set: nothing is copied, nothing registered
    EXPECT_FALSE(Exists("C:\\Program Files\\Hadrel\\Office\\RV44uis.exe"));
    EXPECT_EQ(posts.back(), std::make_pair(WPARAM{6}, LPARAM{0}));
    return;
  }
  ASSERT_EQ(result, 1u) << GetLastError();
  EXPECT_EQ(posts.front(), std::make_pair(WPARAM{0}, install::StepCount(osClass)));
  EXPECT_EQ(posts.back(), std::make_pair(WPARAM{4}, LPARAM{0}));
  EXPECT_EQ(Count(posts, 1, 1), osClass == 1 ? 15u + 14u : 13u + 20u);
  EXPECT_EQ(Count(posts, 2, 1), 3u);
  EXPECT_EQ(Count(posts, 3, 1), 4u);

  EXPECT_TRUE(Exists("C:\\Program Files\\Hadrel\\Office\\RV44uis.exe"));
  EXPECT_TRUE(Exists(install::SystemFolder() + "\\RV44XSM.exe"));
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Office"));
  EXPECT_TRUE(install::MonitorExists("Hadrel RV4400 Language Monitor"));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\Office", 0, KEY_READ,
                          &key),
            ERROR_SUCCESS);
  char text[MAX_PATH] = {};
  DWORD size = sizeof text, type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "UnInstallString", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size), ERROR_SUCCESS);
  EXPECT_STREQ(text, "C:\\Program Files\\Hadrel\\Office\\RV44UIS.exe");
  RegCloseKey(key);
  char programs[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE));
  for (const char* link : install::kLinkNames)
    EXPECT_TRUE(Exists(std::string(programs) + "\\Office\\" + link + ".lnk")) << link;

  // The whole machine after the installation, as review sees it (RV_UPDATE_GOLDEN=1 rewrites).
  std::string dump = installtest::InstalledMachineDump();
  EXPECT_EQ(dump, installtest::GoldenInstallDump(GetParam(), dump))
      << "the installation changed what it leaves; review, then rerun with RV_UPDATE_GOLDEN=1";
}

TEST_P(InstallThread, ADocumentPrintsToTheInstalledPrinterAndDecodes) {
  if (install::GetOsClass() != 3) return;  // the package's own driver serves 2000 and XP
  ASSERT_EQ(Run(), 1u);
  std::string env = "RV_MACHINE=" + root_.string() + " ";
  ASSERT_EQ(std::system((env + RVPRINT + " --printer Office --sample").c_str()), 0);
  auto jobs = winplat::spooler::PortOutput(u"LPT1:");
  ASSERT_EQ(jobs.size(), 1u);
  auto pages = rvtest::MakeTempFolder("pages");
  EXPECT_EQ(std::system((std::string(RVJOB) + " check " + jobs[0].string()).c_str()), 0);
  EXPECT_EQ(std::system((std::string(RVJOB) + " decode " + jobs[0].string() + " " + pages.string()).c_str()), 0);
  EXPECT_FALSE(std::filesystem::is_empty(pages));
  std::filesystem::remove_all(pages);
}

TEST_P(InstallThread, MakesTheNewPrinterTheDefaultAndPrintsToANetworkPath) {
  int osClass = install::GetOsClass();
  if (osClass != 1 && osClass != 3 && osClass != 4) return;
  auto& w = install::Wizard();
  w.makeDefault = true;
  w.connection = 3;
  w.portName = "\\\\srv\\lp1";
  ASSERT_EQ(Run(), 1u);
  char name[64] = {};
  DWORD size = sizeof name;
  ASSERT_TRUE(GetDefaultPrinterA(name, &size)) << GetLastError();
  EXPECT_STREQ(name, "Office");
  auto rows = install::ModelPrinters("Hadrel RV4400");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].port, "\\\\srv\\lp1");  // a local port of that name on NT, the path itself on 98
}

TEST_P(InstallThread, PausesAtACheckpointUntilResumed) {
  if (install::GetOsClass() == 2) GTEST_SKIP() << "no file set: the installation ends before its first checkpoint";
  install::InstallJob job;
  job.pauseEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  job.resumeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  std::atomic<size_t> copied{0};
  std::atomic<bool> resumed{false}, passedEarly{false};
  job.observer = [&](WPARAM code, LPARAM argument) {
    if (code != 1 || argument != 1) return;
    if (++copied == 1) SetEvent(job.pauseEvent);  // the user asks to cancel
    else if (!resumed) passedEarly = true;        // the next file came before the user declined
  };
  Posts posts;
  std::atomic<UINT> result{99};
  std::thread worker([&] { result = Run(&posts, &job); });
  while (copied == 0) std::this_thread::yield();
  resumed = true;
  SetEvent(job.resumeEvent);  // the user declines
  worker.join();
  EXPECT_FALSE(passedEarly.load());
  EXPECT_GT(copied.load(), 1u);
  EXPECT_EQ(result.load(), 1u);
  CloseHandle(job.pauseEvent);
  CloseHandle(job.resumeEvent);
}

TEST_P(InstallThread, ACancelledUsbWaitEndsTheInstallationAndRenamesNothingLater) {
  int osClass = install::GetOsClass();
  if (osClass != 1 && osClass != 3 && osClass != 4) return;
  auto& w = install::Wizard();
  w.connection = 0;
  install::InstallJob job;
  job.stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  job.usbEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  std::thread waiter;
  job.observer = [&](WPARAM code, LPARAM argument) {
    if (code != 5 || argument != 0) return;
    waiter = std::thread([&] { install::UsbWaitWorker(&job); });
    // The USB wait dialog's cancel: the waiting thread stops, the install thread goes on.
    SetEvent(job.stopEvent);
    w.installSucceeded = false;
    SetEvent(job.usbEvent);
  };
  Posts posts;
  EXPECT_EQ(Run(&posts, &job), 0u);
  waiter.join();
  EXPECT_EQ(posts.back(), std::make_pair(WPARAM{6}, LPARAM{1}));
  // The printer Plug and Play adds afterwards keeps its name.
  std::u16string printer;
  std::string error;
  ASSERT_TRUE(winplat::spooler::ConnectUsbPrinter(&printer, &error)) << error;
  EXPECT_EQ(printer, u"Hadrel RV4400");
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Hadrel RV4400"));
  CloseHandle(job.stopEvent);
  CloseHandle(job.usbEvent);
}

// A whole USB installation: the install thread waits after the driver's registration, the
// printer is plugged in, the USB-wait worker names it and lets the thread finish.
TEST_P(InstallThread, AUsbInstallationWaitsForThePluggedInPrinterAndFinishes) {
  if (install::GetOsClass() != 3) return;  // shown on 2000/XP
  auto& w = install::Wizard();
  w.connection = 0;
  w.portName.clear();
  install::InstallJob job;
  job.usbEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  job.stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread waiter;
  job.observer = [&](WPARAM code, LPARAM argument) {
    if (code != 5 || argument != 0) return;
    // The wait knows the printers of before the plug, as the USB-wait worker takes them when
    // the dialog asks the user to plug in.
    auto before = install::ModelPrinters("Hadrel RV4400");
    waiter = std::thread([&job, before] { install::AdaptNewPrinter(job, before); });
    std::u16string added;
    std::string error;
    EXPECT_TRUE(winplat::spooler::ConnectUsbPrinter(&added, &error)) << error;
  };
  Posts posts;
  EXPECT_EQ(Run(&posts, &job), 1u);
  waiter.join();
  Posts expected = {{0, 48}, {1, 0}};
  for (int i = 0; i < 13 + 20; ++i) expected.emplace_back(1, 1);
  expected.emplace_back(2, 0);
  for (int i = 0; i < 3; ++i) expected.emplace_back(2, 1);
  expected.insert(expected.end(), {{5, 0}, {5, 1}, {3, 0}});
  for (int i = 0; i < 4; ++i) expected.emplace_back(3, 1);
  expected.emplace_back(4, 0);
  EXPECT_EQ(posts, expected);
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Office"));
  CloseHandle(job.stopEvent);
  CloseHandle(job.usbEvent);
}

TEST_P(InstallThread, AHostilePrinterNameTouchesNothing) {
  std::string before = Dump();
  for (const char* name : {"", "..", "..\\..\\WINDOWS", "a:b", "x\\y", "Office.", "a/b", "012345678901234567890123456789012"}) {
    install::Wizard().printerName = name;
    Posts posts;
    EXPECT_EQ(Run(&posts), 0u) << name;
    EXPECT_EQ(posts.back(), std::make_pair(WPARAM{6}, LPARAM{0})) << name;
  }
  EXPECT_EQ(Dump(), before);
}

TEST_P(InstallThread, AMissingOrFailedCopyEndsTheInstallationWithItsMessage) {
  if (install::GetOsClass() != 3 && install::GetOsClass() != 1) return;
  const char* sub = install::GetOsClass() == 1 ? "C:\\CD\\Driver\\98\\" : "C:\\CD\\Driver\\2K\\";
  const char* missing = install::GetOsClass() == 1 ? "RV44916.dll" : "RV442pi.dll";
  ASSERT_TRUE(DeleteFileA((std::string(sub) + missing).c_str()));
  EXPECT_EQ(Run(), 0u);
  auto boxes = winplat::user::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(winplat::ToUtf8(boxes[0].text), std::string(sub) + missing + "Not exist.");
  EXPECT_FALSE(install::IsModelDriverInstalled("Hadrel RV4400"));
  // The files copied before it went again with the folders the run made.
  EXPECT_FALSE(Exists("C:\\Program Files\\Hadrel\\Office"));

  // A target that cannot be written, even after its attributes are cleared.
  std::string error;
  ASSERT_TRUE(rvinstall::LayOutPackage(rvtest::BuildDir() / "package", u"C:\\CD", &error)) << error;
  winplat::user::testing::ClearRecords();
  std::string target = std::string("C:\\Program Files\\Hadrel\\Office\\Driver\\") +
                       (install::GetOsClass() == 1 ? "RV449lm.dll" : "RV442ui.Hlp");
  // A folder of the file's name stands in its way.
  for (const char* folder : {"C:\\Program Files\\Hadrel", "C:\\Program Files\\Hadrel\\Office",
                             "C:\\Program Files\\Hadrel\\Office\\Driver"})
    ASSERT_TRUE(CreateDirectoryA(folder, nullptr)) << folder;
  ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
  EXPECT_EQ(Run(), 0u);
  boxes = winplat::user::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(winplat::ToUtf8(boxes[0].text).find("could not be copied"), std::string::npos);
}

// A second installation from a newer package while the spooler holds the language monitor:
// on NT the new library takes the old one's place at the restart; 95/98 keep no such list,
// so there the copy failure ends the installation with its message.
TEST_P(InstallThread, ALanguageMonitorInUseIsReplacedAtTheRestart) {
  const int osClass = install::GetOsClass();
  if (osClass != 1 && osClass != 3) return;
  ASSERT_EQ(Run(), 1u);
  const std::string leaf = osClass == 1 ? "RV449lm.dll" : "RV442lm.dll";
  const std::string held = (osClass == 1 ? install::DriverFolder() : install::SystemFolder()) + "\\" + leaf;
  std::string sub = osClass == 1 ? "C:\\CD\\Driver\\98\\" : "C:\\CD\\Driver\\2K\\";
  HANDLE f = CreateFileA((sub + leaf).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(f, "newer", 5, &written, nullptr));
  CloseHandle(f);
  ASSERT_FALSE(CopyFileA((sub + leaf).c_str(), held.c_str(), FALSE)) << "the spooler holds the library";
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  install::Wizard().printerName = "Hall";
  winplat::user::testing::ClearRecords();
  if (osClass == 1) {
    EXPECT_EQ(Run(), 0u);
    auto boxes = winplat::user::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(winplat::ToUtf8(boxes[0].text).find(held), std::string::npos);
    return;
  }
  EXPECT_EQ(Run(), 1u);
  EXPECT_TRUE(winplat::user::testing::MessageBoxes().empty());
  EXPECT_EQ(winplat::ApplyPendingFileOperations(), 1);
  auto file = winplat::ResolveWinPathA(held.c_str());
  ASSERT_TRUE(file);
  std::ifstream in(file->host, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(bytes, "newer");
  // Nothing of the replacement stays beside it.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((install::SystemFolder() + "\\rv4*.tmp").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// Printer names are checked by character in the machine's code page (936): a trail byte of
// 0x5C or 0x7C is no "\\" or "|".
TEST_P(InstallThread, PrinterNamesAreCheckedByCharacter) {
  const struct {
    std::u16string name;
    bool valid;
  } cases[] = {
      {u"\u8D22\u52A1\u79D1\u6DFA", true},   // 财务科淺: 淺 is 9C 5C
      {u"\u5104", true},                      // 億: 83 7C
      {u"\u6771\u7E37 Laser", true},           // 東縷: 96 7C, BF 7C
      {std::u16string(32, u'\u6DFA'), true},  // 32 characters of two bytes each
      {std::u16string(33, u'\u6DFA'), false},
      {u"\u8D22\u52A1\\\u79D1", false},        // a real backslash after double-byte characters
      {u"\u8D22|\u79D1", false},
      {u"\u8D22,\u79D1", false},
      {u"a\\b", false},
      {u"a|b", false},
      {u"a,b", false},
      {u"\u8D22.", false},
  };
  for (auto& c : cases) {
    std::string ansi = winplat::WideToAnsi(c.name);
    EXPECT_EQ(install::ValidPrinterName(ansi), c.valid) << winplat::ToUtf8(c.name);
  }
}

// A Chinese name whose last character ends in 0x5C installs whole: the folder, the links and
// the uninstall entry carry it.
TEST_P(InstallThread, InstallsAPrinterWithATrailByteOfBackslashInItsName) {
  if (install::GetOsClass() != 3) return;  // shown on 2000/XP
  const std::string name = winplat::WideToAnsi(u"\u8D22\u52A1\u79D1\u6DFA");
  install::Wizard().printerName = name;
  ASSERT_EQ(Run(), 1u);
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", name));
  EXPECT_TRUE(Exists("C:\\Program Files\\Hadrel\\" + name + "\\RV44uis.exe"));
  char programs[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE));
  EXPECT_TRUE(Exists(std::string(programs) + "\\" + name + "\\Uninstall.lnk"));
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\" + name).c_str(), 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// The network-path page's check: a backslash first and one more from the third character on.
TEST(NetworkPath, ThePagesCheckTakesOneBackslashAfterTheFirstTwoCharacters) {
  const struct {
    const char* path;
    bool valid;
  } cases[] = {{"\\\\srv\\lp", true}, {"\\srv\\lp", true},  {"\\\\srv", false},
               {"\\\\srv\\lp\\x", false}, {"", false},          {"srv\\lp", false}};
  for (auto& c : cases) EXPECT_EQ(install::ValidNetworkPath(c.path), c.valid) << c.path;
}

TEST_P(InstallThread, ANetworkPathMustNameServerAndShare) {
  install::Wizard().connection = 3;
  for (const char* path : {"\\srv\\lp", "\\\\srv", "\\\\srv\\", "\\\\\\lp", "\\\\srv\\lp\\x"}) {
    install::Wizard().portName = path;
    EXPECT_EQ(Run(), 0u) << path;
  }
  install::Wizard().portName = std::string(100, 'x');
  EXPECT_EQ(Run(), 0u);
}

// A run that fails after it began to change the machine takes away what it added: the
// machine is as it was, and nothing is left that the uninstaller could not find. Each case
// puts something in the way of one step; the user is told which file it concerns.
TEST_P(InstallThread, AFailedStepLeavesTheMachineAsItWas) {
  const int osClass = install::GetOsClass();
  if (osClass != 1 && osClass != 3 && osClass != 4) return;
  char programs[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE));
  const std::string office = "C:\\Program Files\\Hadrel\\Office";
  struct Case {
    const char* step;
    std::vector<std::string> folders;  // made before the run; the last one is in the way
    std::string message;               // what the failure message names
    bool nt;                           // only where the INF is registered
  };
  const Case cases[] = {
      {"the last link", {std::string(programs) + "\\Office", std::string(programs) + "\\Office\\Uninstall.lnk"},
       "A shortcut could not be created. The installation stops.\n" + std::string(programs) + "\\Office\\Uninstall.lnk",
       false},
      {"the INF's record",
       {"C:\\Program Files\\Hadrel", office, office + "\\Setup.ini"},
       "The driver's INF file could not be registered. The installation stops.\n" + office + "\\Driver\\RV442if.inf",
       true},
  };
  for (auto& c : cases) {
    if (c.nt && osClass == 1) continue;
    SCOPED_TRACE(c.step);
    for (auto& folder : c.folders) ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    const std::string before = installtest::InstalledMachineDump();
    winplat::user::testing::ClearRecords();
    Posts posts;
    EXPECT_EQ(Run(&posts), 0u);
    EXPECT_EQ(posts.back(), std::make_pair(WPARAM{6}, LPARAM{0}));
    auto boxes = winplat::user::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(winplat::ToUtf8(boxes[0].text).substr(0, c.message.size()), c.message);
    EXPECT_EQ(Left(), installtest::WithoutSpoolerTraces(before));
    for (auto it = c.folders.rbegin(); it != c.folders.rend(); ++it) ASSERT_TRUE(RemoveDirectoryA(it->c_str())) << *it;
  }
}

// The disk filling at any point of an installation: with room for B bytes, from none to a
// whole installation's, the run either succeeds with the whole installation or fails and
// leaves the machine as it was. The budgets are spread over the file copies and, more
// densely, over the registration, links and uninstall entry after them. RV_SWEEP_STEPS sets
// the number of budgets in each stretch (a few here; scripts/install_disk_sweep.sh runs many).
TEST_P(InstallThread, AFullDiskAtAnyPointLeavesTheWholeInstallationOrNothing) {
  const char* stepsText = std::getenv("RV_SWEEP_STEPS");
  if (install::GetOsClass() != 3 && !stepsText) return;  // the short sweep on 2000/XP
  if (!install::HasFileSet(install::GetOsClass())) return;
  const long long steps = stepsText && std::atoll(stepsText) > 0 ? std::atoll(stepsText) : 4;
  constexpr long long kLarge = 1LL << 40;
  // Runs with room for `budget` bytes; the result and the room taken before the
  // registration began and at the end.
  struct Outcome {
    UINT result;
    long long copies, whole;
  };
  auto run = [&](long long budget) {
    install::InstallJob job;
    long long copies = 0;
    job.observer = [&](WPARAM code, LPARAM argument) {
      if (code == 2 && argument == 0) copies = budget - winplat::DiskBudgetLeft();
    };
    winplat::user::testing::ClearRecords();
    winplat::SetDiskBudget(budget);
    UINT result = Run(nullptr, &job);
    long long whole = budget - winplat::DiskBudgetLeft();
    winplat::SetDiskBudget(-1);
    return Outcome{result, copies, whole};
  };
  auto fresh = [&] {
    Recreate(GetParam());
    std::string error;
    ASSERT_TRUE(rvinstall::LayOutPackage(rvtest::BuildDir() / "package", u"C:\\CD", &error)) << error;
  };
  const std::string before = installtest::InstalledMachineDump();
  Outcome measured = run(kLarge);
  ASSERT_EQ(measured.result, 1u);
  const std::string installed = installtest::InstalledMachineDump();
  ASSERT_EQ(installed, installtest::GoldenInstallDump(GetParam(), installed));
  ASSERT_GT(measured.copies, 0);
  ASSERT_GT(measured.whole, measured.copies);
  std::vector<long long> budgets;
  for (long long k = 0; k < steps; ++k) budgets.push_back(measured.copies * k / steps);
  for (long long k = 0; k <= steps; ++k)
    budgets.push_back(measured.copies + (measured.whole - measured.copies) * k / steps);
  budgets.push_back(measured.whole - 1);
  fresh();
  ASSERT_EQ(installtest::InstalledMachineDump(), before);
  for (long long budget : budgets) {
    SCOPED_TRACE("room for " + std::to_string(budget) + " of " + std::to_string(measured.whole) + " bytes");
    Outcome o = run(budget);
    if (o.result == 1) {
      EXPECT_EQ(installtest::WithoutPrinterIds(installtest::InstalledMachineDump()), installtest::WithoutPrinterIds(installed))
          << "installed, but not whole";
      fresh();
    } else {
      // The restart the failure message asks for takes what was still loaded.
      winplat::ApplyPendingFileOperations();
      EXPECT_EQ(Left(), installtest::WithoutSpoolerTraces(before)) << "a failed run left something behind";
    }
    if (HasFailure()) return;
  }
  // The failed runs' spooler traces change what the registry takes, and the platform's own
  // tables hold the machine's host folder, whose name grows with each machine made.
  fresh();
  EXPECT_EQ(run(measured.whole + 4096).result, 1u) << "a whole installation's room is enough";
}

// The name of another driver's printer: the spooler refuses a second printer of that name
// after the files were copied and the driver registered; the run takes them away again.
TEST_P(InstallThread, APrinterNameAnotherDriverUsesLeavesNoHalfInstallation) {
  const int osClass = install::GetOsClass();
  if (osClass != 1 && osClass != 3 && osClass != 4) return;
  std::string error;
  ASSERT_TRUE(rvinstall::InstallPreviousModel(&error)) << error;
  ASSERT_TRUE(install::RenameModelPrinter(rvinstall::kPreviousModelName, "Office"));
  const std::string before = installtest::InstalledMachineDump();
  Posts posts;
  EXPECT_EQ(Run(&posts), 0u);
  EXPECT_EQ(posts.back(), std::make_pair(WPARAM{6}, LPARAM{0}));
  EXPECT_FALSE(install::IsModelDriverInstalled("Hadrel RV4400"));
  EXPECT_EQ(Left(), installtest::WithoutSpoolerTraces(before));
}

INSTANTIATE_TEST_SUITE_P(OsClasses, InstallThread, ::testing::Values("98", "nt4", "xp", "vista"),
                         [](const auto& info) { return std::string("os") + info.param; });

}  // namespace
