// The watched printer's queue and spooler status.
#include "statmon.h"

#include <vector>

namespace {

// The watched printer's jobs at level 1, by the needed-size protocol; FALSE when the printer
// does not open or the enumeration fails.
BOOL ReadQueue(HANDLE printer, std::vector<BYTE>* buffer, DWORD* count) {
  DWORD needed = 0;
  *count = 0;
  if (EnumJobsA(printer, 0, 0xFFFFFFFFu, 1, nullptr, 0, &needed, count)) return TRUE;
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return FALSE;
  // The queue may grow between the two calls; ask again with what the spooler says.
  for (int tries = 0; tries < 4; ++tries) {
    buffer->assign(needed, 0);
    if (EnumJobsA(printer, 0, 0xFFFFFFFFu, 1, buffer->data(), needed, &needed, count)) return TRUE;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return FALSE;
  }
  return FALSE;
}

HANDLE OpenWatched(DWORD access) {
  HANDLE printer = nullptr;
  if (access) {
    PRINTER_DEFAULTSA defaults = {nullptr, nullptr, access};
    if (!OpenPrinterA(g_Monitor.WatchedPrinter, &printer, &defaults)) return nullptr;
  } else if (!OpenPrinterA(g_Monitor.WatchedPrinter, &printer, nullptr)) {
    return nullptr;
  }
  return printer;
}

BOOL IsWatchedJob(const JOB_INFO_1A& job) {
  return job.pPrinterName && lstrcmpiA(job.pPrinterName, g_Monitor.WatchedPrinter) == 0;
}

// The job a report is about: the watched printer's job that is printing, else its first one
// that is not on its way out. Null when there is none.
const JOB_INFO_1A* ReportedJob(const std::vector<BYTE>& buffer, DWORD count) {
  auto* jobs = reinterpret_cast<const JOB_INFO_1A*>(buffer.data());
  const JOB_INFO_1A* first = nullptr;
  for (DWORD i = 0; i < count; ++i) {
    if (!IsWatchedJob(jobs[i]) || (jobs[i].Status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED))) continue;
    if (jobs[i].Status & JOB_STATUS_PRINTING) return &jobs[i];
    if (!first) first = &jobs[i];
  }
  return first;
}

}  // namespace

BOOL ControlCurrentJob(DWORD command) {
  if (command == JOB_CONTROL_CANCEL) {
    g_Monitor.Current.Detail = 131;
    SetPrinterByStatus(64);
  }
  HANDLE printer = OpenWatched(0);
  if (!printer) return FALSE;
  std::vector<BYTE> buffer;
  DWORD count = 0;
  BOOL done = FALSE;
  if (ReadQueue(printer, &buffer, &count)) {
    if (const JOB_INFO_1A* job = ReportedJob(buffer, count)) done = SetJobA(printer, job->JobId, 0, nullptr, command);
  }
  ClosePrinter(printer);
  return done;
}

BOOL QueueIsIdle() {
  HANDLE printer = OpenWatched(0);
  if (!printer) return FALSE;
  std::vector<BYTE> buffer;
  DWORD count = 0;
  BOOL read = ReadQueue(printer, &buffer, &count);
  ClosePrinter(printer);
  if (!read) return FALSE;
  return count == 0 || !IsWatchedJob(*reinterpret_cast<const JOB_INFO_1A*>(buffer.data()));
}

BOOL GetFirstJobDocumentName(char* text) {
  text[0] = '\0';
  HANDLE printer = OpenWatched(0);
  if (!printer) return FALSE;
  std::vector<BYTE> buffer;
  DWORD count = 0;
  BOOL found = FALSE;
  if (ReadQueue(printer, &buffer, &count) && count > 0) {
    auto* job = reinterpret_cast<const JOB_INFO_1A*>(buffer.data());
    if (IsWatchedJob(*job)) {
      CopyField(text, job->pDocument);
      found = TRUE;
    }
  }
  ClosePrinter(printer);
  return found;
}

BOOL SetSpoolerStatus(DWORD status) {
  HANDLE printer = OpenWatched(PRINTER_ALL_ACCESS);
  if (!printer) return FALSE;
  // Level 0 takes the status in place of the record.
  BOOL set = SetPrinterA(printer, 0, reinterpret_cast<LPBYTE>(static_cast<ULONG_PTR>(status)), PRINTER_CONTROL_SET_STATUS);
  ClosePrinter(printer);
  return set;
}

void ClearSpoolerStatus() { SetSpoolerStatus(0); }
