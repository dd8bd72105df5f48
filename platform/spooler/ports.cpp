// Ports: enumeration with their monitors, removal while no printer prints to them. New
// ports come through the monitors' transceivers (XcvData "AddPort"): this machine has no
// monitor dialogs to ask for a name.
#include <winplat/text/text.h>

#include <cstring>

#include "spooler_internal.h"

using namespace winplat::spooler;
using winplat::WideView;

BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  EnumerationCall call;
  if (call.Faulted()) return FALSE;
  if (!CheckLocalEnum(pName, pcbNeeded, pcReturned)) return FALSE;
  if (Level != 1 && Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  auto ports = Ports();
  DWORD fixed = Level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
  return PackList(ports.size(), fixed, pPorts, cbBuf, pcbNeeded, pcReturned, [&](RecordPacker& pack, size_t i, BYTE* at) {
    PORT_INFO_2W info = {};
    info.pPortName = pack.String(ports[i].name);
    if (Level == 2) {
      info.pMonitorName = pack.String(ports[i].monitor);
      info.pDescription = pack.String(ports[i].description);
      info.fPortType = ports[i].type;
    }
    if (at) std::memcpy(at, &info, fixed);
  });
}

BOOL WINAPI AddPortW(LPWSTR pName, HWND hWnd, LPWSTR pMonitorName) {
  (void)hWnd;
  if (pName && *pName) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (!pMonitorName || !FindMonitor(WideView(pMonitorName))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SetLastError(ERROR_NOT_SUPPORTED);  // the monitor would ask the user for the port's name
  return FALSE;
}

BOOL WINAPI DeletePortW(LPWSTR pName, HWND hWnd, LPWSTR pPortName) {
  (void)hWnd;
  if (pName && *pName) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (!pPortName || !*pPortName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!SpoolerAnswers()) return FALSE;
  if (!UserIsAdmin()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  SpoolerLock lock;
  auto port = FindPort(WideView(pPortName));
  if (!port) {
    SetLastError(ERROR_UNKNOWN_PORT);
    return FALSE;
  }
  if (PrinterOnPort(port->name)) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  LONG status = RemovePort(*port);
  return StatusResult(status);
}
