#include "program_fixture.h"

#include <system_tools.h>
#include <win/process.h>
#include <win/sync.h>
#include <winplat/machine/paths.h>
#include <winplat/sync/waitable.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace setest {

namespace fs = std::filesystem;

void ProgramTest::SetUp() {
  MachineTest::SetUp();
  std::string error;
  ASSERT_TRUE(rundll32::InstallSystemTools(SYSTEM_TOOLS_DIR, &error)) << error;
}

fs::path ProgramTest::Host(const std::string& winPath) {
  auto p = winplat::ResolveWinPathA(winPath.c_str());
  EXPECT_TRUE(p) << winPath;
  return p ? p->host : fs::path();
}

void ProgramTest::Place(const fs::path& from, const std::string& winPath) {
  fs::path host = Host(winPath);
  fs::create_directories(host.parent_path());
  fs::copy_file(from, host, fs::copy_options::overwrite_existing);
}

HANDLE ProgramTest::Start(const std::string& line, const char* cwd) {
  std::string buffer = line;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, cwd, &si, &pi))
    return nullptr;
  winplat::CloseKernelObject(pi.hThread);
  return pi.hProcess;
}

long long ProgramTest::Finish(HANDLE process, DWORD timeoutMs) {
  if (!process) return -1;
  long long result = -1;
  DWORD code = 0;
  if (WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code)) result = code;
  winplat::CloseKernelObject(process);
  return result;
}

long long ProgramTest::Run(const std::string& line, std::string* errors) {
  // The child inherits our stderr; point it at a file while the child starts.
  fs::path captured = root_ / "stderr.txt";
  fflush(stderr);
  int saved = dup(2);
  int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, 2);
  close(file);
  HANDLE process = Start(line);
  dup2(saved, 2);
  close(saved);
  long long code = Finish(process);
  if (errors) {
    std::ifstream in(captured);
    std::stringstream text;
    text << in.rdbuf();
    *errors = text.str();
  }
  return code;
}

}  // namespace setest
