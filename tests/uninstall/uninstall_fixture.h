// A machine of one Windows version with the package laid out as the CD and the installer's
// headless run at hand; the uninstaller's own path set to the install folder's program, and
// the machine's dump as lines for before-and-after comparisons.
#pragma once

#include <machine_fixture.h>
#include <uninstall_job.h>

#include <win/windows.h>
#include <winplat/user/user_testing.h>

#include <functional>
#include <string>
#include <vector>

namespace uninstalltest {

constexpr char kOwnPath[] = "C:\\Program Files\\Hadrel\\Office\\RV44UIS.exe";

class UninstallTest : public rvtest::MachineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Os() const override { return GetParam(); }
  void SetUp() override;
  void TearDown() override;

  // Installs a printer as the wizard's headless run does: true when the install thread
  // finished. `observer` sees the thread's progress posts.
  bool Install(const std::string& printer, const std::string& port,
               std::function<void(WPARAM, LPARAM)> observer = nullptr);
  // A printer of the model added through the spooler alone, beside the installation.
  static bool AddModelPrinter(const char* name, const char* port);
  // The job the dialog builds for the printer of the install folder.
  uninstall::UNINSTALL_JOB JobFor(const std::string& printer);
  // What Windows does at the restart: the delayed file operations and the services.
  void Reboot();

  std::vector<std::string> Dump();
  // The lines only one dump has: "- " gone, "+ " new.
  static std::vector<std::string> Diff(const std::vector<std::string>& before, const std::vector<std::string>& after);
  // Compares a diff with golden/<name>.diff (RV_UPDATE_GOLDEN=1 rewrites it).
  static void ExpectGolden(const std::vector<std::string>& diff, const std::string& name);
  static bool Exists(const std::string& path);
  // Writes a rendered window as a colour PNG under the build folder.
  static void WritePng(const winplat::user::testing::Image& image, const std::string& fileName);
  // The texts of the message boxes so far, as UTF-8.
  static std::vector<std::string> Boxes();
};

// Every Windows version the package knows.
inline const char* const kAllOs[] = {"98", "nt4", "xp", "vista", "me"};

}  // namespace uninstalltest
