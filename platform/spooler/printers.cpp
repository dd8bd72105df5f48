// Printers: creation, handles, the level 1, 2 and 5 records and enumeration.
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <cstring>

#include "interface_library.h"
#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

using registry::ValueData;

// The in-memory form of one printer's registry key. An absent optional text means the value was
// missing or was given as a null pointer; WritePrinter stores it as an empty string. The numeric
// defaults match the fallbacks ReadPrinter uses.
struct PrinterRecord {
  std::u16string name;
  std::optional<std::u16string> share, port, driver, comment, location, sepFile, processor, datatype, parameters;
  DWORD attributes = 0, priority = 1, defaultPriority = 0, startTime = 0, untilTime = 0, status = 0;
  DWORD dnsTimeout = 15000, txTimeout = 45000;
  DWORD id = 0;
  DWORD jobs = 0;  // filled only for a level-2 record
  // The raw bytes of a DEVMODEW followed by its driver-private part; empty means there is no
  // device mode.
  std::vector<BYTE> devmode;
};

// A null pointer becomes an absent value, which is distinct from an empty string.
std::optional<std::u16string> Text(LPCWSTR s) {
  if (!s) return std::nullopt;
  return std::u16string(WideView(s));
}

// Each field comes from a named value under the printer's key. Missing DWORDs fall back to 1 for
// the priority, to 15000 and 45000 for the timeouts, and to 0 for the rest.
PrinterRecord ReadPrinter(const std::u16string& name) {
  auto key = PrinterKey(name);
  PrinterRecord r;
  r.name = name;
  r.share = StringValue(key, u"Share Name");
  r.port = StringValue(key, u"Port");
  r.driver = StringValue(key, u"Printer Driver");
  r.comment = StringValue(key, u"Description");
  r.location = StringValue(key, u"Location");
  r.sepFile = StringValue(key, u"Separator File");
  r.processor = StringValue(key, u"Print Processor");
  r.datatype = StringValue(key, u"Datatype");
  r.parameters = StringValue(key, u"Parameters");
  r.attributes = DwordValue(key, u"Attributes");
  r.priority = DwordValue(key, u"Priority", 1);
  r.defaultPriority = DwordValue(key, u"Default Priority");
  r.startTime = DwordValue(key, u"StartTime");
  r.untilTime = DwordValue(key, u"UntilTime");
  r.status = DwordValue(key, u"Status");
  r.dnsTimeout = DwordValue(key, u"dnsTimeout", 15000);
  r.txTimeout = DwordValue(key, u"txTimeout", 45000);
  r.id = DwordValue(key, u"PrinterId");
  ValueData devmode;
  if (registry::GetValue(kHive, key, u"Default DevMode", &devmode) == ERROR_SUCCESS) r.devmode = devmode.data;
  // A stored device mode shorter than it claims, or shorter than any device mode, is not handed out.
  if (r.devmode.size() < 188) r.devmode.clear();
  if (!r.devmode.empty()) {
    auto* dm = reinterpret_cast<const DEVMODEW*>(r.devmode.data());
    // The claimed size plus the driver extra must fit the stored bytes. For example, 200 stored
    // bytes with dmSize 188 and dmDriverExtra 20 need 208, so the device mode is dropped.
    if (dm->dmSize < 188 || static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra > r.devmode.size()) r.devmode.clear();
  }
  return r;
}

