#include <win/process.h>
#include <winplat/text/codepage.h>
#include <winplat/process/command_line.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/process/process_registry.h>
#include <winplat/text/text.h>
#include <winplat/sync/thread_object.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace winplat {
namespace {

namespace fs = std::filesystem;

// What became of a child this process started. waitpid tells it once, so every handle to the
// child shares this.
struct ChildState {
  uint64_t start = 0;
  bool ended = false;
  DWORD code = 0;
};
std::mutex g_childLock;
std::map<int, std::shared_ptr<ChildState>>& Children() {
  static auto* children = new std::map<int, std::shared_ptr<ChildState>>();
  return *children;
}

class ProcessObject : public Waitable {
 public:
  ProcessObject(int pid, uint64_t start, std::shared_ptr<ChildState> child)
      : pid_(pid), start_(start), child_(std::move(child)) {}
  HandleKind Kind() const override { return HandleKind::Process; }
  bool Polled() const override { return !IsSelf(); }
  std::string Key() const override { return "process:" + std::to_string(pid_) + "." + std::to_string(start_); }
  bool Ready(const std::shared_ptr<ThreadRecord>&, uint64_t) override { return Ended(); }
  bool Acquire(const std::shared_ptr<ThreadRecord>&, uint64_t) override { return false; }

  int Pid() const { return pid_; }
  uint64_t Start() const { return start_; }
  bool IsSelf() const { return pid_ == getpid(); }

  bool Ended() {
    if (IsSelf()) return false;
    if (!child_) return ProcessStartTime(pid_) != start_;
    std::lock_guard guard(g_childLock);
    if (child_->ended) return true;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return false;
    child_->ended = true;
    // ExitProcess and TerminateProcess record the full 32-bit code; the host status holds a byte.
    if (auto recorded = RecordedExitCode(pid_, start_)) {
      child_->code = *recorded;
    } else if (r == pid_ && WIFEXITED(status)) {
      child_->code = static_cast<DWORD>(WEXITSTATUS(status));
    } else if (r == pid_ && WIFSIGNALED(status)) {
      child_->code = 128 + static_cast<DWORD>(WTERMSIG(status));
    }
    return true;
  }

  DWORD ExitCode() {
    if (!Ended()) return STILL_ACTIVE;
    if (child_) {
      std::lock_guard guard(g_childLock);
      return child_->code;
    }
    return RecordedExitCode(pid_, start_).value_or(0);
  }

 private:
  int pid_;
  uint64_t start_;
  std::shared_ptr<ChildState> child_;
};

// The main thread of a started process: signalled when the process ends.
class ProcessThread : public ThreadObject {
 public:
  explicit ProcessThread(std::shared_ptr<ProcessObject> process) : process_(std::move(process)) {}
  bool Polled() const override { return true; }
  std::string Key() const override { return "thread:" + process_->Key(); }
  DWORD Id() const override { return static_cast<DWORD>(process_->Pid()); }
  bool Ended() override { return process_->Ended(); }
  DWORD ExitCode() override { return process_->ExitCode(); }
  DWORD Resume() override { return 0; }  // started running: CREATE_SUSPENDED is not kept
  BOOL Terminate(DWORD) override {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }

 private:
  std::shared_ptr<ProcessObject> process_;
};

constexpr uint32_t kCurrentProcessId = 0xFFFFFFFF;

std::shared_ptr<ProcessObject> SelfObject() {
  return std::make_shared<ProcessObject>(getpid(), ProcessStartTime(getpid()), nullptr);
}

std::shared_ptr<ProcessObject> LookupProcess(HANDLE h) {
  if (HandleId(h) == kCurrentProcessId) return SelfObject();
  return LookupHandle<ProcessObject>(h, HandleKind::Process);
}

bool HasExtension(std::u16string_view name) {
  size_t slash = name.find_last_of(u"\\/");
  size_t dot = name.rfind(u'.');
  return dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash);
}

bool IsRegularFile(const HostPath& p) {
  std::error_code ec;
  return p.exists && fs::is_regular_file(p.host, ec);
}

