// The device settings in the printer's data ("PrinterDataSize" and "PrinterData"), and the
// allocating forms of GetPrinter and GetPrinterDriver.
#include <cstring>

#include "rv442pi.h"

namespace {

struct PRINTER_DATA_PAIR {
  LPCWSTR SizeValue;
  LPCWSTR DataValue;
};

const PRINTER_DATA_PAIR PrinterDataPairs[] = {
    {u"PrinterDataSize", u"PrinterData"},
};

// A stored block bigger than this is not one this library wrote.
#define MAX_PRINTER_DATA_BLOCK 4096

}  // namespace

PBYTE ReadPrinterDataBlock(HANDLE hPrinter, LPDWORD pSize, DWORD index) {
  if (!pSize || index >= sizeof(PrinterDataPairs) / sizeof(PrinterDataPairs[0])) return nullptr;
  *pSize = 0;
  const PRINTER_DATA_PAIR& pair = PrinterDataPairs[index];
  DWORD type = 0, size = 0, needed = 0;
  if (GetPrinterDataW(hPrinter, const_cast<LPWSTR>(pair.SizeValue), &type, reinterpret_cast<LPBYTE>(&size), sizeof size,
                      &needed) != ERROR_SUCCESS ||
      type != REG_DWORD || needed != sizeof size || size == 0 || size > MAX_PRINTER_DATA_BLOCK)
    return nullptr;
  auto* block = static_cast<PBYTE>(GlobalAlloc(GPTR, size));
  if (!block) return nullptr;
  // The data must be exactly as long as its size value says.
  if (GetPrinterDataW(hPrinter, const_cast<LPWSTR>(pair.DataValue), &type, block, size, &needed) != ERROR_SUCCESS ||
      needed != size) {
    GlobalFree(block);
    return nullptr;
  }
  *pSize = size;
  return block;
}

BOOL WritePrinterDataBlock(HANDLE hPrinter, const BYTE* data, DWORD size, DWORD index) {
  if (!data || index >= sizeof(PrinterDataPairs) / sizeof(PrinterDataPairs[0])) return FALSE;
  const PRINTER_DATA_PAIR& pair = PrinterDataPairs[index];
  if (SetPrinterDataW(hPrinter, const_cast<LPWSTR>(pair.SizeValue), REG_DWORD, reinterpret_cast<LPBYTE>(&size),
                      sizeof size) != ERROR_SUCCESS)
    return FALSE;
  return SetPrinterDataW(hPrinter, const_cast<LPWSTR>(pair.DataValue), REG_BINARY, const_cast<LPBYTE>(data), size) ==
         ERROR_SUCCESS;
}

void GetDeviceData(const DRIVER_DEVMODE* dm, DWORD* out) {
  memcpy(out, dm->dmPrivate.DeviceData, DEVICE_DATA_SIZE);
}

void LoadDeviceData(HANDLE hPrinter, DRIVER_DEVMODE* dm) {
  DWORD size = 0;
  PBYTE block = ReadPrinterDataBlock(hPrinter, &size, PRINTER_DATA_DEVICE);
  if (!block) return;
  // A shorter block than this library writes gives what it holds, the rest zero.
  BYTE words[DEVICE_DATA_SIZE] = {};
  memcpy(words, block, size < DEVICE_DATA_SIZE ? size : DEVICE_DATA_SIZE);
  memcpy(dm->dmPrivate.DeviceData, words, DEVICE_DATA_SIZE);
  GlobalFree(block);
}

namespace {

template <class Query>
LPBYTE QueryAlloc(Query query) {
  DWORD needed = 0;
  if (query(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return nullptr;
  auto* buffer = static_cast<LPBYTE>(GlobalAlloc(GMEM_FIXED, needed));
  if (!buffer) return nullptr;
  if (!query(buffer, needed, &needed)) {
    GlobalFree(buffer);
    return nullptr;
  }
  return buffer;
}

}  // namespace

LPBYTE GetPrinterAlloc(HANDLE hPrinter, DWORD level) {
  return QueryAlloc([&](LPBYTE b, DWORD n, LPDWORD needed) { return GetPrinterW(hPrinter, level, b, n, needed); });
}

LPBYTE GetPrinterDriverAlloc(HANDLE hPrinter, DWORD level) {
  return QueryAlloc(
      [&](LPBYTE b, DWORD n, LPDWORD needed) { return GetPrinterDriverW(hPrinter, nullptr, level, b, n, needed); });
}