// An empty `oldName` means a new printer; otherwise `oldName` is the stored name, which the
// record's name may change.
LONG WritePrinter(const std::u16string& oldName, const PrinterRecord& r) {
  auto def = DefaultPrinterName();  // before a rename moves the printer away from it
  // The default check happens before any change, while the default still names the printer under
  // its old name.
  bool isDefault = def && EqualsNoCase(*def, oldName.empty() ? r.name : oldName);
  std::vector<std::pair<std::u16string, ValueData>> values;
  // An absent text is written as an empty string, so every text value on the key is replaced on
  // each write.
  auto text = [&](const char16_t* name, const std::optional<std::u16string>& v) {
    values.emplace_back(name, registry::StringValue(v.value_or(u"")));
  };
  auto dword = [&](const char16_t* name, DWORD v) { values.emplace_back(name, registry::DwordValue(v)); };
  text(u"Name", r.name);
  text(u"Share Name", r.share);
  text(u"Port", r.port);
  text(u"Printer Driver", r.driver);
  text(u"Description", r.comment);
  text(u"Location", r.location);
  text(u"Separator File", r.sepFile);
  text(u"Print Processor", r.processor);
  text(u"Datatype", r.datatype);
  text(u"Parameters", r.parameters);
  dword(u"Attributes", r.attributes);
  dword(u"Priority", r.priority);
  dword(u"Default Priority", r.defaultPriority);
  dword(u"StartTime", r.startTime);
  dword(u"UntilTime", r.untilTime);
  dword(u"Status", r.status);
  dword(u"dnsTimeout", r.dnsTimeout);
  dword(u"txTimeout", r.txTimeout);
  // An id of 0 is not written, so a stored id is never overwritten with zero.
  if (r.id) dword(u"PrinterId", r.id);
  // Without a device mode in the record, no value for it is written.
  if (!r.devmode.empty()) {
    ValueData dm;
    dm.type = REG_BINARY;
    dm.data = r.devmode;
    values.emplace_back(u"Default DevMode", dm);
  }
  using Change = registry::Change;
  std::vector<Change> changes;
  // The comparison is case-sensitive, so a change of letter case alone counts as a rename.
  bool renamed = !oldName.empty() && oldName != r.name;
  if (renamed) {
    // A rename moves the key with everything below it (printer data included), and the
    // printer is never missing under both names.
    bool caseOnly = EqualsNoCase(oldName, r.name);
    // Registry key names ignore case, so moving straight to a name that differs only in case would
    // target the same key. The move therefore goes through a temporary key.
    std::u16string through = caseOnly ? PrinterKey(r.name) + u" (renaming)" : PrinterKey(r.name);
    changes.push_back({Change::Kind::MoveTree, PrinterKey(oldName), through, {}});
    if (caseOnly) changes.push_back({Change::Kind::MoveTree, through, PrinterKey(r.name), {}});
    // Clears the values of the moved key so that only the set written next remains on it.
    changes.push_back({Change::Kind::ClearValues, PrinterKey(r.name), {}, {}});
  }
  changes.push_back({Change::Kind::SetValues, PrinterKey(r.name), {}, values});
  // All moves, clears and writes go to the registry in a single call.
  LONG status = registry::Apply(kHive, changes);
  // Queued jobs follow the new name only once the registry change has succeeded.
  if (status == ERROR_SUCCESS && renamed) RenameQueuedJobs(oldName, r.name);
  // The default printer is kept by name and port.
  if (status == ERROR_SUCCESS && isDefault) WriteDefaultPrinter(r.name, r.port.value_or(u""));
  return status;
}

// On 95/98 the default printer is an attribute of the printer: reported, and set through it.
bool DefaultIsAttribute() { return !Machine().IsNT(); }

DWORD ReportedAttributes(const PrinterRecord& r) {
  // Local is always reported. On a non-NT machine, Default is reported for the printer whose name
  // matches the stored default, ignoring case.
  DWORD attributes = r.attributes | PRINTER_ATTRIBUTE_LOCAL;
  if (DefaultIsAttribute()) {
    auto def = DefaultPrinterName();
    if (def && EqualsNoCase(*def, r.name)) attributes |= PRINTER_ATTRIBUTE_DEFAULT;
  }
  return attributes;
}

// Takes the attributes a caller gives; on 95/98 the default bit makes the printer the default.
void TakeAttributes(PrinterRecord& r, DWORD attributes, bool* makeDefault) {
  // Neither bit is ever stored: Local is added when reporting, and the default is kept by name
  // elsewhere.
  r.attributes = attributes & ~(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DEFAULT);
  if (DefaultIsAttribute() && (attributes & PRINTER_ATTRIBUTE_DEFAULT)) *makeDefault = true;
}

// Every port of a new printer must exist; 95/98 print to a network path without a port.
bool PortsExist(std::u16string_view list) {
  // The list is split at commas and empty entries are skipped. "LPT1:,,COM1:" checks LPT1: and
  // COM1:, while "," holds no port and returns false.
  std::u16string ports(list);
  size_t start = 0;
  bool any = false;
  // Using `<=` lets the entry after the last comma be read; for a trailing comma it is empty, and
  // `start` then passes the end.
  while (start <= ports.size()) {
    size_t end = ports.find(u',', start);
    if (end == std::u16string::npos) end = ports.size();
    std::u16string port = ports.substr(start, end - start);
    start = end + 1;
    if (port.empty()) continue;
    any = true;
    // This starts-with test lets a name beginning with two backslashes through, only on a non-NT
    // machine.
    if (!Machine().IsNT() && port.rfind(u"\\\\", 0) == 0) continue;
    if (!FindPort(port)) return false;
  }
  return any;
}

