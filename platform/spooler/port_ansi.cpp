// The "A" forms of the monitor, port, print-processor and default-printer calls.
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>

#include <cstring>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

// An enumeration whose records are all strings but for trailing DWORDs: fetched wide, then
// each string field laid out again in ANSI. `strings` is the number of leading pointers.
template <class Enum>
BOOL EnumAnsi(Enum call, DWORD wideSize, DWORD ansiSize, DWORD strings, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded,
              LPDWORD pcReturned) {
  // Both outputs are required before `*pcReturned` is cleared.
  if (!pcbNeeded || !pcReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcReturned = 0;
  DWORD count = 0;
  // The wide call's record count arrives in `count` through the lambda.
  auto wide = FetchWide([&](BYTE* b, DWORD n, DWORD* needed) { return call(b, n, needed, &count); });
  if (!wide) return FALSE;
  return PackList(count, ansiSize, buffer, cbBuf, pcbNeeded, pcReturned, [&](RecordPacker& pack, size_t i, BYTE* at) {
    // The wide records lie back to back at a stride of `wideSize`.
    const BYTE* w = wide->data() + i * wideSize;
    std::vector<BYTE> record(ansiSize, 0);
    // Each of the first `strings` pointer fields is read, converted to ANSI in the packer, and
    // stored at the same index in the ANSI record.
    for (DWORD s = 0; s < strings; ++s) {
      LPCWSTR text;
      std::memcpy(&text, w + s * sizeof(LPWSTR), sizeof text);
      LPSTR out = Narrow(pack, text);
      std::memcpy(record.data() + s * sizeof(LPSTR), &out, sizeof out);
    }
    // Pointers are as wide in both forms, so the trailing fields lie at the same place.
    std::memcpy(record.data() + strings * sizeof(LPSTR), w + strings * sizeof(LPWSTR), ansiSize - strings * sizeof(LPSTR));
    // When `at` is null the converted record is not stored, but its strings have been handed to
    // the packer.
    if (at) std::memcpy(at, record.data(), ansiSize);
  });
}

}  // namespace
}  // namespace winplat::spooler

using namespace winplat::spooler;

BOOL WINAPI AddMonitorA(LPSTR pName, DWORD Level, LPBYTE pMonitors) {
  // The level and the record are checked before anything is converted.
  if (Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!pMonitors) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* a = reinterpret_cast<const MONITOR_INFO_2A*>(pMonitors);
  WideArgs args;
  // The three ANSI fields are converted in MONITOR_INFO_2 order: name, environment, then library.
  MONITOR_INFO_2W w = {args(a->pName), args(a->pEnvironment), args(a->pDLLName)};
  return AddMonitorW(args(pName), 2, reinterpret_cast<LPBYTE>(&w));
}

BOOL WINAPI DeleteMonitorA(LPSTR pName, LPSTR pEnvironment, LPSTR pMonitorName) {
  WideArgs args;
  return DeleteMonitorW(args(pName), args(pEnvironment), args(pMonitorName));
}

BOOL WINAPI EnumMonitorsA(LPSTR pName, DWORD Level, LPBYTE pMonitors, DWORD cbBuf, LPDWORD pcbNeeded,
                          LPDWORD pcReturned) {
  EnumerationCall call;
  if (call.Faulted()) return FALSE;
  if (Level != 1 && Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  WideArgs args;
  // MONITOR_INFO records hold only pointers, so the wide and ANSI sizes are the same. Level 1 has
  // one string and level 2 has three.
  DWORD size = Level == 1 ? sizeof(MONITOR_INFO_1W) : sizeof(MONITOR_INFO_2W);
  return EnumAnsi([&](BYTE* b, DWORD n, DWORD* needed,
                      DWORD* count) { return EnumMonitorsW(args(pName), Level, b, n, needed, count); },
                  size, size, Level == 1 ? 1 : 3, pMonitors, cbBuf, pcbNeeded, pcReturned);
}

BOOL WINAPI EnumPortsA(LPSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  EnumerationCall call;
  if (call.Faulted()) return FALSE;
  if (Level != 1 && Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  WideArgs args;
  DWORD size = Level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
  // PORT_INFO_2 has three strings followed by fPortType and Reserved. EnumAnsi copies those two
  // DWORDs unchanged.
  return EnumAnsi(
      [&](BYTE* b, DWORD n, DWORD* needed, DWORD* count) { return EnumPortsW(args(pName), Level, b, n, needed, count); },
      size, size, Level == 1 ? 1 : 3, pPorts, cbBuf, pcbNeeded, pcReturned);
}

BOOL WINAPI AddPortA(LPSTR pName, HWND hWnd, LPSTR pMonitorName) {
  WideArgs args;
  return AddPortW(args(pName), hWnd, args(pMonitorName));
}

BOOL WINAPI DeletePortA(LPSTR pName, HWND hWnd, LPSTR pPortName) {
  WideArgs args;
  return DeletePortW(args(pName), hWnd, args(pPortName));
}

BOOL WINAPI EnumPrintProcessorsA(LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                 DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  EnumerationCall call;
  if (call.Faulted()) return FALSE;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  WideArgs args;
  return EnumAnsi(
      [&](BYTE* b, DWORD n, DWORD* needed, DWORD* count) {
        return EnumPrintProcessorsW(args(pName), args(pEnvironment), 1, b, n, needed, count);
      },
      sizeof(PRINTPROCESSOR_INFO_1W), sizeof(PRINTPROCESSOR_INFO_1A), 1, pPrintProcessorInfo, cbBuf, pcbNeeded,
      pcReturned);
}

BOOL WINAPI DeletePrintProcessorA(LPSTR pName, LPSTR pEnvironment, LPSTR pPrintProcessorName) {
  WideArgs args;
  return DeletePrintProcessorW(args(pName), args(pEnvironment), args(pPrintProcessorName));
}

BOOL WINAPI GetDefaultPrinterA(LPSTR pszBuffer, LPDWORD pcchBuffer) {
  // CopyDefaultPrinterName handles the buffer and size protocol. This call only supplies the
  // conversion of the name to ANSI.
  return CopyDefaultPrinterName(pszBuffer, pcchBuffer, [](const std::u16string& name) { return winplat::WideToAnsi(name); });
}

BOOL WINAPI SetDefaultPrinterA(LPCSTR pszPrinter) {
  WideArgs args;
  return SetDefaultPrinterW(args(pszPrinter));
}
