/*
 * Backs the Toolhelp process snapshot calls. CreateToolhelp32Snapshot copies the registry's list
 * of running processes into a handle object. Process32First and Process32Next then walk that fixed
 * list with a cursor, through Fill, which both the ANSI and the wide forms share. Executable names
 * are cut to MAX_PATH - 1 characters so the terminator always fits.
 */
#include <win/process.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/handles.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/process/process_registry.h>

#include <algorithm>
#include <cstring>

namespace winplat {
namespace {

// The list is taken when the snapshot is created; next is the index of the entry the next call
// returns.
struct Snapshot : HandleObject {
  HandleKind Kind() const override { return HandleKind::Snapshot; }
  std::vector<RunningProcess> processes;
  size_t next = 0;
};

// Fills the common fields; the name is the file name on NT and the full path on 95/98/Me.
template <class Entry>
bool Fill(HANDLE h, Entry* entry, bool first, std::u16string* exe) {
  auto snapshot = LookupHandle<Snapshot>(h, HandleKind::Snapshot);
  if (!snapshot) return false;
  // The size is checked before the cursor moves, so a call with a bad size does not use up an
  // entry.
  if (!entry || entry->dwSize < sizeof(Entry)) {
    SetLastError(ERROR_BAD_LENGTH);
    return false;
  }
  // A First call rewinds the cursor, so the snapshot can be walked again.
  if (first) snapshot->next = 0;
  if (snapshot->next >= snapshot->processes.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return false;
  }
  const RunningProcess& p = snapshot->processes[snapshot->next++];
  bool nt = Machine().IsNT();
  entry->cntUsage = nt ? 0 : 1;
  entry->th32ProcessID = p.pid;
  entry->th32DefaultHeapID = 0;
  entry->th32ModuleID = 0;
  entry->cntThreads = p.threads;
  entry->th32ParentProcessID = p.parentPid;
  entry->pcPriClassBase = 8;
  entry->dwFlags = 0;
  *exe = nt || p.exePath.find(u'\\') == std::u16string::npos ? WinLeaf(p.exePath) : p.exePath;
  return true;
}

}  // namespace
}  // namespace winplat

using namespace winplat;

HANDLE WINAPI CreateToolhelp32Snapshot(DWORD dwFlags, DWORD) {
  auto snapshot = std::make_shared<Snapshot>();
  // Without TH32CS_SNAPPROCESS the snapshot holds no processes, so the first Process32First fails
  // with ERROR_NO_MORE_FILES.
  if (dwFlags & TH32CS_SNAPPROCESS) snapshot->processes = RunningProcesses();
  return AddHandle<HANDLE>(snapshot);
}

static BOOL Process32A(HANDLE h, LPPROCESSENTRY32 entry, bool first) {
  std::u16string exe;
  if (!Fill(h, entry, first, &exe)) return FALSE;
  // The cut is made after conversion, and the copy of size() + 1 bytes includes the terminating
  // zero.
  std::string ansi = WideToAnsi(exe).substr(0, MAX_PATH - 1);
  std::memcpy(entry->szExeFile, ansi.c_str(), ansi.size() + 1);
  return TRUE;
}

static BOOL Process32W(HANDLE h, LPPROCESSENTRY32W entry, bool first) {
  std::u16string exe;
  if (!Fill(h, entry, first, &exe)) return FALSE;
  // Cut to MAX_PATH - 1 so the zero written after the copy stays inside szExeFile.
  exe = exe.substr(0, MAX_PATH - 1);
  std::copy(exe.begin(), exe.end(), entry->szExeFile);
  entry->szExeFile[exe.size()] = 0;
  return TRUE;
}

BOOL WINAPI Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return Process32A(hSnapshot, lppe, true); }
BOOL WINAPI Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return Process32A(hSnapshot, lppe, false); }
BOOL WINAPI Process32FirstW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe) { return Process32W(hSnapshot, lppe, true); }
BOOL WINAPI Process32NextW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe) { return Process32W(hSnapshot, lppe, false); }
