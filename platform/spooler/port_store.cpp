// Monitors and their ports where Windows keeps them: Print\Monitors\<monitor> with its
// "Driver", the local ports as values of SOFTWARE\Microsoft\Windows NT\CurrentVersion\Ports,
// and every other monitor's ports as keys Print\Monitors\<monitor>\Ports\<port>. A fresh
// machine has the keys of the monitors and ports its version ships.
#include <winplat/shell/fresh_machine.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

// Local ports live as value names under this key rather than as subkeys, so adding or removing one
// touches a value, not a key.
constexpr std::u16string_view kLocalPortsKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
constexpr std::u16string_view kLocalMonitor = u"Local Port";
constexpr std::u16string_view kTcpMonitor = u"Standard TCP/IP Port";
constexpr std::u16string_view kUsbMonitor = u"USB Monitor";

std::u16string MonitorsKey() { return std::u16string(kPrintRoot) + u"\\Monitors"; }

bool IsLocal(std::u16string_view monitor) { return EqualsNoCase(monitor, kLocalMonitor); }

// Every monitor except the local one keeps each port as its own subkey under this path.
std::u16string PortsKey(std::u16string_view monitor) { return MonitorKey(monitor) + u"\\Ports"; }

// Every port starts writable only; local ports whose names begin with "LPT" or "COM" in any case
// also become readable, so "com1" is write plus read while "FILE:" stays write only. TCP/IP ports
// also gain the network-attached flag, and USB ports get a fixed description.
PortEntry Describe(const std::u16string& monitor, const std::u16string& port) {
  PortEntry e{port, monitor, monitor, PORT_TYPE_WRITE};
  if (IsLocal(monitor)) {
    // substr(0, 3) on a name shorter than three characters returns the whole name, which then
    // cannot match.
    if (EqualsNoCase(port.substr(0, 3), u"LPT") || EqualsNoCase(port.substr(0, 3), u"COM"))
      e.type |= PORT_TYPE_READ;
  } else if (EqualsNoCase(monitor, kTcpMonitor)) {
    e.type |= PORT_TYPE_READ | PORT_TYPE_NET_ATTACHED;
  } else if (EqualsNoCase(monitor, kUsbMonitor)) {
    e.description = u"Virtual printer port for USB";
    e.type |= PORT_TYPE_READ;
  }
  return e;
}

}  // namespace

std::u16string MonitorKey(std::u16string_view monitor) { return MonitorsKey() + u"\\" + std::u16string(monitor); }

// The registered monitors; those built into the spooler stay.
std::vector<MonitorEntry> Monitors() {
  // A monitor key with no "Driver" value gets an empty driver name rather than being skipped.
  std::vector<MonitorEntry> list;
  std::vector<std::u16string> names;
  registry::SubkeyNames(kHive, MonitorsKey(), &names);
  for (auto& name : names)
    list.push_back({name, StringValue(MonitorKey(name), u"Driver").value_or(u""), fresh::IsSpoolersOwnMonitor(name)});
  return list;
}

// The registry is read again on each call, and the first case-insensitive match wins.
std::optional<MonitorEntry> FindMonitor(std::u16string_view name) {
  for (auto& m : Monitors())
    if (EqualsNoCase(m.name, name)) return m;
  return std::nullopt;
}

// Local ports come first, read from value names, and then each other monitor's Ports subkeys
// follow in the order the registry returns them.
std::vector<PortEntry> Ports() {
  std::vector<PortEntry> list;
  std::u16string local(kLocalMonitor);
  std::vector<std::pair<std::u16string, registry::ValueData>> values;
  registry::Values(kHive, kLocalPortsKey, &values);
  for (auto& [name, value] : values)
    if (!name.empty()) list.push_back(Describe(local, name));
  for (auto& m : Monitors()) {
    // The local monitor's ports have already been read from value names, so any Ports subkey under
    // it is never listed.
    if (IsLocal(m.name)) continue;
    std::vector<std::u16string> ports;
    registry::SubkeyNames(kHive, PortsKey(m.name), &ports);
    for (auto& p : ports) list.push_back(Describe(m.name, p));
  }
  return list;
}

// The match ignores which monitor owns the port, so a name held by two monitors returns the first
// one listed, local ports first.
std::optional<PortEntry> FindPort(std::u16string_view name) {
  for (auto& p : Ports())
    if (EqualsNoCase(p.name, name)) return p;
  return std::nullopt;
}

LONG CreatePort(const std::u16string& monitor, const std::u16string& port,
                const std::vector<std::pair<std::u16string, registry::ValueData>>& values) {
  // The lock spans the duplicate check and the write, so two locked callers cannot both create the
  // same name.
  SpoolerLock lock;
  // Port names must be unique across all monitors, ignoring case.
  if (FindPort(port)) return ERROR_ALREADY_EXISTS;
  // A local port is only an empty string value, so `values` goes unused here.
  if (IsLocal(monitor)) return registry::SetValue(kHive, kLocalPortsKey, port, registry::StringValue(u""));
  std::u16string key = PortsKey(monitor) + u"\\" + port;
  // With no values the key is only created; otherwise the values are written under the new key.
  return values.empty() ? registry::CreateKey(kHive, key) : registry::SetValues(kHive, key, values);
}

LONG RemovePort(const PortEntry& port) {
  SpoolerLock lock;
  // The port's monitor decides between deleting a value and deleting a whole key tree.
  if (IsLocal(port.monitor)) return registry::DeleteValue(kHive, kLocalPortsKey, port.name);
  return registry::DeleteTree(kHive, PortsKey(port.monitor) + u"\\" + port.name);
}

}  // namespace winplat::spooler
