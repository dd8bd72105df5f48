// The worker's four cases on installed machines, headless: what each leaves, compared with
// the machine before the installation (or before the removal) by its dump; the progress it
// posts; and the pass after the restart. SelfErase's part (the program and its folder) is
// the program's test.
#include "uninstall_fixture.h"

#include <install_state.h>
#include <register_printer.h>
#include <uninstall_app.h>
#include <uninstall_names.h>
#include <uninstall_steps.h>
#include <uninstall_worker.h>

#include <winplat/spooler/spooler_testing.h>

#include <cstdlib>
#include <utility>

namespace uninstalltest {
namespace {

using Posts = std::vector<std::pair<WPARAM, LPARAM>>;

class Worker : public UninstallTest {
 protected:
  // Runs the worker on this thread with a window of its own taking the posts.
  Posts Run(uninstall::UNINSTALL_JOB job) {
    HWND sink = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    job.dialog = sink;
    EXPECT_EQ(uninstall::UninstallWorker(&job), 1u);
    Posts posts;
    MSG msg;
    while (PeekMessageA(&msg, sink, uninstall::WM_UNINSTALLPROGRESS, uninstall::WM_UNINSTALLPROGRESS, PM_REMOVE))
      posts.emplace_back(msg.wParam, msg.lParam);
    DestroyWindow(sink);
    return posts;
  }
  static int Steps(const Posts& posts) {
    int n = 0;
    for (auto& p : posts) n += p.first == uninstall::kProgressStep;
    return n;
  }
  bool Kind(int kind) const { return uninstall::GetOsKind() == kind; }
};

// The last printer of the model: everything goes but what SelfErase removes after the
// program has ended, and the restart finishes what the spooler held.
TEST_P(Worker, TheLastPrinterLeavesTheMachineAsBeforeTheInstallation) {
  auto fresh = Dump();
  bool installed = Install("Office", "LPT1:");
  int kind = uninstall::GetOsKind();
  EXPECT_EQ(installed, kind == 1 || kind == 3) << GetLastError();  // no file set for NT 4 and Me
  auto job = JobFor("Office");
  auto posts = Run(job);
  ASSERT_FALSE(posts.empty());
  EXPECT_EQ(posts.front(), std::make_pair(WPARAM{uninstall::kProgressStart}, LPARAM{installed ? 40 : 100}));
  EXPECT_EQ(posts.back(), std::make_pair(WPARAM{uninstall::kProgressDone}, LPARAM{1}));
  // The bar fits what is reported.
  EXPECT_LE(Steps(posts) * (installed ? 2 : 1), 100);
  EXPECT_TRUE(uninstall::RunKeyEntry(uninstall::kRunQuery));

  Reboot();
  EXPECT_TRUE(uninstall::FinishAfterRestart());
  EXPECT_FALSE(uninstall::RunKeyEntry(uninstall::kRunQuery));
  ExpectGolden(Diff(fresh, Dump()), std::string("last-printer-") + GetParam());
}

// One of two printers of the model: that printer, its entry, links and INF record go; the
// other printer keeps the driver and prints.
TEST_P(Worker, OneOfTwoPrintersLeavesTheOtherPrinting) {
  if (!Kind(3) && !Kind(1)) return;
  ASSERT_TRUE(Install("Office", "LPT1:"));
  // A second printer of the model (a second run of the installer stops at the language
  // monitor's library, which the spooler holds).
  ASSERT_TRUE(AddModelPrinter("Front Desk", "LPT2:"));
  auto before = Dump();
  auto job = JobFor("Office");
  EXPECT_EQ(job.printerCount, 2);
  EXPECT_EQ(job.portFlags, DWORD{uninstall::kPortParallel});
  auto posts = Run(job);
  EXPECT_EQ(posts.front(), std::make_pair(WPARAM{uninstall::kProgressStart}, LPARAM{40}));
  EXPECT_EQ(posts.back(), std::make_pair(WPARAM{uninstall::kProgressDone}, LPARAM{0}));
  EXPECT_FALSE(uninstall::RunKeyEntry(uninstall::kRunQuery));
  ExpectGolden(Diff(before, Dump()), std::string("one-of-two-") + GetParam());
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Front Desk"));
  if (!Kind(3)) return;
  std::string command = "RV_MACHINE='" + root_.string() + "' '" RVPRINT "' --printer 'Front Desk' --sample";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(winplat::spooler::PortOutput(u"LPT2:").size(), 1u);
}

// The printer was renamed after the installation: only the installation's own files, links
// and entry go; the renamed printer keeps its driver.
TEST_P(Worker, ARenamedPrinterKeepsItsDriver) {
  if (!Kind(3)) return;
  ASSERT_TRUE(Install("Office", "LPT1:"));
  ASSERT_TRUE(install::RenameModelPrinter("Office", "Reception"));
  auto before = Dump();
  auto job = JobFor("Office");
  EXPECT_EQ(job.printerCount, 1);
  EXPECT_EQ(job.printerExists, 0);
  auto posts = Run(job);
  EXPECT_EQ(posts.back(), std::make_pair(WPARAM{uninstall::kProgressDone}, LPARAM{0}));
  ExpectGolden(Diff(before, Dump()), std::string("renamed-") + GetParam());
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Reception"));
}

// No printer of the model is left (deleted by hand): the driver and the shared files go too.
TEST_P(Worker, WithNoPrinterLeftTheDriverGoesToo) {
  if (!Kind(3)) return;
  ASSERT_TRUE(Install("Office", "LPT1:"));
  ASSERT_TRUE(uninstall::DeletePrinterByName("Office"));
  auto before = Dump();
  auto posts = Run(JobFor("Office"));
  EXPECT_EQ(posts.front(), std::make_pair(WPARAM{uninstall::kProgressStart}, LPARAM{100}));
  EXPECT_EQ(posts.back(), std::make_pair(WPARAM{uninstall::kProgressDone}, LPARAM{1}));
  Reboot();
  EXPECT_TRUE(uninstall::FinishAfterRestart());
  ExpectGolden(Diff(before, Dump()), std::string("no-printer-") + GetParam());
  EXPECT_FALSE(install::IsModelDriverInstalled("Hadrel RV4400"));
}

// After the restart the pass leaves the driver of a printer of the model added meanwhile.
TEST_P(Worker, ThePassAfterTheRestartKeepsADriverInUseAgain) {
  if (!Kind(3)) return;
  ASSERT_TRUE(Install("Office", "LPT1:"));
  Run(JobFor("Office"));
  Reboot();
  ASSERT_TRUE(Install("Reception", "LPT2:")) << testing::PrintToString(Boxes());
  EXPECT_TRUE(uninstall::FinishAfterRestart());
  EXPECT_FALSE(uninstall::RunKeyEntry(uninstall::kRunQuery));
  EXPECT_TRUE(install::IsModelDriverInstalled("Hadrel RV4400"));
  EXPECT_TRUE(Exists("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\RV442dr.dll"));
  // Without the Run value a start is a normal one.
  EXPECT_FALSE(uninstall::FinishAfterRestart());
}

INSTANTIATE_TEST_SUITE_P(OsVersions, Worker, ::testing::ValuesIn(kAllOs),
                         [](const auto& info) { return std::string("os") + info.param; });

}  // namespace
}  // namespace uninstalltest
