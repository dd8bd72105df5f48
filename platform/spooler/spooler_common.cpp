/*
 * Shared helpers of the spooler: key paths and value reads under the print root, case-insensitive
 * printer, driver and port look-ups, the cross-process lock, and the packer for variable-length
 * records. LookupPrinter ties several together: it checks that the spooler answers, finds the
 * handle, then finds the printer's current name again from its stable id, so a handle survives a
 * rename. RecordPacker is driven twice by PackList, once with no buffer to measure and once to
 * write. So each of its methods advances used_ whether or not it copied anything, and the two
 * passes reach the same total.
 */
#include "spooler_internal.h"

#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/shell/shell_services.h>
#include <winplat/text/text.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace winplat::spooler {

std::u16string PrintersKey() { return std::u16string(kPrintRoot) + u"\\Printers"; }
std::u16string PrinterKey(std::u16string_view name) { return PrintersKey() + u"\\" + std::u16string(name); }
std::u16string FormsKey() { return std::u16string(kPrintRoot) + u"\\Forms"; }

std::vector<std::u16string> PrinterNames() {
  std::vector<std::u16string> names;
  registry::SubkeyNames(kHive, PrintersKey(), &names);
  return names;
}

DWORD HiveFault() {
  std::vector<std::u16string> names;
  LONG status = registry::SubkeyNames(kHive, u"", &names);
  // Only these two codes count as a hive fault; a root that merely fails to list for another
  // reason gives 0.
  return status == ERROR_REGISTRY_CORRUPT || status == ERROR_REGISTRY_IO_FAILED ? static_cast<DWORD>(status) : 0;
}

std::optional<std::u16string> FindPrinterName(std::u16string_view name) {
  // A backslash could not be a single subkey name, so such names are refused before the scan; the
  // match returns the stored spelling, e.g. "laser" finds "Laser".
  if (name.empty() || name.find(u'\\') != std::u16string_view::npos) return std::nullopt;
  for (auto& stored : PrinterNames())
    if (EqualsNoCase(stored, name)) return stored;
  return std::nullopt;
}

namespace {

// Threads of this process queue here first: the file lock keeps processes apart only.
std::recursive_mutex g_lockMutex;
// Nesting depth of SpoolerLock on this thread; only the outermost lock opens and locks the file.
thread_local int t_lockDepth = 0;
// The lock file held by this thread's outermost SpoolerLock, -1 when none is held or the open
// failed.
thread_local int t_lockFd = -1;

}  // namespace

SpoolerLock::SpoolerLock() {
  // The mutex is taken before the depth check so other threads wait even during nested holds;
  // being recursive, it lets the same thread nest without deadlock.
  g_lockMutex.lock();
  if (t_lockDepth++ > 0) return;
  std::error_code ec;
  std::filesystem::create_directories(Machine().RunDir(), ec);
  t_lockFd = open((Machine().RunDir() / "spooler.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // When open fails, t_lockFd stays -1 and only the in-process mutex serialises.
  if (t_lockFd >= 0) flock(t_lockFd, LOCK_EX);
}

SpoolerLock::~SpoolerLock() {
  if (--t_lockDepth == 0 && t_lockFd >= 0) {
    // Closing the descriptor releases the flock, before the mutex lets the next thread in.
    close(t_lockFd);
    t_lockFd = -1;
  }
  g_lockMutex.unlock();
}

bool PrinterHandle::CanAdminister() const {
  // Server handles are checked against the server administer bit, printer handles against the
  // printer one.
  return (access & (server ? SERVER_ACCESS_ADMINISTER : PRINTER_ACCESS_ADMINISTER)) != 0;
}

bool SpoolerAnswers() {
  if (services::SpoolerAvailable()) return true;
  SetLastError(RPC_S_SERVER_UNAVAILABLE);
  return false;
}

std::shared_ptr<PrinterHandle> LookupPrinter(HANDLE h) {
  if (!SpoolerAnswers()) return nullptr;
  auto printer = LookupHandle<PrinterHandle>(h, HandleKind::Printer);
  if (printer && !printer->server) {
    // The name is found again from the id on each look-up; the old name is tried first to avoid
    // scanning every printer.
    auto name = PrinterNameById(printer->printerId, printer->name);
    if (!name) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);  // deleted behind the handle's back
      return nullptr;
    }
    printer->name = *name;
  }
  return printer;
}