std::vector<BYTE> DevmodeBytes(const DEVMODEW* dm) {
  // Copies dmSize plus dmDriverExtra bytes from the caller's structure. A null pointer or a size
  // below 188 yields no device mode.
  if (!dm || dm->dmSize < 188) return {};
  const BYTE* p = reinterpret_cast<const BYTE*>(dm);
  return std::vector<BYTE>(p, p + dm->dmSize + dm->dmDriverExtra);
}

// A printer's name is one registry key and never holds the separators of a connection.
bool ValidPrinterName(std::u16string_view name) {
  // Allows at most 220 characters, with no backslash, comma or exclamation mark.
  return !name.empty() && name.size() <= 220 && name.find_first_of(u"\\,!") == std::u16string_view::npos;
}

// A device mode given with a level-2 record must be one; anything else would drop the stored default.
bool ValidDevmodeArgument(const PRINTER_INFO_2W* info) { return !info->pDevMode || info->pDevMode->dmSize >= 188; }

// What only a level-2 record reports: the queued jobs, and a device mode even when the
// printer has none stored (the driver's default, as programs that read the record expect).
// `printer` is a handle to it if the caller has one.
void FillLevel2(PrinterRecord& r, HANDLE printer) {
  r.jobs = QueuedJobCount(r.name);
  // Only a missing device mode is filled in. `printer` may be null, as it is from EnumPrintersW.
  if (r.devmode.empty()) r.devmode = KeptDriverDefaultDevmode(printer, r.name, r.driver.value_or(u""));
}

// Packs one printer into a record of the given level; returns the bytes it needs.
DWORD PackPrinter(const PrinterRecord& r, DWORD level, BYTE* at, DWORD size, RecordPacker& pack) {
  // Strings and bytes go through `pack` whether or not `at` is given. The fixed structure is
  // copied only when `at` is given and `size` holds it, so the measuring pass writes nothing.
  DWORD before = pack.Used();
  switch (level) {
    case 1: {
      PRINTER_INFO_1W info = {};
      info.Flags = PRINTER_ENUM_ICON8;  // a printer, not a container
      // The description joins three fields with commas: "Laser", "Generic" and "Office" give
      // "Laser,Generic,Office", with absent fields left empty.
      std::u16string description = r.name + u"," + r.driver.value_or(u"") + u"," + r.comment.value_or(u"");
      info.pDescription = pack.String(description);
      info.pName = pack.String(r.name);
      info.pComment = pack.String(r.comment.value_or(u""));
      if (at && size >= sizeof info) std::memcpy(at, &info, sizeof info);
      break;
    }
    case 2: {
      PRINTER_INFO_2W info = {};
      // A level-2 record gets a device-mode pointer only when there are device-mode bytes;
      // otherwise the pointer stays null.
      if (!r.devmode.empty())
        info.pDevMode = reinterpret_cast<LPDEVMODEW>(pack.Bytes(r.devmode.data(), static_cast<DWORD>(r.devmode.size())));
      info.pPrinterName = pack.String(r.name);
      info.pShareName = pack.String(r.share.value_or(u""));
      info.pPortName = pack.String(r.port.value_or(u""));
      info.pDriverName = pack.String(r.driver.value_or(u""));
      info.pComment = pack.String(r.comment.value_or(u""));
      info.pLocation = pack.String(r.location.value_or(u""));
      info.pSepFile = pack.String(r.sepFile.value_or(u""));
      info.pPrintProcessor = pack.String(r.processor.value_or(u""));
      info.pDatatype = pack.String(r.datatype.value_or(u""));
      info.pParameters = pack.String(r.parameters.value_or(u""));
      // Reported attributes, not stored ones, are used, so Local and any Default bit appear here.
      info.Attributes = ReportedAttributes(r);
      info.Priority = r.priority;
      info.DefaultPriority = r.defaultPriority;
      info.StartTime = r.startTime;
      info.UntilTime = r.untilTime;
      info.Status = r.status;
      info.cJobs = r.jobs;
      if (at && size >= sizeof info) std::memcpy(at, &info, sizeof info);
      break;
    }
    case 5: {
      PRINTER_INFO_5W info = {};
      info.pPrinterName = pack.String(r.name);
      info.pPortName = pack.String(r.port.value_or(u""));
      info.Attributes = ReportedAttributes(r);
      info.DeviceNotSelectedTimeout = r.dnsTimeout;
      info.TransmissionRetryTimeout = r.txTimeout;
      if (at && size >= sizeof info) std::memcpy(at, &info, sizeof info);
      break;
    }
    case 7: {
      PRINTER_INFO_7W info = {};  // never published: there is no directory
      info.dwAction = DSPRINT_UNPUBLISH;
      if (at && size >= sizeof info) std::memcpy(at, &info, sizeof info);
      break;
    }
  }
  return pack.Used() - before;
}

