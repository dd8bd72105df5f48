// The machine's running processes, kept under run/processes so that every process of the
// machine sees the others (Toolhelp snapshots, named objects left by a process that died).
#pragma once

#include <win/base.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat {

// The kernel's start time of a live process; 0 when there is none (a zombie counts as dead).
// With the pid it names one process even when the pid is reused later.
uint64_t ProcessStartTime(int pid);
// The same for a child of this process that may already have ended (a zombie keeps its
// start time until it is reaped).
uint64_t ChildStartTime(int pid);
// "pid.start" of this process and "pid.start.tid" of one of its threads, as named objects
// record their holders and owners.
std::string ProcessKey();
std::string ThreadKey(DWORD tid);
bool ProcessKeyAlive(const std::string& key);
bool ThreadKeyAlive(const std::string& key);

struct RunningProcess {
  DWORD pid = 0;
  DWORD parentPid = 0;
  DWORD threads = 0;
  std::u16string exePath;  // Windows path inside the machine, else the host file's name
};
// The processes of the machine still running, by pid; entries of dead ones are dropped.
std::vector<RunningProcess> RunningProcesses();

// Adds a process to the machine's list (CreateProcess lists its child at once, before the
// child gets to list itself).
void RegisterProcess(int pid, int parentPid, uint64_t start, const std::u16string& exePath);
// The Windows path of this program, or the host file's name when it lies outside the machine.
std::u16string OwnExePath();

// A process's exit code as ExitProcess or TerminateProcess recorded it.
void RecordExitCode(int pid, uint64_t start, DWORD code);
std::optional<DWORD> RecordedExitCode(int pid, uint64_t start);

}  // namespace winplat
