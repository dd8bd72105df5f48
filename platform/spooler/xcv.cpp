// The monitors' transceiver calls: "AddPort" and "DeletePort" of the local port monitor (a
// port name) and of the standard TCP/IP monitor (a PORT_DATA_1 record).
#include <winplat/machine/machine.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/text.h>

#include <cstring>
#include <mutex>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

constexpr std::u16string_view kLocalMonitor = u"Local Port";
constexpr std::u16string_view kTcpMonitor = u"Standard TCP/IP Port";

// The leading zero-terminated text of an input buffer; nullopt when no terminator lies in
// the first `limit` characters (or the buffer).
std::optional<std::u16string> LeadingText(const BYTE* data, DWORD bytes, size_t limit) {
  // A null buffer yields nullopt, so each caller rejects it as ERROR_INVALID_PARAMETER.
  if (!data) return std::nullopt;
  // Only whole WCHARs are read and an odd trailing byte is ignored: with 7 bytes and a limit of
  // 260, three characters are scanned, and if none of them is zero the result is nullopt.
  size_t count = std::min<size_t>(bytes / sizeof(WCHAR), limit);
  std::u16string text;
  for (size_t i = 0; i < count; ++i) {
    char16_t c;
    // Each character is copied out instead of read through a cast, so an unaligned input buffer is
    // still read correctly.
    std::memcpy(&c, data + i * sizeof(WCHAR), sizeof c);
    if (c == 0) return text;
    text.push_back(c);
  }
  return std::nullopt;
}

// A port name ends up in a printer's comma-separated port list, and a monitor's own ports
// are registry keys.
bool UsablePortName(const std::u16string& name, bool keyName) {
  // A name is usable at 1 to 259 characters with no comma. The backslash check applies only to
  // names that become a monitor's registry key, as TCP ports do.
  return !name.empty() && name.size() < 260 && name.find(u',') == std::u16string::npos &&
         (!keyName || name.find(u'\\') == std::u16string::npos);
}

DWORD AddLocalPort(const BYTE* input, DWORD bytes) {
  auto name = LeadingText(input, bytes, 260);
  if (!name || !UsablePortName(*name, false)) return ERROR_INVALID_PARAMETER;
  return static_cast<DWORD>(CreatePort(std::u16string(kLocalMonitor), *name));
}

DWORD AddTcpPort(const BYTE* input, DWORD bytes) {
  // The whole record must be present before it is copied; a shorter buffer is rejected, and a
  // longer one is read only up to the record's size.
  if (!input || bytes < sizeof(PORT_DATA_1)) return ERROR_INVALID_PARAMETER;
  PORT_DATA_1 data;
  // The fields are read from this local copy, never from the caller's buffer.
  std::memcpy(&data, input, sizeof data);
  if (data.dwVersion != 1) return ERROR_INVALID_LEVEL;
  if (data.dwProtocol != PROTOCOL_RAWTCP_TYPE && data.dwProtocol != PROTOCOL_LPR_TYPE) return ERROR_INVALID_PARAMETER;
  // Each fixed-size string field must hold its own terminator within its declared length. An
  // unterminated field gives nullopt and the record is rejected.
  auto field = [](const WCHAR* text, size_t chars) {
    return LeadingText(reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(chars * sizeof(WCHAR)), chars);
  };
  auto name = field(data.sztPortName, MAX_PORTNAME_LEN);
  auto host = field(data.sztHostAddress, MAX_NETWORKNAME_LEN);
  auto community = field(data.sztSNMPCommunity, MAX_SNMP_COMMUNITY_STR_LEN);
  auto queue = field(data.sztQueue, MAX_QUEUENAME_LEN);
  auto address = field(data.sztIPAddress, MAX_IPADDR_STR_LEN);
  if (!name || !host || !community || !queue || !address || !UsablePortName(*name, true)) return ERROR_INVALID_PARAMETER;
  if (host->empty() && address->empty()) return ERROR_INVALID_PARAMETER;  // nowhere to print to
  using registry::DwordValue;
  using registry::StringValue;
  // These named values are handed to CreatePort with the port. Version is always 1 by this point.
  std::vector<std::pair<std::u16string, registry::ValueData>> values = {
      {u"Protocol", DwordValue(data.dwProtocol)},
      {u"Version", DwordValue(data.dwVersion)},
      {u"HostName", StringValue(*host)},
      {u"IPAddress", StringValue(*address)},
      {u"PortNumber", DwordValue(data.dwPortNumber)},
      {u"SNMP Community", StringValue(*community)},
      {u"SNMP Enabled", DwordValue(data.dwSNMPEnabled)},
      {u"SNMP Index", DwordValue(data.dwSNMPDevIndex)},
      {u"Queue", StringValue(*queue)},
      {u"Double Spool", DwordValue(data.dwDoubleSpool)},
  };
  return static_cast<DWORD>(CreatePort(std::u16string(kTcpMonitor), *name, values));
}

