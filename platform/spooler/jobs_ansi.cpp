// The "A" form of the job enumeration: the wide records laid out again with ANSI strings.
#include <winplat/text.h>

#include "spooler_internal.h"

using namespace winplat::spooler;

BOOL WINAPI EnumJobsA(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                      LPDWORD pcbNeeded, LPDWORD pcReturned) {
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
  auto wide = FetchWide([&](BYTE* b, DWORD n, DWORD* needed) {
    return EnumJobsW(hPrinter, FirstJob, NoJobs, 1, b, n, needed, &count);
  });
  if (!wide) return FALSE;
  return PackList(count, sizeof(JOB_INFO_1A), pJob, cbBuf, pcbNeeded, pcReturned,
                  [&](RecordPacker& pack, size_t i, BYTE* at) {
                    const auto& w = reinterpret_cast<const JOB_INFO_1W*>(wide->data())[i];
                    auto narrow = [&](LPCWSTR text) { return text ? pack.Ansi(winplat::WideView(text)) : nullptr; };
                    JOB_INFO_1A a = {w.JobId,      narrow(w.pPrinterName), narrow(w.pMachineName), narrow(w.pUserName),
                                     narrow(w.pDocument), narrow(w.pDatatype), narrow(w.pStatus),   w.Status,
                                     w.Priority,   w.Position,            w.TotalPages,          w.PagesPrinted,
                                     w.Submitted};
                    if (at) *reinterpret_cast<JOB_INFO_1A*>(at) = a;
                  });
}
