// Programs of the machine started as processes: finding them, what they are handed, how
// they end, and how other processes see them.
#include <win/process.h>
#include <win/sync.h>
#include <winplat/machine/paths.h>
#include <winplat/process/process_registry.h>
#include <winplat/text/text.h>
#include <winplat/sync/waitable.h>

#include <gtest/gtest.h>
#include <machine_fixture.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <sched.h>

namespace {

namespace fs = std::filesystem;
using winplat::CloseKernelObject;

constexpr const char* kFolder = R"(C:\Program Files\RV Test)";

class Processes : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    Install(std::string(kFolder) + R"(\helper.exe)");
    Install(R"(C:\WINDOWS\system32\rvhelp.exe)");
    out_ = root_ / "report.txt";
    setenv("RV_TEST_OUT", out_.c_str(), 1);
  }

  // Copies the helper program to a Windows path of the machine, without its mode bits, as a
  // copy made by a setup program would be.
  void Install(const std::string& winPath) {
    auto p = winplat::ResolveWinPathA(winPath.c_str());
    ASSERT_TRUE(p);
    fs::create_directories(p->host.parent_path());
    fs::copy_file(RV_PROC_HELPER, p->host, fs::copy_options::overwrite_existing);
    fs::permissions(p->host, fs::perms::owner_read | fs::perms::owner_write);
  }

  // Starts a command line and waits for it; returns its exit code, or -1 if it did not start.
  long long Run(const std::string& line, DWORD* error = nullptr, const char* cwd = nullptr) {
    std::string buffer = line;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_FORCEOFFFEEDBACK;
    PROCESS_INFORMATION pi{};
    SetLastError(0);
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, cwd, &si,
                        &pi)) {
      if (error) *error = GetLastError();
      return -1;
    }
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    CloseKernelObject(pi.hThread);
    CloseKernelObject(pi.hProcess);
    return code;
  }

  std::vector<std::string> Report() {
    std::ifstream in(out_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path out_;
};

TEST_F(Processes, CommandLineFindsTheProgramAndReachesItAsGiven) {
  struct Case {
    const char* line;
    const char* args;
  } cases[] = {
      {R"("C:\Program Files\RV Test\helper.exe" report "a b")", "[report][a b]"},
      {R"(C:\Program Files\RV Test\helper.exe report x)", "[report][x]"},
      {R"(c:\program files\rv test\HELPER report)", "[report]"},
      {R"(rvhelp report)", "[report]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove(out_);
    ASSERT_EQ(Run(c.line), 0);
    auto report = Report();
    ASSERT_EQ(report.size(), 4u);
    EXPECT_EQ(report[0], c.line);
    EXPECT_EQ(report[1], R"(C:\WINDOWS)");
    EXPECT_EQ(report[2], c.args);
  }
  ASSERT_EQ(Run("rvhelp report", nullptr, kFolder), 0);
  EXPECT_EQ(Report()[1], kFolder);
}

TEST_F(Processes, EarlierBlankSplitWinsForAnUnquotedPath) {
  Install(R"(C:\Program Files\RV.exe)");
  fs::remove(out_);
  ASSERT_EQ(Run(R"(C:\Program Files\RV Test\helper.exe report)"), 0);
  auto report = Report();
  ASSERT_EQ(report.size(), 4u);
  EXPECT_EQ(report[0], R"(C:\Program Files\RV Test\helper.exe report)");
  EXPECT_EQ(report[3], R"(C:\Program Files\RV.exe)");
}

TEST_F(Processes, StartFailuresSayWhy) {
  auto text = winplat::ResolveWinPathA(R"(C:\Program Files\RV Test\notes.exe)");
  std::ofstream(text->host) << "not a program";
  struct Case {
    const char* line;
    const char* cwd;
    DWORD error;
  } cases[] = {
      {R"(C:\Program Files\RV Test\missing.exe)", nullptr, ERROR_FILE_NOT_FOUND},
      {"nosuchprogram report", nullptr, ERROR_FILE_NOT_FOUND},
      {R"("C:\Program Files\RV Test")", nullptr, ERROR_FILE_NOT_FOUND},
      {R"("C:\Program Files\RV Test\notes.exe")", nullptr, ERROR_BAD_EXE_FORMAT},
      {"rvhelp report", R"(C:\no\such\folder)", ERROR_DIRECTORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    DWORD error = 0;
    EXPECT_EQ(Run(c.line, &error, c.cwd), -1);
    EXPECT_EQ(error, c.error);
  }
  EXPECT_GT(WinExec("rvhelp return 0", 0), 31u);
  EXPECT_EQ(WinExec("nosuchprogram", 0), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(WinExec(R"("C:\Program Files\RV Test\notes.exe")", 0), static_cast<UINT>(ERROR_BAD_FORMAT));
}

TEST_F(Processes, ExitCodesReachTheParent) {
  struct Case {
    const char* line;
    DWORD code;
  } cases[] = {
      {"rvhelp exit 7", 7}, {"rvhelp return 3", 3}, {"rvhelp exit 300", 300}, {"rvhelp exit 259", 259},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Run(c.line), c.code);
  }
}

struct Sleeper {
  PROCESS_INFORMATION pi{};
  bool Start() {
    char line[] = "rvhelp sleep";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    return CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  }
  void Close() {
    CloseKernelObject(pi.hThread);
    CloseKernelObject(pi.hProcess);
  }
};

TEST_F(Processes, RunningProcessIsStillActiveUntilTerminated) {
  Sleeper s;
  ASSERT_TRUE(s.Start());
  DWORD code = 0;
  EXPECT_EQ(WaitForSingleObject(s.pi.hProcess, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(GetExitCodeProcess(s.pi.hProcess, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  HANDLE opened = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, s.pi.dwProcessId);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(TerminateProcess(opened, 42));
  EXPECT_EQ(WaitForSingleObject(s.pi.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(GetExitCodeProcess(opened, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(GetExitCodeProcess(s.pi.hThread, &code) || GetExitCodeThread(s.pi.hThread, &code));
  EXPECT_EQ(code, 42u);
  SetLastError(0);
  EXPECT_FALSE(TerminateProcess(opened, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseKernelObject(opened);
  s.Close();

  SetLastError(0);
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
}

std::vector<PROCESSENTRY32> Snapshot() {
  std::vector<PROCESSENTRY32> found;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_NE(snap, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 pe{};
  pe.dwSize = sizeof pe;
  for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe)) found.push_back(pe);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  CloseKernelObject(snap);
  return found;
}

TEST_F(Processes, SnapshotListsTheMachinesRunningProcesses) {
  struct Case {
    const char* os;
    const char* name;
  } cases[] = {{"xp", "rvhelp.exe"}, {"98", R"(C:\WINDOWS\SYSTEM\rvhelp.exe)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os);
    Recreate(c.os);
    Install(std::string(winplat::ToUtf8(winplat::FullWinPath(u"C:\\WINDOWS").value())) +
            (std::string(c.os) == "98" ? R"(\SYSTEM\rvhelp.exe)" : R"(\system32\rvhelp.exe)"));
    Sleeper s;
    ASSERT_TRUE(s.Start());
    auto find = [&](const std::vector<PROCESSENTRY32>& list) -> const PROCESSENTRY32* {
      for (auto& pe : list)
        if (pe.th32ProcessID == s.pi.dwProcessId) return &pe;
      return nullptr;
    };
    auto list = Snapshot();
    const PROCESSENTRY32* child = find(list);
    ASSERT_TRUE(child);
    EXPECT_STREQ(child->szExeFile, c.name);
    EXPECT_EQ(child->th32ParentProcessID, GetCurrentProcessId());
    bool self = false;
    for (auto& pe : list) self |= pe.th32ProcessID == GetCurrentProcessId();
    EXPECT_TRUE(self);

    TerminateProcess(s.pi.hProcess, 1);
    WaitForSingleObject(s.pi.hProcess, 30000);
    EXPECT_FALSE(find(Snapshot()));
    s.Close();
  }
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 small{};
  small.dwSize = sizeof small - 1;
  SetLastError(0);
  EXPECT_FALSE(Process32First(snap, &small));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  CloseKernelObject(snap);
}

TEST_F(Processes, NamedMutexHeldByAnotherProcessExistsAndIsWaitedOn) {
  struct Case {
    const char* mode;
    DWORD result;
  } cases[] = {{"release", WAIT_OBJECT_0}, {"abandon", WAIT_ABANDONED}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "RvReady");
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, "RvGo");
    std::string line = std::string("rvhelp hold-mutex RvInstance RvReady RvGo ") + c.mode;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WaitForSingleObject(ready, 30000), static_cast<DWORD>(WAIT_OBJECT_0));

    HANDLE mutex = CreateMutexA(nullptr, TRUE, "RvInstance");
    ASSERT_TRUE(mutex);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(mutex, 30000), c.result);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    for (HANDLE h : {mutex, ready, go, pi.hThread, pi.hProcess}) CloseKernelObject(h);
  }
}

TEST(ProcessAffinity, TheMaskIsTheHostsAndWithinTheSystemsProcessors) {
  DWORD_PTR mine = 0, all = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &mine, &all));
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(std::popcount(mine), std::min(CPU_COUNT(&set), static_cast<int>(8 * sizeof(DWORD_PTR))));
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(mine & ~all, 0u);

  SetLastError(0);
  EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), nullptr, &all));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetProcessAffinityMask(nullptr, &mine, &all));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