// Takes the fields of a level-2 record; the device mode only when one is given.
void TakeInfo2(PrinterRecord& r, const PRINTER_INFO_2W* info, bool* makeDefault) {
  // Callers have already checked that the name is non-null. The remaining text pointers may be
  // null and become absent values.
  r.name = std::u16string(WideView(info->pPrinterName));
  r.share = Text(info->pShareName);
  r.port = Text(info->pPortName);
  r.driver = Text(info->pDriverName);
  r.comment = Text(info->pComment);
  r.location = Text(info->pLocation);
  r.sepFile = Text(info->pSepFile);
  r.processor = Text(info->pPrintProcessor);
  r.datatype = Text(info->pDatatype);
  r.parameters = Text(info->pParameters);
  TakeAttributes(r, info->Attributes, makeDefault);
  // A priority of 0 is stored as 1, the same as ReadPrinter's fallback.
  r.priority = info->Priority ? info->Priority : 1;
  r.defaultPriority = info->DefaultPriority;
  r.startTime = info->StartTime;
  r.untilTime = info->UntilTime;
  // Status and id are never taken from the caller; callers set them or keep the stored ones.
  if (info->pDevMode) r.devmode = DevmodeBytes(info->pDevMode);
}

// Every user may print and read a printer's security; changing or deleting it is for
// administrators.
constexpr ACCESS_MASK kAdminStandardRights = 0x000D0000;  // DELETE, WRITE_DAC, WRITE_OWNER

ACCESS_MASK Granted(const std::shared_ptr<PrinterHandle>& h, ACCESS_MASK desired) {
  // No requested access means the basic right for the handle's kind: enumerate for a server, use
  // for a printer.
  if (desired == 0) desired = h->server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
  const ACCESS_MASK generic[][3] = {{GENERIC_READ, PRINTER_READ, SERVER_READ},
                                    {GENERIC_WRITE, PRINTER_WRITE, SERVER_WRITE},
                                    {GENERIC_EXECUTE, PRINTER_EXECUTE, SERVER_EXECUTE},
                                    {GENERIC_ALL, PRINTER_ALL_ACCESS, SERVER_ALL_ACCESS}};
  // Each generic bit is replaced by its printer or server mapping. For example, GENERIC_READ on a
  // printer handle becomes PRINTER_READ.
  for (const auto& g : generic)
    if (desired & g[0]) desired = (desired & ~g[0]) | (h->server ? g[2] : g[1]);
  // The admin check runs after the mapping, so GENERIC_ALL, which maps to an all-access mask
  // holding the administer right, also needs an administrator. The 0 returned to others is read as
  // access denied.
  if (desired & (PRINTER_ACCESS_ADMINISTER | SERVER_ACCESS_ADMINISTER | kAdminStandardRights)) {
    if (!UserIsAdmin()) return 0;
  }
  return desired;
}

}  // namespace
}  // namespace winplat::spooler

using namespace winplat::spooler;
using winplat::WideView;

