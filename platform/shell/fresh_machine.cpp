// A fresh machine of each Windows version: the keys, folders, files, port monitors and
// services it ships that the package's programs touch or test. Machine creation lays them
// out; the spooler takes its shipped monitors and local ports from here. The user's profile
// folders follow the shell's folder table (folder_paths.cpp).
#include <winplat/shell/fresh_machine.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/machine/registry_store.h>
#include <winplat/shell/shell_services.h>
#include <winplat/text/text.h>

#include <fstream>

#include "service_state.h"

namespace winplat::fresh {
namespace {

namespace reg = winplat::registry;

// The versions a row holds for.
enum : unsigned {
  // One bit per version; a row's mask ORs the versions it holds for.
  k95 = 1,
  k98 = 2,
  kMe = 4,
  kNt4 = 8,
  k2000 = 16,
  kXp = 32,
  kVista = 64,
  k9x = k95 | k98 | kMe,
  kNt5 = k2000 | kXp | kVista,
  kNt = kNt4 | kNt5,
  kAll = k9x | kNt,
};

// Any os string not listed, "xp" included, counts as XP.
unsigned ThisVersion() {
  const std::string& os = Machine().os;
  if (os == "95") return k95;
  if (os == "98") return k98;
  if (os == "me") return kMe;
  if (os == "nt4") return kNt4;
  if (os == "2000") return k2000;
  if (os == "vista") return kVista;
  return kXp;
}

// E.g. a kNt5 row on "2000": 112 & 16 is nonzero, so it holds.
bool Holds(unsigned versions) { return (versions & ThisVersion()) != 0; }

// Paths start with %windir% or %system% where they lie below those folders.
struct FolderRow {
  unsigned versions;
  const char16_t* path;
};
// Created with create_directories, which adds missing parents, so rows need no particular order;
// only the exact prefixes %windir% and %system% are expanded.
const FolderRow kFolders[] = {
    {kAll, u"%windir%"},
    {kAll, u"%system%"},
    {kAll, u"%windir%\\Temp"},
    {kAll, u"C:\\Program Files"},
    {k9x, u"%windir%\\SPOOL\\PRINTERS"},
    {k9x, u"%windir%\\INF"},
    {kNt, u"%system%\\spool\\PRINTERS"},
    {kNt, u"%system%\\spool\\drivers\\w32x86\\3"},
    {kNt, u"%system%\\spool\\drivers\\color"},
    {kNt, u"%windir%\\inf"},
};

// Stand-ins for Windows' own programs and libraries: only their presence matters.
struct FileRow {
  unsigned versions;
  const char16_t* path;
  const char* what;
};
// Each file is rewritten on every creation; the dll names match kMonitors per version, so each
// shipped monitor's Driver names an existing file.
const FileRow kFiles[] = {
    {k9x | kNt4, u"%system%\\localmon.dll", "the Local Port monitor"},
    {kNt5, u"%system%\\localspl.dll", "the Local Port monitor"},
    {kNt5, u"%system%\\tcpmon.dll", "the Standard TCP/IP Port monitor"},
    {kNt5, u"%system%\\usbmon.dll", "the USB Monitor"},
    {k95 | k98, u"%system%\\SPOOL32.EXE", "the spooler process"},
    {kNt4, u"%system%\\spoolss.exe", "the Spooler service"},
    {kNt5, u"%system%\\spoolsv.exe", "the Spooler service"},
};

struct MonitorRow {
  unsigned versions;
  const char16_t* name;
  const char16_t* dll;
  bool spoolers;
};
// Local Port appears once per version: localmon.dll through NT4, localspl.dll from 2000 on.
const MonitorRow kMonitors[] = {
    {k9x | kNt4, u"Local Port", u"localmon.dll", true},
    {kNt5, u"Local Port", u"localspl.dll", true},
    {kNt5, u"Standard TCP/IP Port", u"tcpmon.dll", true},
    {kNt5, u"USB Monitor", u"usbmon.dll", false},
};

struct LocalPort {
  const char16_t* name;
  const char16_t* settings;  // what Windows keeps as the port's value
};
// Written under the NT Ports key on every version, 9x included; COM ports get a speed, parity,
// data and stop bits string, the others an empty value.
const LocalPort kLocalPorts[] = {
    {u"LPT1:", u""},           {u"LPT2:", u""},           {u"LPT3:", u""},           {u"COM1:", u"9600,n,8,1"},
    {u"COM2:", u"9600,n,8,1"}, {u"COM3:", u"9600,n,8,1"}, {u"COM4:", u"9600,n,8,1"}, {u"FILE:", u""},
};
constexpr char16_t kLocalPortsKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
constexpr char16_t kMonitorsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";

// Keys that exist empty on a fresh machine: installers open them, and fail when they are missing.
struct KeyRow {
  unsigned versions;
  reg::Hive hive;
  const char16_t* path;
};
const KeyRow kKeys[] = {
    {kAll, reg::Hive::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {kAll, reg::Hive::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
    {kAll, reg::Hive::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {kAll, reg::Hive::CurrentUser, u"Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {kAll, reg::Hive::CurrentUser, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows"},
    {kNt, reg::Hive::LocalMachine, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager"},
};

// Every item ends in a NUL and one more NUL ends the list, so {RPCSS} gives 7 UTF-16 units (14
// bytes) and an empty list a single NUL.
reg::ValueData Multi(std::initializer_list<std::u16string_view> items) {
  std::u16string text;
  for (auto item : items) (text += item) += u'\0';
  text += u'\0';
  reg::ValueData data;
  data.type = 7;  // REG_MULTI_SZ
  data.data.assign(reinterpret_cast<const BYTE*>(text.data()), reinterpret_cast<const BYTE*>(text.data() + text.size()));
  return data;
}

// The services, with their settings as a fresh install leaves them.
struct ServiceRow {
  unsigned versions;
  const char16_t* name;
  // A function rather than a list, so the values are built at creation time, when Holds can see
  // the machine's version.
  std::vector<std::pair<std::u16string, reg::ValueData>> (*values)();
};
// NT4 gets spoolss.exe and the name Spooler; later versions spoolsv.exe and Print Spooler,
// matching kFiles.
std::vector<std::pair<std::u16string, reg::ValueData>> SpoolerValues() {
  bool nt4 = Holds(kNt4);
  return {
      {u"Type", reg::DwordValue(SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS)},
      {u"Start", reg::DwordValue(SERVICE_AUTO_START)},
      {u"ErrorControl", reg::DwordValue(SERVICE_ERROR_NORMAL)},
      {u"ImagePath",
       reg::StringValue(nt4 ? u"%SystemRoot%\\system32\\spoolss.exe" : u"%SystemRoot%\\system32\\spoolsv.exe", 2)},
      {u"DisplayName", reg::StringValue(nt4 ? u"Spooler" : u"Print Spooler")},
      {u"Group", reg::StringValue(u"SpoolerGroup")},
      {u"ObjectName", reg::StringValue(u"LocalSystem")},
      {u"DependOnService", Multi({u"RPCSS"})},
      {u"DependOnGroup", Multi({})},
  };
}
const ServiceRow kServices[] = {
    {kNt, u"Spooler", SpoolerValues},
};

// Case-sensitive; 8 is the length of both prefixes, so %windir%\Temp becomes the Windows folder
// plus \Temp.
std::u16string Expand(std::u16string_view path) {
  const auto& m = Machine();
  auto starts = [&](std::u16string_view prefix) { return path.substr(0, prefix.size()) == prefix; };
  if (starts(u"%windir%")) return m.windowsDir + std::u16string(path.substr(8));
  if (starts(u"%system%")) return m.systemDir + std::u16string(path.substr(8));
  return std::u16string(path);
}

// Host path of a Windows path on the new machine: drive folder, then the components.
std::filesystem::path Host(const std::u16string& winPath) {
  std::string utf8 = ToUtf8(winPath);
  std::filesystem::path p = Machine().root / utf8.substr(0, 1);
  size_t start = 3;
  while (start < utf8.size()) {
    size_t end = utf8.find('\\', start);
    if (end == std::string::npos) end = utf8.size();
    if (end > start) p /= utf8.substr(start, end - start);
    start = end + 1;
  }
  return p;
}

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

// Folders come first because the files go into them; a folder or file failure returns at once,
// while a registry failure only stops later writes and is reported at the end.
bool CreateFresh(std::string* error) {
  std::error_code ec;
  for (auto& row : kFolders) {
    if (!Holds(row.versions)) continue;
    auto host = Host(Expand(row.path));
    std::filesystem::create_directories(host, ec);
    if (ec) return Fail(error, "cannot create " + host.string() + ": " + ec.message());
  }
  for (auto& row : kFiles) {
    if (!Holds(row.versions)) continue;
    auto host = Host(Expand(row.path));
    // A stream that failed to open also fails the flush, so open and write errors meet in one
    // check.
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out << "Stand-in for " << row.what << " of Windows.\r\n";
    if (!out.flush()) return Fail(error, "cannot write " + host.string());
  }
  LONG rc = ERROR_SUCCESS;
  for (auto& row : kKeys)
    if (rc == ERROR_SUCCESS && Holds(row.versions)) rc = reg::CreateKey(row.hive, row.path);
  // Each shipped monitor gets a key named after it, with its dll in Driver.
  for (auto& m : ShippedMonitors())
    if (rc == ERROR_SUCCESS)
      rc = reg::SetValue(reg::Hive::LocalMachine, std::u16string(kMonitorsKey) + u"\\" + m.name, u"Driver",
                         reg::StringValue(m.dll));
  std::vector<std::pair<std::u16string, reg::ValueData>> ports;
  for (auto& p : kLocalPorts) ports.emplace_back(p.name, reg::StringValue(p.settings));
  if (rc == ERROR_SUCCESS) rc = reg::SetValues(reg::Hive::LocalMachine, kLocalPortsKey, ports);
  // Set only when a service row applied, which means an NT version.
  bool services = false;
  for (auto& row : kServices) {
    if (rc != ERROR_SUCCESS || !Holds(row.versions)) continue;
    rc = reg::SetValues(reg::Hive::LocalMachine, services::ServiceKey(row.name), row.values());
    services = true;
  }
  if (rc != ERROR_SUCCESS)
    return Fail(error, "cannot write a fresh machine's registry (error " + std::to_string(rc) + ")");
  // Reached only when every write succeeded.
  if (services) services::StartServicesAtBoot();
  return true;
}

const bool g_createStep = [] {
  OnMachineCreate(CreateFresh);
  return true;
}();

}  // namespace

// Filtered to this version, in table order.
std::vector<Monitor> ShippedMonitors() {
  std::vector<Monitor> list;
  for (auto& row : kMonitors)
    if (Holds(row.versions)) list.push_back({row.name, row.dll, row.spoolers});
  return list;
}

// Case-insensitive; USB Monitor ships on NT5 but does not count as the spooler's own.
bool IsSpoolersOwnMonitor(std::u16string_view name) {
  for (auto& m : ShippedMonitors())
    if (m.spoolers && EqualsNoCase(m.name, name)) return true;
  return false;
}

}  // namespace winplat::fresh