DWORD PrinterIdOf(std::u16string_view name) { return DwordValue(PrinterKey(name), u"PrinterId", 0); }

DWORD NewPrinterId() {
  std::u16string root(kPrintRoot);
  DWORD id = DwordValue(root, u"NextPrinterId", 1);
  // A stored 0 becomes 1, since PrinterIdOf uses 0 for a printer without an id.
  if (id == 0) id = 1;
  registry::SetValue(kHive, root, u"NextPrinterId", registry::DwordValue(id + 1));
  return id;
}

std::optional<std::u16string> PrinterNameById(DWORD id, const std::u16string& hint) {
  // FindPrinterName returns the stored spelling; when the hint's id differs, every printer is
  // scanned instead.
  if (!hint.empty() && PrinterIdOf(hint) == id) return FindPrinterName(hint);
  for (auto& name : PrinterNames())
    if (PrinterIdOf(name) == id) return name;
  return std::nullopt;
}

std::vector<std::u16string> PrinterPorts(const std::u16string& printer) {
  std::vector<std::u16string> ports;
  std::u16string list = StringValue(PrinterKey(printer), u"Port").value_or(u"");
  size_t start = 0;
  // The "<=" lets the piece after the last comma be read; e.g. "LPT1:, FILE:" yields "LPT1:"
  // (0..5), then " FILE:" trimmed to "FILE:", then start 13 exceeds 12 and the loop ends.
  while (start <= list.size()) {
    size_t end = list.find(u',', start);
    if (end == std::u16string::npos) end = list.size();
    auto port = list.substr(start, end - start);
    while (!port.empty() && port.front() == u' ') port.erase(port.begin());
    while (!port.empty() && port.back() == u' ') port.pop_back();
    if (!port.empty()) ports.push_back(port);
    start = end + 1;
  }
  return ports;
}

std::optional<std::u16string> PrinterOnPort(std::u16string_view port) {
  // The first match in registry order wins; ports compare case-insensitively.
  for (auto& name : PrinterNames())
    for (auto& p : PrinterPorts(name))
      if (EqualsNoCase(p, port)) return name;
  return std::nullopt;
}

namespace {
// The driver's key name as stored, for this machine's environment.
std::optional<std::u16string> StoredDriverName(std::u16string_view name) {
  std::vector<std::u16string> names;
  registry::SubkeyNames(kHive, DriversKey(CurrentEnvironment()), &names);
  // The stored spelling is returned so the driver's key path can be built from it.
  for (auto& n : names)
    if (EqualsNoCase(n, name)) return n;
  return std::nullopt;
}
}  // namespace

bool DriverExists(std::u16string_view name) { return StoredDriverName(name).has_value(); }

bool DriverNamesLanguageMonitor(std::u16string_view name) {
  auto stored = StoredDriverName(name);
  if (!stored) return false;
  auto monitor = StringValue(DriversKey(CurrentEnvironment()) + u"\\" + *stored, u"Monitor");
  // A Monitor value that is present but empty counts as no language monitor.
  return monitor && !monitor->empty();
}

LPWSTR RecordPacker::String(std::u16string_view text) {
  // Rounds up to an even offset so WCHARs stay 2-byte aligned, e.g. 7 becomes 8.
  used_ = (used_ + 1) & ~1u;
  DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  LPWSTR at = nullptr;
  // When the string does not fit, nothing is written but used_ still grows, so the measuring pass
  // learns the full size.
  if (buffer_ && used_ + bytes <= size_) {
    at = reinterpret_cast<LPWSTR>(buffer_ + used_);
    std::memcpy(at, text.data(), bytes - sizeof(WCHAR));
    at[text.size()] = 0;
  }
  used_ += bytes;
  return at;
}

