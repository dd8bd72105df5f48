// The install thread run headless on a machine of each OS class: the package laid out on the
// machine as a CD, the wizard's choices filled in, then the thread's posts, the files, the
// printer, the links and the uninstall entry; and the faults it must end cleanly.
#include "machine_fixture.h"

#include <copy_files.h>
#include <install_paths.h>
#include <install_worker.h>
#include <package_layout.h>
#include <register_printer.h>
#include <system_settings.h>

#include <win/windows.h>
#include <winplat/machine/dump.h>
#include <winplat/machine/machine.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/text.h>
#include <winplat/user/user_testing.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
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
    EXPECT_EQ(result, 0u);  // no file set: the driver cannot be registered
    EXPECT_TRUE(Exists("C:\\Program Files\\Hadrel\\Office\\RV44uis.exe"));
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
  // File sizes are left out: the package's own programs differ between build types.
  std::string dump;
  {
    std::istringstream in(Dump());
    bool files = false;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line[0] == '[') files = line == "[files]";
      size_t blank = line.find_last_of(' ');
      if (files && blank != std::string::npos && line.find_first_not_of("0123456789", blank + 1) == std::string::npos)
        line.resize(blank);
      dump += line + "\n";
    }
  }
  std::string file = std::string(RV_GOLDEN_DIR) + "/install-" + GetParam() + ".dump";
  const char* update = std::getenv("RV_UPDATE_GOLDEN");
  if (update && *update == '1') std::ofstream(file, std::ios::binary | std::ios::trunc) << dump;
  std::ifstream in(file, std::ios::binary);
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(dump, golden.str()) << "the installation changed what it leaves; review, then rerun with RV_UPDATE_GOLDEN=1";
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
  if (install::GetOsClass() != 2) {
    EXPECT_GT(copied.load(), 1u);  // NT 4 copies the uninstaller alone
  }
  EXPECT_EQ(result.load(), install::GetOsClass() == 2 ? 0u : 1u);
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

  // A target that cannot be written, even after its attributes are cleared.
  std::string error;
  ASSERT_TRUE(rvinstall::LayOutPackage(rvtest::BuildDir() / "package", u"C:\\CD", &error)) << error;
  winplat::user::testing::ClearRecords();
  std::string target = std::string("C:\\Program Files\\Hadrel\\Office\\Driver\\") +
                       (install::GetOsClass() == 1 ? "RV449lm.dll" : "RV442ui.Hlp");
  // A folder of the file's name stands in its way (the first run made the folders above it).
  ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
  EXPECT_EQ(Run(), 0u);
  boxes = winplat::user::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(winplat::ToUtf8(boxes[0].text).find("could not be copied"), std::string::npos);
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

INSTANTIATE_TEST_SUITE_P(OsClasses, InstallThread, ::testing::Values("98", "nt4", "xp", "vista"),
                         [](const auto& info) { return std::string("os") + info.param; });

}  // namespace
