// DrvEscape: the escapes applications and the printer interface library send the driver.
#include <cstring>

#include "enable/ddi_entries.h"
#include "band/band_worker.h"
#include "band/document_control.h"

#ifndef QUERYESCSUPPORT
#define QUERYESCSUPPORT 8
#endif
#ifndef SETCOPYCOUNT
#define SETCOPYCOUNT 17
#endif
#ifndef PASSTHROUGH
#define PASSTHROUGH 19
#endif
#ifndef DRVESC_APPHDC
#define DRVESC_APPHDC 6001
#endif

#define MAX_COPIES 99u

namespace {

bool ReadDword(ULONG cjIn, const void* pvIn, DWORD* value) {
  if (!pvIn || cjIn < sizeof(DWORD)) return false;
  memcpy(value, pvIn, sizeof(DWORD));
  return true;
}

ULONG SetCopyCount(PDEV* pdev, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  DWORD copies;
  if (!ReadDword(cjIn, pvIn, &copies) || copies == 0) return 0;
  pdev->Copies = copies > MAX_COPIES ? MAX_COPIES : copies;
  if (pvOut && cjOut) memcpy(pvOut, &pdev->Copies, cjOut < sizeof(DWORD) ? cjOut : sizeof(DWORD));
  return 1;
}

// A 16-bit little-endian count, then the bytes, written to the printer as they are.
ULONG PassThrough(PDEV* pdev, ULONG cjIn, PVOID pvIn) {
  if (!pvIn || cjIn <= 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const BYTE* in = static_cast<const BYTE*>(pvIn);
  const DWORD count = in[0] | (in[1] << 8);
  if (count == 0 || count > cjIn - 2) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  // After everything queued for the printer before it.
  DrainBandWorker(pdev);
  DWORD written = 0;
  if (!WritePrinter(pdev->Printer, const_cast<BYTE*>(in + 2), count, &written) || written != count) return 0;
  return count;
}

}  // namespace

ULONG APIENTRY DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  PDEV* pdev = ValidatePDEV(pso);
  if (!pdev || !InPageMode(pdev)) return 0;
  switch (iEsc) {
    case QUERYESCSUPPORT: {
      DWORD code;
      if (cjIn != sizeof(DWORD) || !ReadDword(cjIn, pvIn, &code)) return 0;
      return code == QUERYESCSUPPORT || code == SETCOPYCOUNT || code == PASSTHROUGH;
    }
    case SETCOPYCOUNT:
      return SetCopyCount(pdev, cjIn, pvIn, cjOut, pvOut);
    case PASSTHROUGH:
      return PassThrough(pdev, cjIn, pvIn);
    case DRVESC_APPHDC: {
      DWORD dc;
      // The device context's handle travels as its 32-bit id.
      if (ReadDword(cjIn, pvIn, &dc)) pdev->AppDC = reinterpret_cast<HDC>(static_cast<uintptr_t>(dc));
      return 0;
    }
    default:
      SetLastError(ERROR_INVALID_FUNCTION);
      return 0;
  }
}
