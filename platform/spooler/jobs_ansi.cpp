// GetJob and the "A" forms of the job calls: every record comes from EnumJobsW and is laid
// out again, so the queue has one reader.
#include <winplat/text/text.h>

#include <cstring>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

// The printer's whole queue at level 1, wide; nullopt with the last error set.
std::optional<std::vector<BYTE>> WideQueue(HANDLE printer, DWORD first, DWORD count, DWORD* returned) {
  *returned = 0;
  // The lambda always asks for level 1. EnumJobsW writes the record count of each attempt into
  // `returned`, so the caller sees the count of the fetch that filled the buffer.
  return FetchWide([&](BYTE* b, DWORD n, DWORD* needed) { return EnumJobsW(printer, first, count, 1, b, n, needed, returned); });
}

// This is a linear scan of the first `count` level-1 records. The returned pointer points into
// `queue` and is valid only while that vector lives. It returns nullptr when no job has `id` or
// when `count` is 0.
const JOB_INFO_1W* FindJob(const std::vector<BYTE>& queue, DWORD count, DWORD id) {
  auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(queue.data());
  for (DWORD i = 0; i < count; ++i)
    if (jobs[i].JobId == id) return &jobs[i];
  return nullptr;
}

// Both the wide and the ANSI level-1 records are filled here. Every string field goes through
// `text`, and every numeric field and the SYSTEMTIME are copied as they are, so `Info` only needs
// the JOB_INFO_1 field names.
template <class Info, class Text>
void CopyJobInfo1(Info& to, const JOB_INFO_1W& from, Text text) {
  to.JobId = from.JobId;
  to.pPrinterName = text(from.pPrinterName);
  to.pMachineName = text(from.pMachineName);
  to.pUserName = text(from.pUserName);
  to.pDocument = text(from.pDocument);
  to.pDatatype = text(from.pDatatype);
  to.pStatus = text(from.pStatus);
  to.Status = from.Status;
  to.Priority = from.Priority;
  to.Position = from.Position;
  to.TotalPages = from.TotalPages;
  to.PagesPrinted = from.PagesPrinted;
  to.Submitted = from.Submitted;
}

void PackJobW(const JOB_INFO_1W& job, RecordPacker& pack, BYTE* at) {
  JOB_INFO_1W w = {};
  // A null string stays null in the packed record instead of becoming an empty string.
  CopyJobInfo1(w, job, [&](LPCWSTR t) { return t ? pack.String(WideView(t)) : nullptr; });
  // When `at` is null the record is not stored, but its strings have still gone through `pack`.
  if (at) std::memcpy(at, &w, sizeof w);
}

void PackJobA(const JOB_INFO_1W& job, RecordPacker& pack, BYTE* at) {
  JOB_INFO_1A a = {};
  // The text conversion is Narrower(pack), so each wide string is laid out as ANSI in the packer.
  CopyJobInfo1(a, job, Narrower(pack));
  if (at) std::memcpy(at, &a, sizeof a);
}

// GetJob in either form: the one record of the job, by the needed-size protocol.
template <class Pack>
BOOL GetJobCore(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded, DWORD fixed,
                Pack pack) {
  // This must be checked before `*pcbNeeded` is cleared, so that every later failure reports a
  // needed size of 0.
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcbNeeded = 0;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  DWORD count = 0;
  // EnumJobsW selects by position, not by id, so the whole queue is fetched (first 0, count
  // 0xFFFFFFFF) and the job is searched for afterwards.
  auto queue = WideQueue(hPrinter, 0, 0xFFFFFFFFu, &count);
  if (!queue) return FALSE;
  const JOB_INFO_1W* job = FindJob(*queue, count, JobId);
  if (!job) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD returned = 0;
  // With a count of 1 and the form's fixed size, PackList either lays the one record and its
  // strings into `pJob` or reports the size in `pcbNeeded`. `returned` is dropped because GetJob
  // has no count output.
  return PackList(1, fixed, pJob, cbBuf, pcbNeeded, &returned,
                  [&](RecordPacker& packer, size_t, BYTE* at) { pack(*job, packer, at); });
}

}  // namespace
}  // namespace winplat::spooler

using namespace winplat::spooler;

BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  return GetJobCore(hPrinter, JobId, Level, pJob, cbBuf, pcbNeeded, sizeof(JOB_INFO_1W), PackJobW);
}

BOOL WINAPI GetJobA(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  return GetJobCore(hPrinter, JobId, Level, pJob, cbBuf, pcbNeeded, sizeof(JOB_INFO_1A), PackJobA);
}

BOOL WINAPI EnumJobsA(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                      LPDWORD pcbNeeded, LPDWORD pcReturned) {
  // Both outputs are required before `*pcReturned` is cleared.
  if (!pcbNeeded || !pcReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcReturned = 0;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  DWORD count = 0;
  // FirstJob and NoJobs go to EnumJobsW unchanged, so the wide call decides which jobs are
  // selected.
  auto queue = WideQueue(hPrinter, FirstJob, NoJobs, &count);
  if (!queue) return FALSE;
  auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(queue->data());
  // The wide buffer starts with `count` JOB_INFO_1W records in a row. Each one is laid out again
  // with the ANSI fixed size.
  return PackList(count, sizeof(JOB_INFO_1A), pJob, cbBuf, pcbNeeded, pcReturned,
                  [&](RecordPacker& pack, size_t i, BYTE* at) { PackJobA(jobs[i], pack, at); });
}

// Level 0 carries no record, so the command needs no conversion.
BOOL WINAPI SetJobA(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  // Only level 0 is forwarded, because it passes no record. Every other level is refused rather
  // than converted.
  if (Level != 0) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  return SetJobW(hPrinter, JobId, Level, pJob, Command);
}
