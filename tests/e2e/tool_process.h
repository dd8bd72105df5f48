// The machine's tools run as their own processes, as a user runs them: started, waited for,
// their exit status, signal and output kept.
#pragma once

#include <machine_fixture.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace rvtest {

struct ToolOutcome {
  int exitCode = -1;  // -1 when the tool did not exit by itself
  int signal = 0;     // the signal that ended it, 0 when none
  std::string out, err;
};

class ToolProcess {
 public:
  // Starts argv[0] with the arguments; `env` entries ("NAME=value") are added to this
  // process's environment.
  ToolProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  ToolProcess(ToolProcess&& other) noexcept;
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;
  ~ToolProcess();
  ToolOutcome Wait();
  // Whether the tool has ended by now (it may still be waited for).
  bool Ended();
  void Kill(int signal);

 private:
  int pid_ = -1;
  std::filesystem::path outFile_, errFile_;
};

// A machine with the model's printer "RV4400" on LPT1:, added by `rvmachine add-printer`
// from the built package, and the tools to run on it.
class ToolMachineTest : public MachineTest {
 protected:
  void SetUp() override;
  // Recreates the machine in `root` (a mount point, say) with its printer.
  void MoveMachineTo(const std::filesystem::path& root);
  ToolOutcome Rvprint(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  ToolOutcome Rvmachine(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  ToolOutcome RunOnMachine(const std::string& tool, const std::vector<std::string>& args, std::vector<std::string> env);
  // File name to contents: the port's output, and the files of the spool folder.
  std::map<std::string, std::string> PortFiles(const std::string& folder = "LPT1") const;
  std::map<std::string, std::string> SpoolFiles() const;
};

// Text of an outcome for failure messages.
std::string Describe(const ToolOutcome& outcome);

inline ToolOutcome RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
  return ToolProcess(argv, env).Wait();
}

}  // namespace rvtest