// Looks a program name up as CreateProcess does: a name with a path against the current
// folder, a bare name in the program's own folder, the current folder, the system folder and
// the Windows folder.
std::optional<HostPath> FindProgram(std::u16string name, bool appendExe) {
  if (name.empty()) return std::nullopt;
  if (appendExe && !HasExtension(name)) name += u".exe";
  if (name.find_first_of(u"\\/:") != std::u16string::npos) {
    auto p = ResolveWinPath(name);
    if (p && IsRegularFile(*p)) return p;
    return std::nullopt;
  }
  std::vector<std::u16string> folders;
  std::u16string own = OwnExePath();
  if (own.find(u'\\') != std::u16string::npos) folders.push_back(WinParent(own));
  folders.push_back(CurrentWinDirectory());
  folders.push_back(Machine().systemDir);
  folders.push_back(Machine().windowsDir);
  for (auto& folder : folders) {
    auto p = ResolveWinPath(folder + u"\\" + name);
    if (p && IsRegularFile(*p)) return p;
  }
  return std::nullopt;
}

bool IsElf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  return in.gcount() == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

bool IsOwnVariable(std::string_view entry) {
  for (std::string_view name : {"RV_MACHINE=", "RV_CMDLINE=", "RV_CWD="})
    if (entry.substr(0, name.size()) == name) return true;
  return false;
}

// The child's environment: this one's (or the block given), plus the machine, the Windows
// command line and the current folder.
std::vector<std::string> ChildEnvironment(const void* block, bool unicode, const std::u16string& commandLine,
                                          const std::u16string& cwd) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!IsOwnVariable(*e)) env.emplace_back(*e);
  if (block) {
    // The block's variables replace ours of the same name; the host's own stay so that the
    // program can run at all.
    std::vector<std::string> given;
    if (unicode) {
      for (auto* p = static_cast<const WCHAR*>(block); *p; p += WideLength(p) + 1) given.push_back(ToUtf8(WideView(p)));
    } else {
      for (auto* p = static_cast<const char*>(block); *p; p += strlen(p) + 1) given.push_back(ToUtf8(AnsiToWide(p)));
    }
    for (auto& g : given) {
      if (IsOwnVariable(g)) continue;
      std::string name = g.substr(0, g.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
      env.push_back(g);
    }
  }
  env.push_back("RV_MACHINE=" + Machine().root.string());
  env.push_back("RV_CMDLINE=" + ToUtf8(commandLine));
  env.push_back("RV_CWD=" + ToUtf8(cwd));
  return env;
}

BOOL CreateProcessImpl(const std::u16string* application, const std::u16string* commandLineIn, const void* environment,
                       bool unicodeEnvironment, const std::u16string* currentDirectory, LPPROCESS_INFORMATION info) {
  if ((!application && !commandLineIn) || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string commandLine = commandLineIn ? *commandLineIn : *application;
  std::optional<HostPath> program;
  if (application) {
    program = FindProgram(*application, false);
  } else {
    for (auto& candidate : ProgramCandidates(commandLine))
      if ((program = FindProgram(candidate, true))) break;
  }
  if (!program) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (!IsElf(program->host)) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return FALSE;
  }
  std::u16string cwd = CurrentWinDirectory();
  if (currentDirectory) {
    auto dir = ResolveWinPath(*currentDirectory);
    std::error_code ec;
    if (!dir || !dir->exists || !fs::is_directory(dir->host, ec)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
    cwd = dir->winPath;
  }
  // Every file of a Windows machine can be run; a copied program may have lost its mode bits.
  std::error_code ec;
  auto perms = fs::status(program->host, ec).permissions();
  if (!ec && (perms & fs::perms::owner_exec) == fs::perms::none)
    fs::permissions(program->host, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);

  std::vector<std::string> args;
  for (auto& a : SplitCommandLine(commandLine)) args.push_back(ToUtf8(a));
  if (args.empty()) args.push_back(ToUtf8(program->winPath));
  auto env = ChildEnvironment(environment, unicodeEnvironment, commandLine, cwd);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  std::string hostPath = program->host.string();
  int rc = posix_spawn(&pid, hostPath.c_str(), nullptr, nullptr, argv.data(), envp.data());
  if (rc != 0) {
    SetLastError(rc == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A quick child may already have ended: a zombie keeps its start time until reaped.
  uint64_t start = ChildStartTime(pid);
  auto child = std::make_shared<ChildState>();
  child->start = start;
  {
    std::lock_guard guard(g_childLock);
    Children()[pid] = child;
  }
  if (start != 0) RegisterProcess(pid, getpid(), start, program->winPath);
  auto process = std::make_shared<ProcessObject>(pid, start, child);
  info->hProcess = AddHandle<HANDLE>(process);
  info->hThread = AddHandle<HANDLE>(std::make_shared<ProcessThread>(process));
  info->dwProcessId = static_cast<DWORD>(pid);
  info->dwThreadId = static_cast<DWORD>(pid);  // a host process's main thread has its pid
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

std::optional<std::u16string> Wide(const char* text) {
  if (!text) return std::nullopt;
  return AnsiToWide(text);
}
std::optional<std::u16string> Wide(const WCHAR* text) {
  if (!text) return std::nullopt;
  return std::u16string(WideView(text));
}
template <class T>
const T* Ptr(const std::optional<T>& o) {
  return o ? &*o : nullptr;
}

[[noreturn]] void EndThisProcess(UINT code, bool orderly) {
  BeginProcessExit();
  std::error_code ec;
  if (fs::is_directory(Machine().RunDir(), ec)) RecordExitCode(getpid(), ProcessStartTime(getpid()), code);
  fflush(nullptr);
  if (orderly) std::exit(static_cast<int>(code));
  _exit(static_cast<int>(code));
}

}  // namespace
}  // namespace winplat

using namespace winplat;

BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                           BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA,
                           LPPROCESS_INFORMATION lpProcessInformation) {
  ThreadCheckpoint();
  auto app = Wide(lpApplicationName), cmd = Wide(lpCommandLine), cwd = Wide(lpCurrentDirectory);
  return CreateProcessImpl(Ptr(app), Ptr(cmd), lpEnvironment, (dwCreationFlags & CREATE_UNICODE_ENVIRONMENT) != 0,
                           Ptr(cwd), lpProcessInformation);
}

BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                           BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW,
                           LPPROCESS_INFORMATION lpProcessInformation) {
  ThreadCheckpoint();
  auto app = Wide(lpApplicationName), cmd = Wide(lpCommandLine), cwd = Wide(lpCurrentDirectory);
  return CreateProcessImpl(Ptr(app), Ptr(cmd), lpEnvironment, (dwCreationFlags & CREATE_UNICODE_ENVIRONMENT) != 0,
                           Ptr(cwd), lpProcessInformation);
}

UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT) {
  if (!lpCmdLine) return 0;
  std::string line = lpCmdLine;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) {
    DWORD error = GetLastError();
    if (error == ERROR_BAD_EXE_FORMAT) return ERROR_BAD_FORMAT;
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? error : 0;
  }
  CloseKernelObject(pi.hThread);
  CloseKernelObject(pi.hProcess);
  return 33;
}

void WINAPI ExitProcess(UINT uExitCode) { EndThisProcess(uExitCode, true); }

BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  auto process = LookupProcess(hProcess);
  if (!process) return FALSE;
  if (process->IsSelf()) EndThisProcess(uExitCode, false);
  if (process->Ended()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  RecordExitCode(process->Pid(), process->Start(), uExitCode);
  if (kill(process->Pid(), SIGKILL) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  auto process = LookupProcess(hProcess);
  if (!process) return FALSE;
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpExitCode = process->ExitCode();
  return TRUE;
}

HANDLE WINAPI GetCurrentProcess(void) { return MakeHandle<HANDLE>(kCurrentProcessId); }

BOOL WINAPI GetProcessAffinityMask(HANDLE hProcess, PDWORD_PTR lpProcessAffinityMask,
                                   PDWORD_PTR lpSystemAffinityMask) {
  if (!lpProcessAffinityMask || !lpSystemAffinityMask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto process = LookupProcess(hProcess);
  if (!process) return FALSE;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(process->Pid(), sizeof set, &set) != 0) {
    SetLastError(errno == ESRCH ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  const unsigned bits = static_cast<unsigned>(8 * sizeof(DWORD_PTR));
  DWORD_PTR mask = 0;
  for (unsigned cpu = 0; cpu < bits; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= DWORD_PTR(1) << cpu;
  const unsigned all = online > 0 && static_cast<unsigned long>(online) < bits ? static_cast<unsigned>(online) : bits;
  *lpSystemAffinityMask = all == bits ? ~DWORD_PTR(0) : (DWORD_PTR(1) << all) - 1;
  *lpProcessAffinityMask = mask & *lpSystemAffinityMask;
  return TRUE;
}

DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

HANDLE WINAPI OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
  int pid = static_cast<int>(dwProcessId);
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (pid == getpid()) return AddHandle<HANDLE>(SelfObject());
  std::shared_ptr<ChildState> child;
  {
    std::lock_guard guard(g_childLock);
    auto it = Children().find(pid);
    if (it != Children().end()) child = it->second;
  }
  // An ended child can still be opened while this process remembers it.
  if (child) return AddHandle<HANDLE>(std::make_shared<ProcessObject>(pid, child->start, child));
  uint64_t start = ProcessStartTime(pid);
  if (start == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return AddHandle<HANDLE>(std::make_shared<ProcessObject>(pid, start, nullptr));
}