namespace {

// ",XcvMonitor <monitor>" and ",XcvPort <port>" (the server part empty or this machine)
// open a monitor's transceiver; false when the name is no such request.
bool ParseXcvName(std::u16string_view name, PrinterHandle& handle, bool* known) {
  // Returns true whenever the text after the first comma starts with either prefix, ignoring case,
  // and has more after it. `known` then says whether that request can be served.
  size_t comma = name.find(u',');
  if (comma == std::u16string_view::npos) return false;
  auto server = name.substr(0, comma);
  auto request = name.substr(comma + 1);
  auto startsWith = [&](std::u16string_view prefix) {
    return request.size() > prefix.size() && winplat::EqualsNoCase(request.substr(0, prefix.size()), prefix);
  };
  bool monitor = startsWith(u"XcvMonitor ");
  bool port = startsWith(u"XcvPort ");
  if (!monitor && !port) return false;
  *known = false;
  // A request naming another machine is recognized but not served, so OpenPrinterW fails it as an
  // invalid name.
  if (!server.empty() && !winplat::EqualsNoCase(server, u"\\\\" + winplat::Machine().computerName)) return true;
  // The target follows the prefix: 11 characters for "XcvMonitor " and 8 for "XcvPort ".
  auto target = request.substr(monitor ? 11 : 8);
  if (monitor) {
    auto m = FindMonitor(target);
    if (!m) return true;
    handle.xcvMonitor = m->name;
  } else {
    auto p = FindPort(target);
    if (!p) return true;
    // A port request also records the monitor that owns the port.
    handle.xcvMonitor = p->monitor;
    handle.xcvPort = p->name;
  }
  // Transceiver handles count as server handles, so they are never entered in the machine-wide
  // open-handle table.
  handle.server = true;
  *known = true;
  return true;
}

HANDLE AddPrinterHandle(const std::shared_ptr<PrinterHandle>& handle) {
  HANDLE h = winplat::AddHandle<HANDLE>(handle);
  // Only printer handles are registered machine-wide; those rows are what hold back a pending
  // deletion.
  if (!handle->server) RegisterOpenHandle(h, handle->printerId);
  return h;
}

// Runs the checks in this order: arguments, name, spooler, rights unless `asSystem`, then, under
// the lock, hive, duplicate name, driver, ports, print processor and data type. The first failing
// check sets the error.
HANDLE CreatePrinter(const PRINTER_INFO_2W* info, bool asSystem) {
  if (!info || !info->pPrinterName || !*info->pPrinterName || !info->pPortName || !info->pDriverName ||
      !info->pPrintProcessor || !ValidDevmodeArgument(info)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string_view name = winplat::WideView(info->pPrinterName);
  if (!ValidPrinterName(name)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  if (!SpoolerAnswers()) return nullptr;
  if (!asSystem && !UserIsAdmin()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  SpoolerLock lock;
  // The hive is checked first under the lock, because every later lookup reads it.
  if (DWORD fault = HiveFault()) {
    SetLastError(fault);  // else a damaged registry would pass for a missing driver or port
    return nullptr;
  }
  if (FindPrinterName(name)) {
    SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
    return nullptr;
  }
  if (!DriverExists(winplat::WideView(info->pDriverName))) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  if (!PortsExist(winplat::WideView(info->pPortName))) {
    SetLastError(ERROR_UNKNOWN_PORT);
    return nullptr;
  }
  if (!PrintProcessorKnown(winplat::WideView(info->pPrintProcessor))) {
    SetLastError(ERROR_UNKNOWN_PRINTPROCESSOR);
    return nullptr;
  }
  // A data type is checked only when a non-empty one is given.
  if (info->pDatatype && *info->pDatatype &&
      !DatatypeKnown(winplat::WideView(info->pPrintProcessor), winplat::WideView(info->pDatatype))) {
    SetLastError(ERROR_INVALID_DATATYPE);
    return nullptr;
  }
  PrinterRecord r;
  bool makeDefault = false;
  TakeInfo2(r, info, &makeDefault);
  // A user without a default printer gets the first printer added, as Windows sees to it.
  if (!DefaultPrinterName()) makeDefault = true;
  // The spooler turns bidirectional printing on whenever the driver brings a language monitor.
  if (DriverNamesLanguageMonitor(*r.driver)) r.attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
  else r.attributes &= ~PRINTER_ATTRIBUTE_ENABLE_BIDI;
  // The caller's Status field is ignored, so a new printer starts with no status bits.
  r.status = 0;
  r.id = NewPrinterId();
  // An empty old name makes WritePrinter create the key rather than rename one.
  LONG status = WritePrinter({}, r);
  // The printer-data subkey is created empty, after the printer's key itself has been written.
  if (status == ERROR_SUCCESS) status = winplat::registry::CreateKey(kHive, PrinterKey(r.name) + u"\\PrinterDriverData");
  if (status == ERROR_SUCCESS && makeDefault) status = WriteDefaultPrinter(r.name, r.port.value_or(u""));
  if (status != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(status));
    return nullptr;
  }
  auto handle = std::make_shared<PrinterHandle>();
  handle->name = r.name;
  handle->printerId = r.id;
  // The creating caller gets full access directly, without going through Granted.
  handle->access = PRINTER_ALL_ACCESS;
  return AddPrinterHandle(handle);
}

}  // namespace

namespace winplat::spooler {
// The same creation path, minus the administrator check.
HANDLE AddPrinterAsSystem(const PRINTER_INFO_2W* info) { return CreatePrinter(info, true); }

// Returns 0 for any level without a record; callers use that as the test for an invalid level.
DWORD PrinterInfoSize(DWORD level) {
  switch (level) {
    case 1:
      return sizeof(PRINTER_INFO_1W);
    case 2:
      return sizeof(PRINTER_INFO_2W);
    case 5:
      return sizeof(PRINTER_INFO_5W);
    case 7:
      return sizeof(PRINTER_INFO_7W);
    default:
      return 0;
  }
}
}  // namespace winplat::spooler

BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  if (!phPrinter) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phPrinter = nullptr;
  if (!SpoolerAnswers()) return FALSE;
  auto handle = std::make_shared<PrinterHandle>();
  std::u16string_view name = WideView(pPrinterName);
  bool xcvKnown = false;
  // "\\SERVER" or an empty name opens the local server.
  if (name.empty() || (name.size() > 2 && name.substr(0, 2) == u"\\\\" && name.find(u'\\', 2) == std::u16string_view::npos &&
                       name.find(u',') == std::u16string_view::npos)) {
    // The server name is not compared with this machine's name.
    handle->server = true;
  } else if (ParseXcvName(name, *handle, &xcvKnown)) {
    if (!xcvKnown) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
  } else {
    // The lock covers finishing the deletion and the second lookup, so no other call can reopen or
    // recreate the printer in between.
    SpoolerLock lock;
    auto stored = FindPrinterName(name);
    if (stored) FinishPendingDeletion(*stored);  // its last holder may have died
    // The lookup is repeated because finishing the deletion may have removed the printer; a
    // printer removed that way cannot be opened.
    stored = FindPrinterName(name);
    if (!stored) {
      DWORD fault = HiveFault();
      // A damaged hive is reported as itself rather than as an unknown printer name.
      SetLastError(fault ? fault : ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    handle->name = *stored;
    handle->printerId = PrinterIdOf(*stored);
    if (!handle->printerId) {  // a printer registered before printers had ids
      handle->printerId = NewPrinterId();
      // The new id is stored so that later opens and the open-handle table agree on it.
      winplat::registry::SetValue(kHive, PrinterKey(*stored), u"PrinterId",
                                  winplat::registry::DwordValue(handle->printerId));
    }
  }
  // A data type asked for must be one the printer's print processor takes.
  if (!handle->server && pDefault && pDefault->pDatatype && *pDefault->pDatatype) {
    // A printer with no stored print processor is checked against WinPrint.
    auto processor = StringValue(PrinterKey(handle->name), u"Print Processor").value_or(u"WinPrint");
    if (!DatatypeKnown(processor, WideView(pDefault->pDatatype))) {
      SetLastError(ERROR_INVALID_DATATYPE);
      return FALSE;
    }
  }
  // Granted returns 0 only for non-administrators asking for an administrator right, and that
  // becomes access denied.
  handle->access = Granted(handle, pDefault ? pDefault->DesiredAccess : 0);
  if (!handle->access) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *phPrinter = AddPrinterHandle(handle);
  return TRUE;
}

BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault) {
  std::u16string name = winplat::AnsiToWide(pPrinterName);
  PRINTER_DEFAULTSW defaults = {};
  std::u16string datatype;
  std::vector<BYTE> devmode;
  if (pDefault) {
    defaults.DesiredAccess = pDefault->DesiredAccess;
    if (pDefault->pDatatype) {
      datatype = winplat::AnsiToWide(pDefault->pDatatype);
      // `datatype` lives until OpenPrinterW returns, which keeps this pointer valid.
      defaults.pDatatype = datatype.data();
    }
  }
  return OpenPrinterW(pPrinterName ? name.data() : nullptr, phPrinter, pDefault ? &defaults : nullptr);
}

BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  // A document left open would sit in the queue as "spooling" for ever: drop it.
  auto printer = winplat::LookupHandle<PrinterHandle>(hPrinter, winplat::HandleKind::Printer);
  // The open job is aborted while the handle still exists, since AbortPrinter takes the handle.
  if (printer && printer->jobId) AbortPrinter(hPrinter);
  if (!winplat::HandleTable::Instance().Remove(winplat::HandleId(hPrinter), winplat::HandleKind::Printer)) return FALSE;
  if (!printer->server) {
    SpoolerLock lock;
    UnregisterOpenHandle(hPrinter);
    // With this handle unregistered it no longer counts as a holder, so a pending deletion it held
    // back can complete. The printer is looked up by id, with the handle's name passed along.
    if (auto name = PrinterNameById(printer->printerId, printer->name)) FinishPendingDeletion(*name);
  }
  return TRUE;
}

HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
  if (pName && *pName) {
    SetLastError(ERROR_INVALID_NAME);  // only the local server takes printers
    return nullptr;
  }
  // Only level 2 carries everything needed to create a printer.
  if (Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return nullptr;
  }
  return CreatePrinter(reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter), false);
}