LPWSTR WideArgs::operator()(const char* text) {
  if (!text) return nullptr;
  // A deque keeps earlier strings in place as new ones are added, so pointers already returned
  // stay valid.
  kept_.push_back(AnsiToWide(text));
  return kept_.back().data();
}

LPSTR RecordPacker::Ansi(std::u16string_view text) {
  // ANSI bytes are copied with no alignment step, terminator included in count.
  std::string bytes = WideToAnsi(text);
  LPSTR at = nullptr;
  DWORD count = static_cast<DWORD>(bytes.size() + 1);
  if (buffer_ && used_ + count <= size_) {
    at = reinterpret_cast<LPSTR>(buffer_ + used_);
    std::memcpy(at, bytes.c_str(), count);
  }
  used_ += count;
  return at;
}

BYTE* RecordPacker::Bytes(const void* data, DWORD count, DWORD align) {
  // align must be a power of two; e.g. used_ 13 with align 8 becomes 16.
  used_ = (used_ + align - 1) & ~(align - 1);
  BYTE* at = nullptr;
  if (buffer_ && used_ + count <= size_) {
    at = buffer_ + used_;
    if (count) std::memcpy(at, data, count);  // an empty value may come without a pointer
  }
  used_ += count;
  return at;
}

std::optional<std::u16string> StringValue(std::u16string_view key, std::u16string_view name) {
  registry::ValueData value;
  if (registry::GetValue(kHive, key, name, &value) != ERROR_SUCCESS) return std::nullopt;
  return registry::AsString(value);
}

DWORD DwordValue(std::u16string_view key, std::u16string_view name, DWORD fallback) {
  registry::ValueData value;
  if (registry::GetValue(kHive, key, name, &value) != ERROR_SUCCESS) return fallback;
  // A value of another type also gives the fallback.
  return registry::AsDword(value).value_or(fallback);
}

bool UserIsAdmin() { return Machine().isAdmin; }

std::u16string CurrentEnvironment() {
  return std::u16string(Machine().IsNT() ? kNtEnvironment : k9xEnvironment);
}

std::optional<std::u16string> CanonicalEnvironment(LPCWSTR environment) {
  // Null or empty means this machine's own environment; known names come back in their canonical
  // spelling.
  if (!environment || !*environment) return CurrentEnvironment();
  if (EqualsNoCase(WideView(environment), kNtEnvironment)) return std::u16string(kNtEnvironment);
  if (EqualsNoCase(WideView(environment), k9xEnvironment)) return std::u16string(k9xEnvironment);
  return std::nullopt;
}

std::optional<std::u16string> CheckEnvironmentDeletion(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pItemName) {
  // The checks run in this order, so the first failing one decides the last error: server name,
  // item name, environment, spooler state, administrator.
  if (!LocalServer(pName)) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  if (!pItemName || !*pItemName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  auto environment = CanonicalEnvironment(pEnvironment);
  if (!environment) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return std::nullopt;
  }
  if (!SpoolerAnswers()) return std::nullopt;
  if (!UserIsAdmin()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  return environment;
}

std::u16string DriverDirectory(std::u16string_view environment) {
  const auto& m = Machine();
  if (!m.IsNT()) return m.systemDir;  // 95/98 keep printer drivers in the system folder
  if (EqualsNoCase(environment, kNtEnvironment)) return m.systemDir + u"\\spool\\DRIVERS\\W32X86";
  if (EqualsNoCase(environment, k9xEnvironment)) return m.systemDir + u"\\spool\\DRIVERS\\WIN40";
  // An unknown environment on NT has no driver directory.
  return {};
}

std::u16string DriversKey(std::u16string_view environment) {
  // Only the NT environment uses Version-3; e.g. "Windows 4.0" gives "...\Environments\Windows
  // 4.0\Drivers\Version-0".
  std::u16string version = EqualsNoCase(environment, kNtEnvironment) ? u"Version-3" : u"Version-0";
  return std::u16string(kPrintRoot) + u"\\Environments\\" + std::u16string(environment) + u"\\Drivers\\" + version;
}

}  // namespace winplat::spooler
