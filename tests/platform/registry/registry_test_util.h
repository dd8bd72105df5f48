// Helpers of the registry suites.
#pragma once

#include <win/registry.h>
#include <winplat/machine/machine.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace regtest {

struct ChildResult {
  int exitCode = -1;
  std::string out;
};

// Runs the helper program with RV_MACHINE inherited from this process.
inline ChildResult RunChild(const std::vector<std::string>& args) {
  std::vector<std::string> all = {REG_CHILD};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  ChildResult result;
  if (pipe(fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc == 0) {
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(fds[0]);
  return result;
}

// Turns the machine's user into one without administrator rights.
inline void DropAdmin() {
  winplat::MachineConfig config = winplat::Machine();
  config.isAdmin = false;
  std::string error;
  ASSERT_TRUE(winplat::WriteMachineIni(config, &error)) << error;
  winplat::ReloadMachine();
}

// Closes a key at the end of a scope.
struct KeyHolder {
  HKEY key = nullptr;
  ~KeyHolder() {
    if (key) RegCloseKey(key);
  }
  HKEY* operator&() { return &key; }
  operator HKEY() const { return key; }
};

inline std::vector<BYTE> Bytes(const std::u16string& text) {
  std::vector<BYTE> out;
  for (char16_t c : text) {
    out.push_back(static_cast<BYTE>(c & 0xFF));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
  return out;
}

}  // namespace regtest
