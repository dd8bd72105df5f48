// inf9x.dll, loaded by file name and bound by export name.
#pragma once

#include <win/windows.h>

#define INF9X_API extern "C" __attribute__((visibility("default")))

// Shares the printer under the share name (at most 12 characters) with full access and no
// passwords; 1 when the share was made, 0 when not (the last error says why).
INF9X_API int WINAPI SharePrinter(LPCSTR printerName, LPCSTR shareName);

typedef int(WINAPI* PFN_SharePrinter)(LPCSTR printerName, LPCSTR shareName);
