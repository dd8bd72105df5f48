// Leaves the driver's version in the status file that the status monitor and the language
// monitor share. Best effort: printing never depends on it.
#include "enable/pdev.h"

void StampStatusFile(void) {
  CHAR path[MAX_PATH + 32];
  UINT length = GetWindowsDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  lstrcatA(path, "\\SYSTEM32\\RV44xSM.dat");
  WritePrivateProfileStringA("Printer Information", "DriverVersion", "1.0.0.0", path);
}