// The log of dispatched transceiver calls. XcvCalls and a machine reload read and clear it from
// other threads, so every access holds this mutex.
std::mutex g_callsMutex;
std::vector<XcvCall> g_calls;
// The flag exists only so that the reload hook is registered once, during static initialisation.
const bool g_forgetCallsOnReload = [] {
  OnMachineReload([] {
    std::lock_guard guard(g_callsMutex);
    g_calls.clear();
  });
  return true;
}();

void RecordCall(const PrinterHandle& xcv, std::u16string_view command, const BYTE* input, DWORD bytes, DWORD status) {
  std::lock_guard guard(g_callsMutex);
  XcvCall call{xcv.xcvMonitor, std::u16string(command), {}, status};
  // A null input is logged as empty even when a byte count was passed.
  if (input) call.input.assign(input, input + bytes);
  g_calls.push_back(std::move(call));
}

DWORD DeleteMonitorPort(const PrinterHandle& xcv, const BYTE* input, DWORD bytes) {
  // With zero input bytes, the port the handle was opened on is deleted. Otherwise the leading
  // text of the input names the port.
  std::optional<std::u16string> name = bytes ? LeadingText(input, bytes, 260) : xcv.xcvPort;
  if (!name || name->empty()) return ERROR_INVALID_PARAMETER;
  auto port = FindPort(*name);
  // A port that exists but belongs to another monitor is reported as unknown, not as a mismatch.
  if (!port || !EqualsNoCase(port->monitor, xcv.xcvMonitor)) return ERROR_UNKNOWN_PORT;
  // A port still used by a printer is refused with ERROR_BUSY and is left in place.
  if (PrinterOnPort(port->name)) return ERROR_BUSY;
  return static_cast<DWORD>(RemovePort(*port));
}

}  // namespace

std::vector<XcvCall> XcvCalls() {
  std::lock_guard guard(g_callsMutex);
  // A copy is returned, so the caller can iterate it without holding the lock.
  return g_calls;
}

}  // namespace winplat::spooler

using namespace winplat::spooler;

BOOL WINAPI XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                     DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
  (void)pOutputData;
  (void)cbOutputData;
  auto xcv = LookupPrinter(hXcv);
  // An unknown handle fails without touching pdwStatus and is not logged.
  if (!xcv) return FALSE;
  if (!xcv->IsXcv()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!pszDataName || !pdwStatus) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // No command writes output, so the needed output size is always reported as zero.
  if (pcbOutputNeeded) *pcbOutputNeeded = 0;
  std::u16string_view command = winplat::WideView(pszDataName);
  bool local = winplat::EqualsNoCase(xcv->xcvMonitor, kLocalMonitor);
  bool tcp = winplat::EqualsNoCase(xcv->xcvMonitor, kTcpMonitor);
  bool add = command == u"AddPort", remove = command == u"DeletePort";
  // Support is tested before rights, so a caller without admin rights who sends an unknown command
  // gets ERROR_NOT_SUPPORTED, not ERROR_ACCESS_DENIED.
  if ((!local && !tcp) || (!add && !remove)) {
    *pdwStatus = ERROR_NOT_SUPPORTED;
  } else if (!xcv->CanAdminister()) {
    *pdwStatus = ERROR_ACCESS_DENIED;
  } else if (add) {
    *pdwStatus = local ? AddLocalPort(pInputData, cbInputData) : AddTcpPort(pInputData, cbInputData);
  } else {
    *pdwStatus = DeleteMonitorPort(*xcv, pInputData, cbInputData);
  }
  // Every call that gets past the handle and parameter checks is logged, including unsupported and
  // denied ones. TRUE means only that the call was dispatched; the outcome is in *pdwStatus.
  RecordCall(*xcv, command, pInputData, cbInputData, *pdwStatus);
  return TRUE;
}
