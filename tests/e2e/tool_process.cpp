#include "tool_process.h"

#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rvtest {
namespace {

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  static std::atomic<int> counter{0};
  auto stem = std::filesystem::temp_directory_path() /
              ("rv-tool-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  outFile_ = stem.string() + ".out";
  errFile_ = stem.string() + ".err";
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.push_back(*e);
  for (auto& extra : env) {
    auto name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    environment.push_back(extra);
  }
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    int out = open(outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
}

ToolProcess::ToolProcess(ToolProcess&& other) noexcept
    : pid_(other.pid_), outFile_(std::move(other.outFile_)), errFile_(std::move(other.errFile_)) {
  other.pid_ = -1;
}

ToolProcess::~ToolProcess() {
  if (pid_ > 0) Wait();
}

bool ToolProcess::Ended() {
  if (pid_ <= 0) return true;
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

void ToolProcess::Kill(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

ToolOutcome ToolProcess::Wait() {
  ToolOutcome outcome;
  if (pid_ <= 0) return outcome;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.out = Slurp(outFile_);
  outcome.err = Slurp(errFile_);
  std::error_code ec;
  std::filesystem::remove(outFile_, ec);
  std::filesystem::remove(errFile_, ec);
  return outcome;
}

std::string Describe(const ToolOutcome& o) {
  return "exit " + std::to_string(o.exitCode) + " signal " + std::to_string(o.signal) + "\nstdout: " + o.out +
         "\nstderr: " + o.err;
}

void ToolMachineTest::SetUp() {
  MachineTest::SetUp();
  auto added = Rvmachine({"add-printer", "--package", (BuildDir() / "package").string()});
  ASSERT_EQ(added.exitCode, 0) << Describe(added);
}

void ToolMachineTest::MoveMachineTo(const std::filesystem::path& root) {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
  root_ = root;
  Recreate("xp");
  auto added = Rvmachine({"add-printer", "--package", (BuildDir() / "package").string()});
  ASSERT_EQ(added.exitCode, 0) << Describe(added);
}

ToolOutcome ToolMachineTest::Rvprint(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return RunOnMachine(RVPRINT, args, env);
}

ToolOutcome ToolMachineTest::Rvmachine(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return RunOnMachine(RVMACHINE, args, env);
}

ToolOutcome ToolMachineTest::RunOnMachine(const std::string& tool, const std::vector<std::string>& args,
                                          std::vector<std::string> env) {
  std::vector<std::string> argv = {tool};
  argv.insert(argv.end(), args.begin(), args.end());
  env.push_back("RV_MACHINE=" + root_.string());
  return RunTool(argv, env);
}

namespace {

std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(folder, ec)) files[e.path().filename().string()] = Slurp(e.path());
  return files;
}

}  // namespace

std::map<std::string, std::string> ToolMachineTest::PortFiles(const std::string& folder) const {
  return FilesIn(root_ / "ports" / folder);
}

std::map<std::string, std::string> ToolMachineTest::SpoolFiles() const {
  return FilesIn(winplat::ResolveWinPath(winplat::Machine().systemDir + u"\\spool\\PRINTERS")->host);
}

}  // namespace rvtest
