/*
 * Gives the uninstall tests a prepared machine: each test lays the package out at C:\CD, points
 * the installer there and sets the program's own path, and teardown clears that path and the
 * recorded dialogs. Install runs the installer's worker with fixed wizard answers, while
 * AddModelPrinter and JobFor build the printer state the steps read. Dump and Diff turn the
 * machine into lines so a test compares before and after, and ExpectGolden checks such a
 * difference against a stored file. Reboot applies the file operations left pending, then boots
 * the session.
 */
#include "uninstall_fixture.h"

#include <machine_dump.h>
#include <install_paths.h>
#include <install_state.h>
#include <install_worker.h>
#include <package_layout.h>
#include <uninstall_names.h>
#include <uninstall_app.h>
#include <uninstall_steps.h>

#include <afxwin.h>
#include <rvpng/png_writer.h>
#include <winplat/files/pending_file_ops.h>
#include <winplat/shell/shell_session.h>
#include <winplat/text/text.h>
#include <winplat/user/user_testing.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

// The program's application object: tests run its start in this process.
CUnInstallApp theApp;

namespace uninstalltest {

void UninstallTest::SetUp() {
  MachineTest::SetUp();
  // Initializes MFC for this process, so the application object's start can run in the tests.
  AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL);
  winplat::user::testing::ClearRecords();
  std::string error;
  // Every later step needs the package files under C:\CD, so a failed layout stops the test with
  // its error text.
  ASSERT_TRUE(rvinstall::LayOutPackage(rvtest::BuildDir() / "package", u"C:\\CD", &error)) << error;
  install::SetSourceFolder("C:\\CD");
  uninstall::SetOwnPathForTesting(kOwnPath);
}

void UninstallTest::TearDown() {
  // Clears whatever path a test set, so the next test starts again from kOwnPath.
  uninstall::SetOwnPathForTesting("");
  winplat::user::testing::ClearRecords();
  MachineTest::TearDown();
}

bool UninstallTest::Install(const std::string& printer, const std::string& port,
                            std::function<void(WPARAM, LPARAM)> observer) {
  // Fixes every answer but printer and port, so each install takes the same route;
  // installSucceeded starts false.
  auto& w = install::Wizard();
  w.printerName = printer;
  w.connection = 1;
  w.portName = port;
  w.makeDefault = false;
  w.shared = false;
  w.renameNeeded = false;
  w.installSucceeded = false;
  install::InstallJob job;
  job.osClass = install::GetOsClass();
  job.observer = std::move(observer);
  // Only a worker result of 1 counts as success.
  return install::InstallWorker(&job) == 1;
}

bool UninstallTest::AddModelPrinter(const char* name, const char* port) {
  PRINTER_INFO_2A info = {};
  info.pPrinterName = const_cast<char*>(name);
  info.pPortName = const_cast<char*>(port);
  info.pDriverName = const_cast<char*>(uninstall::kModelDriver);
  info.pPrintProcessor = const_cast<char*>("WinPrint");
  info.pDatatype = const_cast<char*>("RAW");
  HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (h) ClosePrinter(h);
  return h != nullptr;
}

// Port name and flags are looked up only when a model printer exists and this printer is one of
// them; otherwise they keep the job's initial values.
uninstall::UNINSTALL_JOB UninstallTest::JobFor(const std::string& printer) {
  uninstall::UNINSTALL_JOB job;
  lstrcpynA(job.printerName, printer.c_str(), sizeof job.printerName);
  job.printerCount = uninstall::ListModelPrinters(uninstall::kModelDriver, nullptr, 0);
  job.printerExists = uninstall::ModelPrinterExists(uninstall::kModelDriver, printer.c_str());
  if (job.printerCount && job.printerExists) uninstall::GetPrinterPortInfo(printer.c_str(), job.portName, &job.portFlags);
  return job;
}

void UninstallTest::Reboot() {
  winplat::ApplyPendingFileOperations();
  winplat::session::Boot();
}

std::vector<std::string> UninstallTest::Dump() {
  std::vector<std::string> lines;
  std::istringstream in(rvtest::MachineDumpWithoutFileSizes());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> UninstallTest::Diff(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  // Compares by presence, not order or count: before {a, b} and after {b, c} give {"- a", "+ c"},
  // and a line merely repeated in after is not reported.
  std::multiset<std::string> a(after.begin(), after.end()), b(before.begin(), before.end());
  std::vector<std::string> diff;
  for (auto& line : before)
    if (!a.count(line)) diff.push_back("- " + line);
  for (auto& line : after)
    if (!b.count(line)) diff.push_back("+ " + line);
  return diff;
}

void UninstallTest::ExpectGolden(const std::vector<std::string>& diff, const std::string& name) {
  std::string file = std::string(GOLDEN_DIR) + "/" + name + ".diff";
  const char* update = std::getenv("RV_UPDATE_GOLDEN");
  // Only a value starting with '1' rewrites the file; it is then read back, so the update run
  // compares against what it just wrote.
  if (update && *update == '1') {
    std::ofstream out(file, std::ios::trunc);
    for (auto& line : diff) out << line << "\n";
  }
  // A missing golden file reads as empty and matches only an empty diff.
  std::ifstream in(file);
  std::vector<std::string> golden;
  for (std::string line; std::getline(in, line);) golden.push_back(line);
  EXPECT_EQ(diff, golden) << "what the uninstallation leaves changed (" << file
                          << "); review, then rerun with RV_UPDATE_GOLDEN=1";
}

// Any attributes count, so a folder exists too.
bool UninstallTest::Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void UninstallTest::WritePng(const winplat::user::testing::Image& image, const std::string& fileName) {
  rvpng::RgbImage png{static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height), image.pixels.data(),
                      static_cast<size_t>(image.width)};
  std::string error;
  // A failed write fails the test with the writer's error.
  EXPECT_TRUE(rvpng::Write((rvtest::BuildDir() / fileName).string(), png, &error)) << error;
}

std::vector<std::string> UninstallTest::Boxes() {
  std::vector<std::string> texts;
  for (auto& box : winplat::user::testing::MessageBoxes()) texts.push_back(winplat::ToUtf8(box.text));
  return texts;
}

}  // namespace uninstalltest
