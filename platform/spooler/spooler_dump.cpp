// The spooler's part of `rvmachine dump`: printers, drivers, user forms, monitors and their
// ports, sorted.
#include <winplat/machine/dump.h>
#include <winplat/text/text.h>

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

// Strings print quoted and DWORDs as "dword:N"; any other type prints only its type and byte
// count.
std::string Show(const registry::ValueData& v) {
  std::string text;
  if (auto s = registry::AsString(v)) {
    text = '"';
    text += ToUtf8(*s);
    text += '"';
    return text;
  }
  if (auto d = registry::AsDword(v)) {
    text = "dword:";
    text += std::to_string(*d);
    return text;
  }
  std::ostringstream out;
  out << "hex(" << v.type << "):" << v.data.size() << " bytes";
  return out.str();
}

// Depth-first: a key's values first, then each subkey in brackets with its contents indented two
// more spaces.
void DumpValues(std::ostream& out, const std::u16string& key, const std::string& indent) {
  std::vector<std::pair<std::u16string, registry::ValueData>> values;
  registry::Values(kHive, key, &values);
  // Sorting case-insensitively keeps the dump independent of the registry's enumeration order.
  std::sort(values.begin(), values.end(), [](auto& a, auto& b) { return CompareNoCase(a.first, b.first) < 0; });
  for (auto& [name, value] : values) out << indent << ToUtf8(name) << " = " << Show(value) << "\n";
  std::vector<std::u16string> subkeys;
  registry::SubkeyNames(kHive, key, &subkeys);
  std::sort(subkeys.begin(), subkeys.end(), [](auto& a, auto& b) { return CompareNoCase(a, b) < 0; });
  for (auto& sub : subkeys) {
    out << indent << "[" << ToUtf8(sub) << "]\n";
    DumpValues(out, key + u"\\" + sub, indent + "  ");
  }
}

void DumpSpooler(std::ostream& out) {
  auto names = PrinterNames();
  std::sort(names.begin(), names.end(), [](auto& a, auto& b) { return CompareNoCase(a, b) < 0; });
  for (auto& name : names) {
    out << "printer " << ToUtf8(name) << "\n";
    DumpValues(out, PrinterKey(name), "  ");
  }
  // Both environments are dumped, whichever one this machine uses.
  for (auto env : {kNtEnvironment, k9xEnvironment}) {
    std::vector<std::u16string> drivers;
    registry::SubkeyNames(kHive, DriversKey(env), &drivers);
    std::sort(drivers.begin(), drivers.end(), [](auto& a, auto& b) { return CompareNoCase(a, b) < 0; });
    for (auto& d : drivers) {
      out << "driver " << ToUtf8(d) << " (" << ToUtf8(env) << ")\n";
      DumpValues(out, DriversKey(env) + u"\\" + d, "  ");
    }
  }
  std::vector<std::pair<std::u16string, registry::ValueData>> forms;
  registry::Values(kHive, FormsKey(), &forms);
  std::sort(forms.begin(), forms.end(), [](auto& a, auto& b) { return CompareNoCase(a.first, b.first) < 0; });
  for (auto& [name, value] : forms) {
    LONG f[6] = {};
    // A form value shorter than six LONGs prints all zeros rather than reading past its data.
    if (value.data.size() >= sizeof f) std::memcpy(f, value.data.data(), sizeof f);
    out << "form " << ToUtf8(name) << " " << f[0] << "x" << f[1] << " area " << f[2] << "," << f[3] << "," << f[4]
        << "," << f[5] << "\n";
  }
  auto monitors = Monitors();
  std::sort(monitors.begin(), monitors.end(), [](auto& a, auto& b) { return CompareNoCase(a.name, b.name) < 0; });
  auto ports = Ports();
  std::sort(ports.begin(), ports.end(), [](auto& a, auto& b) { return CompareNoCase(a.name, b.name) < 0; });
  // Ports are listed under the monitor whose name matches theirs case-insensitively; a port naming
  // no listed monitor is not printed.
  for (auto& m : monitors) {
    out << "monitor " << ToUtf8(m.name) << " (" << ToUtf8(m.dll) << ")\n";
    for (auto& p : ports) {
      if (!EqualsNoCase(p.monitor, m.name)) continue;
      out << "  port " << ToUtf8(p.name) << "\n";
      // Ports of the Local Port monitor get no value dump; other monitors' port keys are dumped in
      // full.
      if (!EqualsNoCase(m.name, u"Local Port")) DumpValues(out, MonitorKey(m.name) + u"\\Ports\\" + p.name, "    ");
    }
  }
}

// Runs during static initialisation, so linking this file adds the section.
const bool g_registered = [] {
  RegisterDumpSection(30, "spooler", DumpSpooler);
  return true;
}();

}  // namespace
}  // namespace winplat::spooler