BOOL WINAPI DeletePrinter(HANDLE hPrinter) {
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return FALSE;
  // Server handles and handles without administer access cannot delete.
  if (printer->server || !printer->CanAdminister()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  SpoolerLock lock;
  const auto key = PrinterKey(printer->name);
  DWORD status = DwordValue(key, u"Status");
  bool jobs = HasQueuedJobs(printer->name);
  if ((status & PRINTER_STATUS_PAUSED) && jobs) {
    SetLastError(ERROR_ACCESS_DENIED);  // a held queue would never drain
    return FALSE;
  }
  LONG result;
  // Another handle or a queued job only marks the printer; the last holder to go removes it
  // through FinishPendingDeletion. This handle itself is not counted.
  if (jobs || OtherOpenHandles(printer->printerId, hPrinter))
    result = winplat::registry::SetValue(kHive, key, u"Status",
                                         winplat::registry::DwordValue(status | PRINTER_STATUS_PENDING_DELETION));
  else
    result = RemovePrinter(printer->name);
  if (result != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(result));
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return FALSE;
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD fixed = PrinterInfoSize(Level);
  // Server handles have no printer record, so every level fails for them.
  if (!fixed || printer->server) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  auto record = ReadPrinter(printer->name);
  // Level 2 gets the queued-job count and, if needed, the driver's default device mode, fetched
  // through this handle.
  if (Level == 2) FillLevel2(record, hPrinter);
  RecordPacker measure(nullptr, 0, fixed);
  PackPrinter(record, Level, nullptr, 0, measure);
  *pcbNeeded = measure.Used();
  if (!pPrinter || cbBuf < measure.Used()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  RecordPacker pack(pPrinter, cbBuf, fixed);
  PackPrinter(record, Level, pPrinter, cbBuf, pack);
  return TRUE;
}

BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return FALSE;
  if (printer->server || !printer->CanAdminister()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  SpoolerLock lock;
  // The whole record is reread and rewritten under the lock, so fields the call does not touch
  // keep their stored values.
  auto record = ReadPrinter(printer->name);
  std::u16string oldName = record.name;
  bool makeDefault = false;
  if (Level == 0) {
    switch (Command) {
      case PRINTER_CONTROL_PAUSE:
        if (record.status & PRINTER_STATUS_PENDING_DELETION) {
          SetLastError(ERROR_PRINTER_DELETED);  // its queue must drain
          return FALSE;
        }
        record.status |= PRINTER_STATUS_PAUSED;
        break;
      case PRINTER_CONTROL_RESUME:
        record.status &= ~PRINTER_STATUS_PAUSED;
        break;
      case PRINTER_CONTROL_PURGE:
        PurgeJobs(printer->name);
        if (!FindPrinterName(printer->name)) return TRUE;  // that was what held its deletion back
        break;
      case PRINTER_CONTROL_SET_STATUS:
        // The deletion mark is the spooler's own, not a device status.
        record.status = (static_cast<DWORD>(reinterpret_cast<uintptr_t>(pPrinter)) & ~PRINTER_STATUS_PENDING_DELETION) |
                        (record.status & PRINTER_STATUS_PENDING_DELETION);
        break;
      default:
        SetLastError(ERROR_INVALID_PRINTER_COMMAND);
        return FALSE;
    }
  } else if (Command) {
    SetLastError(ERROR_INVALID_PRINTER_COMMAND);
    return FALSE;
  } else if (Level == 1) {
    auto* info = reinterpret_cast<const PRINTER_INFO_1W*>(pPrinter);
    if (!info) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Only the comment changes; a null comment is stored as empty.
    record.comment = Text(info->pComment);
  } else if (Level == 2) {
    auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
    // Unlike creation, the print processor is neither required nor checked here, and neither is
    // the data type.
    if (!info || !info->pPrinterName || !*info->pPrinterName || !info->pDriverName || !info->pPortName ||
        !ValidDevmodeArgument(info)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::u16string_view name = WideView(info->pPrinterName);
    if (!ValidPrinterName(name)) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    auto other = FindPrinterName(name);
    // A name already used by this same printer, in any case, is accepted, which lets a case-only
    // rename through.
    if (other && !winplat::EqualsNoCase(*other, oldName)) {
      SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
      return FALSE;
    }
    if (!DriverExists(WideView(info->pDriverName))) {
      SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
      return FALSE;
    }
    if (!PortsExist(WideView(info->pPortName))) {
      SetLastError(ERROR_UNKNOWN_PORT);
      return FALSE;
    }
    TakeInfo2(record, info, &makeDefault);
    // Without a language monitor nobody answers on the back channel.
    if (!DriverNamesLanguageMonitor(*record.driver)) record.attributes &= ~PRINTER_ATTRIBUTE_ENABLE_BIDI;
  } else if (Level == 5) {
    auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(pPrinter);
    if (!info) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // A null port keeps the current one.
    if (info->pPortName) record.port = Text(info->pPortName);
    TakeAttributes(record, info->Attributes, &makeDefault);
    record.dnsTimeout = info->DeviceNotSelectedTimeout;
    record.txTimeout = info->TransmissionRetryTimeout;
  } else if (Level == 7) {
    auto* info = reinterpret_cast<const PRINTER_INFO_7W*>(pPrinter);
    if (!info) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Nothing is published, so an update or a withdrawal has nothing to do; publishing needs
    // a directory this machine does not have.
    if (info->dwAction == DSPRINT_UPDATE || info->dwAction == DSPRINT_UNPUBLISH) return TRUE;
    SetLastError(info->dwAction == DSPRINT_PUBLISH || info->dwAction == DSPRINT_REPUBLISH ? ERROR_NOT_SUPPORTED
                                                                                          : ERROR_INVALID_PARAMETER);
    return FALSE;
  } else {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // Writes the record under its old name, which also carries out any rename.
  LONG status = WritePrinter(oldName, record);
  if (status == ERROR_SUCCESS && makeDefault) status = WriteDefaultPrinter(record.name, record.port.value_or(u""));
  if (status != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(status));
    return FALSE;
  }
  // The handle follows the new name, so later calls on it find the renamed key.
  printer->name = record.name;
  // Held jobs are delivered only once the resume has been written successfully.
  if (Level == 0 && Command == PRINTER_CONTROL_RESUME) DeliverHeldJobs(record.name);
  return TRUE;
}

BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                          LPDWORD pcReturned) {
  EnumerationCall call;
  if (call.Faulted()) return FALSE;
  if (!pcbNeeded || !pcReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcReturned = 0;
  if (!SpoolerAnswers()) return FALSE;
  // Level 7 has a record for a single printer but none for enumeration.
  DWORD fixed = Level == 7 ? 0 : PrinterInfoSize(Level);
  if (!fixed) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (DWORD fault = HiveFault()) {
    SetLastError(fault);  // not an empty list
    return FALSE;
  }
  std::vector<PrinterRecord> records;
  // Printers are listed only for the local, connections or default flags, or for a name search
  // with an empty name. For example, PRINTER_ENUM_NAME with a server name returns TRUE with no
  // printers.
  bool local = (Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS | PRINTER_ENUM_DEFAULT)) != 0 ||
               ((Flags & PRINTER_ENUM_NAME) && (!Name || !*Name));
  auto def = (Flags & PRINTER_ENUM_DEFAULT) ? DefaultPrinterName() : std::nullopt;
  if (local)
    for (auto& n : PrinterNames()) {
      // With the default flag, only the printer matching the stored default, ignoring case, is
      // listed.
      if ((Flags & PRINTER_ENUM_DEFAULT) && !(def && winplat::EqualsNoCase(*def, n))) continue;
      auto r = ReadPrinter(n);
      // A marked printer is finished here when possible and skipped if that removed it.
      if (r.status & PRINTER_STATUS_PENDING_DELETION) {
        FinishPendingDeletion(n);  // its last holder may have died
        if (!FindPrinterName(n)) continue;
      }
      if ((Flags & PRINTER_ENUM_SHARED) && !(r.attributes & PRINTER_ATTRIBUTE_SHARED)) continue;
      if (Level == 2) FillLevel2(r, nullptr);
      records.push_back(std::move(r));
    }
  // All fixed records come first, in one contiguous array, followed by their strings. Three
  // level-5 printers need three PRINTER_INFO_5W structures ahead of any string.
  DWORD allFixed = static_cast<DWORD>(records.size()) * fixed;
  RecordPacker measure(nullptr, 0, allFixed);
  for (auto& r : records) PackPrinter(r, Level, nullptr, 0, measure);
  *pcbNeeded = measure.Used();
  // A null buffer passes only when the measured size is zero.
  if (cbBuf < measure.Used() || (!pPrinterEnum && measure.Used())) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  RecordPacker pack(pPrinterEnum, cbBuf, allFixed);
  // Record `i` goes at `i * fixed` from the start of the buffer, while its strings go wherever the
  // packer puts them.
  for (size_t i = 0; i < records.size(); ++i) PackPrinter(records[i], Level, pPrinterEnum + i * fixed, fixed, pack);
  *pcReturned = static_cast<DWORD>(records.size());
  return TRUE;
}
