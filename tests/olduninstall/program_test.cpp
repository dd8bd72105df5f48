// OldUnInstall.exe run as a process of an XP machine with the previous model and the RV4400
// installed: what the machine's dump shows it removed, and the RV4400 printing afterwards.
#include <model_printer.h>
#include <previous_model.h>
#include <rvjob/job_stream.h>
#include <winplat/machine/dump.h>
#include <winplat/spooler/spooler_testing.h>

#include <fstream>
#include <set>
#include <sstream>

#include "olduninstall_fixture.h"

namespace olduninstalltest {
namespace {

constexpr char kFolder[] = "C:\\Temp\\RV4400";
constexpr DWORD kDllNotFound = 0xC0000135;

class OldUnInstallProgram : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(rvinstall::InstallPreviousModel(&error)) << error;
    ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::BuildDir() / "package", u"RV4400", u"LPT2:", &error)) << error;
    CopyFromPackage("OldUnInstall.exe", std::string(kFolder) + "\\OldUnInstall.exe");
  }
  static std::vector<std::string> Dump() {
    std::ostringstream out;
    winplat::DumpMachine(out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static DWORD Run() {
    std::string line = std::string("\"") + kFolder + "\\OldUnInstall.exe\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
  }
};

// The lines only one of the dumps has, "-" for gone and "+" for new, in the dumps' order.
std::vector<std::string> Diff(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::multiset<std::string> a(after.begin(), after.end()), b(before.begin(), before.end());
  std::vector<std::string> diff;
  for (auto& line : before)
    if (!a.count(line)) diff.push_back("- " + line);
  for (auto& line : after)
    if (!b.count(line)) diff.push_back("+ " + line);
  return diff;
}

std::vector<std::string> Golden(const std::string& name) {
  std::ifstream in(std::string(GOLDEN_DIR) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(OldUnInstallProgram, RemovesThePreviousModelAndTheRV4400StillPrints) {
  CopyFromPackage("judge.dll", std::string(kFolder) + "\\judge.dll");
  auto before = Dump();
  EXPECT_EQ(Run(), 1u);
  auto diff = Diff(before, Dump());
  auto golden = Golden("xp_removal.diff");
  if (diff != golden) {
    std::ofstream out(rvtest::BuildDir() / "olduninstall_xp_removal.diff");
    for (auto& line : diff) out << line << "\n";
  }
  EXPECT_EQ(diff, golden) << "the dump's difference is in " << (rvtest::BuildDir() / "olduninstall_xp_removal.diff");

  const auto printed = winplat::spooler::PortOutput(u"LPT2:").size();
  std::string command = "RV_MACHINE='" + root_.string() + "' '" RVPRINT "' --printer RV4400 --resolution 300";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  auto files = winplat::spooler::PortOutput(u"LPT2:");
  ASSERT_EQ(files.size(), printed + 1);
  std::ifstream in(files.back(), std::ios::binary);
  std::vector<BYTE> stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto check = rvjob::CheckJob(stream);
  ASSERT_FALSE(check.fault) << check.fault->message;
  EXPECT_EQ(check.job.pages.size(), 1u);
}

// The loader finds no judge.dll: the program does not start, and the machine stays as it was.
TEST_F(OldUnInstallProgram, WithoutJudgeTheProgramDoesNotStart) {
  auto before = Dump();
  // The machine's processes pass on the low byte of an exit code, as a Linux process does.
  EXPECT_EQ(Run(), kDllNotFound & 0xFF);
  EXPECT_EQ(Diff(before, Dump()), std::vector<std::string>{});
}

}  // namespace
}  // namespace olduninstalltest
