// judge.dll: whether an object of the local spooler is installed, by name (compared without
// regard to case), and its deletion on request. Every test returns:
//   1    found, not asked to delete
//   0    not found; or found, asked to delete, and deleted
//   -10  the enumeration buffer could not be had
//   -20  the list could not be read
//   -21  IsPrinterInstalled: found, but could not be opened for deletion
//   -22  found, asked to delete, and the deletion failed
#pragma once

#include <win/windows.h>

#define JUDGE_API extern "C" __attribute__((visibility("default")))

enum {
  JUDGE_FOUND = 1,
  JUDGE_NOT_FOUND = 0,
  JUDGE_NO_BUFFER = -10,
  JUDGE_LIST_FAILED = -20,
  JUDGE_OPEN_FAILED = -21,
  JUDGE_DELETE_FAILED = -22,
};

// Drivers of the current environment.
JUDGE_API int WINAPI IsPrinterDriverInstalled(LPCSTR name, int deleteIt);
// Local printers.
JUDGE_API int WINAPI IsPrinterInstalled(LPCSTR name, int deleteIt);
// Ports; an empty port list counts as a list that cannot be read.
JUDGE_API int WINAPI PrinterPortExists(LPCSTR name, int deleteIt);
// Print processors of the current environment; a list that cannot be read counts as empty.
JUDGE_API int WINAPI IsPrintProcessorInstalled(LPCSTR name, int deleteIt);

typedef int(WINAPI* PFN_JUDGE_TEST)(LPCSTR name, int deleteIt);
