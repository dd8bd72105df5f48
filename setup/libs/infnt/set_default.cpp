// SetDefault: the user's default printer.
#include "infnt.h"

int WINAPI SetDefault(LPCSTR printerName) {
  // No name would let the spooler pick some other printer and report success.
  if (!printerName || !*printerName) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return 0;
  }
  return SetDefaultPrinterA(printerName) ? 1 : 0;
}
