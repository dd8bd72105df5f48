// InstallPort: a Standard TCP/IP (LPR) or local port, made through the monitor's transceiver
// with a PORT_DATA_1 record.
#include "infnt.h"

#include <cstring>

namespace {

constexpr char kTcpMonitor[] = ",XcvMonitor Standard TCP/IP Port";
constexpr char kLocalMonitor[] = ",XcvMonitor Local Port";
constexpr char kTcpPrefix[] = "IP_";
// The community the library's ports are made with.
constexpr char kSnmpCommunity[] = "public";
constexpr char kLprQueue[] = "lp";
constexpr DWORD kLprPortNumber = 515;

// The ANSI text converted (system code page) into a wide field of `chars` characters with its
// terminator; false when it does not fit.
bool ToWideField(LPCSTR text, WCHAR* field, int chars) {
  int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (needed <= 0 || needed > chars) return false;
  return MultiByteToWideChar(CP_ACP, 0, text, -1, field, chars) == needed;
}

// The record of the port, zero-filled, its text fields each bounded; false when the name
// does not fit one of them.
bool FillPortData(PORT_DATA_1& data, LPCSTR name, LPCSTR portName, bool tcp) {
  std::memset(&data, 0, sizeof data);
  data.dwVersion = 1;
  data.cbSize = sizeof data;
  data.dwReserved = 0;
  data.dwPortNumber = kLprPortNumber;
  data.dwSNMPEnabled = 0;
  data.dwSNMPDevIndex = 1;
  if (!ToWideField(portName, data.sztPortName, MAX_PORTNAME_LEN)) return false;
  if (!tcp) {
    data.dwProtocol = PROTOCOL_RAWTCP_TYPE;
    data.dwDoubleSpool = 0;
    return true;
  }
  data.dwProtocol = PROTOCOL_LPR_TYPE;
  data.dwDoubleSpool = 1;
  return ToWideField(name, data.sztHostAddress, MAX_NETWORKNAME_LEN) &&
         ToWideField(name, data.sztIPAddress, MAX_IPADDR_STR_LEN) &&
         ToWideField(kSnmpCommunity, data.sztSNMPCommunity, MAX_SNMP_COMMUNITY_STR_LEN) &&
         ToWideField(kLprQueue, data.sztQueue, MAX_QUEUENAME_LEN);
}

// Four decimal numbers of 0 to 255 joined by dots, nothing around them: the only host the
// TCP/IP port is made for.
bool IsDottedIpv4(LPCSTR text) {
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && *text++ != '.') return false;
    int digits = 0, value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
      if (++digits > 3) return false;
      value = value * 10 + (*text - '0');
    }
    if (digits == 0 || value > 255) return false;
  }
  return *text == '\0';
}

bool IsBlank(LPCSTR text) {
  while (*text == ' ' || *text == '\t') ++text;
  return *text == '\0';
}

}  // namespace

int WINAPI InstallPort(LPCSTR name, int type, LPSTR portName) {
  if (type != INFNT_PORT_TCPIP && type != INFNT_PORT_LOCAL) return 1;
  if (!name || !portName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool tcp = type == INFNT_PORT_TCPIP;
  int prefix = tcp ? lstrlenA(kTcpPrefix) : 0;
  // Checked whole before the caller's buffer is touched: a name too long for the record
  // leaves it as it was.
  char port[INFNT_PORT_NAME_BYTES];
  PORT_DATA_1 data;
  if (prefix + lstrlenA(name) >= INFNT_PORT_NAME_BYTES) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  lstrcpyA(port, tcp ? kTcpPrefix : "");
  lstrcatA(port, name);
  if (!FillPortData(data, name, port, tcp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  lstrcpyA(portName, port);
  // A name that cannot be a port of its kind is refused before any monitor registers it.
  if (tcp ? !IsDottedIpv4(name) : IsBlank(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }

  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE xcv = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(tcp ? kTcpMonitor : kLocalMonitor), &xcv, &defaults) || !xcv) return 0;
  DWORD needed = 0, status = ERROR_SUCCESS;
  BOOL called = XcvDataW(xcv, u"AddPort", reinterpret_cast<PBYTE>(&data), sizeof data, nullptr, 0, &needed, &status);
  DWORD error = called ? status : GetLastError();
  ClosePrinter(xcv);
  // The monitor's own answer decides; a port of that name already there is what was asked for.
  if (called && (status == ERROR_SUCCESS || status == ERROR_ALREADY_EXISTS)) return 1;
  SetLastError(error);
  return 0;
}
