// A printer interface library for the spooler's DocumentProperties tests; built once with
// the old-style property entries and once with DrvConvertDevMode alone.
#include <win/windows.h>

#include <cstring>

#define UIAPI extern "C" __attribute__((visibility("default")))

namespace {

constexpr WORD kExtra = 80;  // the library's private part of its device mode

}  // namespace

UIAPI BOOL WINAPI DrvConvertDevMode(LPWSTR, PDEVMODEW, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode) {
  if (fMode != CDM_DRIVER_DEFAULT || !pcbNeeded) return FALSE;
  if (!pdmOut || *pcbNeeded < static_cast<LONG>(sizeof(DEVMODEW) + kExtra)) {
    *pcbNeeded = sizeof(DEVMODEW) + kExtra;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return FALSE;  // the tests only ask for the size
}

#ifdef TEST_UI_PROPERTY_ENTRIES
// Answers with what it was given, so that a test can see what the spooler passed on: the
// device name in the output, the input's copies plus one (7 without input). Like a driver
// that trusts its caller, it takes any input it gets, whatever fMode says.
UIAPI LONG WINAPI DrvDocumentProperties(HWND, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                        PDEVMODEW pdmInput, DWORD fMode) {
  DWORD needed = 0;
  GetPrinterW(hPrinter, 2, nullptr, 0, &needed);
  if (!needed) return -2;  // not an open printer
  if (fMode == 0 || !pdmOutput) return sizeof(DEVMODEW) + kExtra;
  std::memset(pdmOutput, 0, sizeof(DEVMODEW) + kExtra);
  pdmOutput->dmSize = sizeof(DEVMODEW);
  pdmOutput->dmDriverExtra = kExtra;
  for (int i = 0; i < 31 && pDeviceName && pDeviceName[i]; ++i) pdmOutput->dmDeviceName[i] = pDeviceName[i];
  pdmOutput->dmCopies = static_cast<short>(pdmInput ? pdmInput->dmCopies + 1 : 7);
  std::memset(reinterpret_cast<BYTE*>(pdmOutput) + sizeof(DEVMODEW), 0xAB, kExtra);
  return 1;  // IDOK
}

UIAPI LONG WINAPI DrvAdvancedDocumentProperties(HWND, HANDLE, LPWSTR, PDEVMODEW pdmOutput, PDEVMODEW) {
  return pdmOutput ? 1 : sizeof(DEVMODEW) + kExtra;
}

UIAPI BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE) { return hWnd != nullptr; }
#endif
