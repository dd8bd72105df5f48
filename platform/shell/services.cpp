// The service control manager calls.
#include "service_state.h"

#include <win/files.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/handles.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/registry_store.h>
#include <winplat/spooler/spooler_start.h>
#include <winplat/text/text.h>

#include <cstring>

namespace winplat::services {
namespace {

namespace reg = winplat::registry;

// The standard MAXIMUM_ALLOWED and READ_CONTROL access bits.
constexpr DWORD kMaximumAllowed = 0x02000000;
constexpr DWORD kReadControl = 0x00020000;

// A single type serves both manager and service handles; the manager flag tells them apart.
struct ScHandle : HandleObject {
  HandleKind Kind() const override { return HandleKind::Service; }
  bool manager = false;
  std::u16string name;  // the service's name as the registry spells it
  // Rights granted at open time, checked on every later call through LookupService.
  DWORD access = 0;
};

// Generic rights mapped to the specific ones, then limited to what the user may have:
// without administrator rights only reading and querying.
DWORD GrantedAccess(bool manager, DWORD desired, bool* denied) {
  // Example: a non-administrator asks for GENERIC_READ on a service. specific becomes read, which
  // userAllowed covers, so access is granted and read is returned. Adding SERVICE_START sets
  // denied. MAXIMUM_ALLOWED alone leaves specific at 0, is never denied, and returns allowed.
  DWORD all = manager ? SC_MANAGER_ALL_ACCESS : SERVICE_ALL_ACCESS;
  DWORD read = manager ? (kReadControl | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS)
                       : (kReadControl | SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_INTERROGATE |
                          SERVICE_ENUMERATE_DEPENDENTS);
  DWORD write = manager ? (SC_MANAGER_CREATE_SERVICE | SC_MANAGER_MODIFY_BOOT_CONFIG) : SERVICE_CHANGE_CONFIG;
  DWORD execute = manager ? (SC_MANAGER_CONNECT | SC_MANAGER_LOCK)
                          : (SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE | SERVICE_USER_DEFINED_CONTROL);
  DWORD userAllowed = manager ? (read | SC_MANAGER_CONNECT)
                              : (read | SERVICE_USER_DEFINED_CONTROL);
  DWORD allowed = Machine().isAdmin ? all : userAllowed;
  bool maximum = desired & kMaximumAllowed;
  // Masking to the low 24 bits removes the generic bits, which are mapped below.
  DWORD specific = desired & 0x00FFFFFF & ~kMaximumAllowed;
  if (desired & GENERIC_ALL) specific |= all;
  if (desired & GENERIC_READ) specific |= read;
  if (desired & GENERIC_WRITE) specific |= write;
  if (desired & GENERIC_EXECUTE) specific |= execute;
  *denied = (specific & ~allowed) != 0;
  return maximum ? allowed : specific;
}

// Rejects a handle of another kind, and a manager handle where a service handle is wanted (or the
// reverse), with ERROR_INVALID_HANDLE.
std::shared_ptr<ScHandle> Lookup(SC_HANDLE h, bool manager) {
  auto handle = LookupHandle<ScHandle>(h, HandleKind::Service);
  if (!handle || handle->manager != manager) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return handle;
}

// Rights are checked before existence, so a handle without the right fails with access denied even
// when its key is gone. A key removed after the handle was opened gives
// ERROR_SERVICE_MARKED_FOR_DELETE.
std::shared_ptr<ScHandle> LookupService(SC_HANDLE h, DWORD needed) {
  auto handle = Lookup(h, false);
  if (!handle) return nullptr;
  if ((handle->access & needed) != needed) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (!ServiceExists(handle->name)) {
    SetLastError(ERROR_SERVICE_MARKED_FOR_DELETE);
    return nullptr;
  }
  return handle;
}

// Leading backslashes are stripped, so "\\\\NAME" compares as "NAME". An empty name counts as the
// local machine.
bool IsLocalMachine(std::u16string_view name) {
  while (!name.empty() && name.front() == u'\\') name.remove_prefix(1);
  return name.empty() || EqualsNoCase(name, Machine().computerName);
}

// The order of the checks decides which error a caller sees. A null or empty database name selects
// ServicesActive.
SC_HANDLE OpenManager(const std::u16string* machine, const std::u16string* database, DWORD desired) {
  if (!Machine().IsNT()) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  if (machine && !IsLocalMachine(*machine)) {
    SetLastError(RPC_S_SERVER_UNAVAILABLE);
    return nullptr;
  }
  if (database && !database->empty() && !EqualsNoCase(*database, u"ServicesActive")) {
    SetLastError(ERROR_DATABASE_DOES_NOT_EXIST);
    return nullptr;
  }
  bool denied = false;
  auto handle = std::make_shared<ScHandle>();
  handle->manager = true;
  // SC_MANAGER_CONNECT is added after denied has been computed, so it is always granted and never
  // causes a denial.
  handle->access = GrantedAccess(true, desired, &denied) | SC_MANAGER_CONNECT;
  if (denied) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return AddHandle<SC_HANDLE>(handle);
}

// Names must be 1 to 256 characters with no path separator. The loop keeps the last registry key
// that matches without regard to case and has a Type value. The handle stores that spelling, so
// later reads and writes use the key's real name.
SC_HANDLE OpenServiceImpl(SC_HANDLE manager, const std::u16string* name, DWORD desired) {
  auto scm = Lookup(manager, true);
  if (!scm) return nullptr;
  if (!name) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return nullptr;
  }
  if (name->empty() || name->size() > 256 || name->find_first_of(u"\\/") != std::u16string::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  // The registry's spelling of the name, found without regard to case.
  std::u16string spelled;
  std::vector<std::u16string> names;
  reg::SubkeyNames(reg::Hive::LocalMachine, u"SYSTEM\\CurrentControlSet\\Services", &names);
  for (auto& n : names)
    if (EqualsNoCase(n, *name) && ServiceExists(n)) spelled = n;
  if (spelled.empty()) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  bool denied = false;
  auto handle = std::make_shared<ScHandle>();
  handle->name = spelled;
  handle->access = GrantedAccess(false, desired, &denied);
  if (denied) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return AddHandle<SC_HANDLE>(handle);
}

// Falls back when the value is missing or is not a DWORD.
DWORD DwordValue(const std::u16string& name, std::u16string_view value, DWORD fallback) {
  reg::ValueData data;
  if (reg::GetValue(reg::Hive::LocalMachine, ServiceKey(name), value, &data) != ERROR_SUCCESS) return fallback;
  return reg::AsDword(data).value_or(fallback);
}

std::u16string TextValue(const std::u16string& name, std::u16string_view value) {
  reg::ValueData data;
  if (reg::GetValue(reg::Hive::LocalMachine, ServiceKey(name), value, &data) != ERROR_SUCCESS) return {};
  return reg::AsString(data).value_or(u"");
}

// A REG_MULTI_SZ's strings.
std::vector<std::u16string> MultiValue(const std::u16string& name, std::u16string_view value) {
  std::vector<std::u16string> items;
  reg::ValueData data;
  if (reg::GetValue(reg::Hive::LocalMachine, ServiceKey(name), value, &data) != ERROR_SUCCESS) return items;
  std::u16string text(data.data.size() / 2, u'\0');
  std::memcpy(text.data(), data.data.data(), text.size() * 2);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\0', start);
    if (end == std::u16string::npos) end = text.size();
    if (end == start) break;
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// Each item gets its terminator, followed by one final NUL. An empty list therefore becomes a
// single NUL, which MultiValue reads back as no items.
reg::ValueData MultiData(const std::vector<std::u16string>& items) {
  std::u16string text;
  for (auto& item : items) text += item + u'\0';
  text += u'\0';
  reg::ValueData data;
  data.type = 7;  // REG_MULTI_SZ
  data.data.resize(text.size() * 2);
  std::memcpy(data.data.data(), text.data(), data.data.size());
  return data;
}

// The structure is zeroed first, so exit codes, checkpoint and wait hint are 0. Only a running
// service reports that it accepts stop and shutdown.
void FillStatus(const std::u16string& name, DWORD state, LPSERVICE_STATUS status) {
  std::memset(status, 0, sizeof *status);
  status->dwServiceType = DwordValue(name, u"Type", SERVICE_WIN32_OWN_PROCESS);
  status->dwCurrentState = state;
  status->dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
}

struct Config {
  DWORD type, start, errorControl, tag;
  std::u16string binary, group, startName, display;
  std::vector<std::u16string> dependencies;  // groups with their '+' prefix
};

// Missing values take their defaults. An ImagePath beginning with %SystemRoot% in any case has
// that prefix replaced by windowsDir: "%systemroot%\\x.exe" becomes windowsDir + "\\x.exe".
// DisplayName falls back to the service name. Group dependencies follow service dependencies, each
// prefixed with '+'.
Config ReadConfig(const std::u16string& name) {
  Config c;
  c.type = DwordValue(name, u"Type", SERVICE_WIN32_OWN_PROCESS);
  c.start = DwordValue(name, u"Start", SERVICE_DEMAND_START);
  c.errorControl = DwordValue(name, u"ErrorControl", SERVICE_ERROR_NORMAL);
  c.tag = DwordValue(name, u"Tag", 0);
  c.binary = TextValue(name, u"ImagePath");
  const std::u16string root = u"%SystemRoot%";
  if (c.binary.size() >= root.size() && EqualsNoCase(std::u16string_view(c.binary).substr(0, root.size()), root))
    c.binary = Machine().windowsDir + c.binary.substr(root.size());
  c.group = TextValue(name, u"Group");
  c.startName = TextValue(name, u"ObjectName");
  c.display = TextValue(name, u"DisplayName");
  if (c.display.empty()) c.display = name;
  c.dependencies = MultiValue(name, u"DependOnService");
  for (auto& group : MultiValue(name, u"DependOnGroup")) c.dependencies.push_back(u"+" + group);
  return c;
}

// Lays the record out with its strings behind it, as QueryServiceConfig returns it.
template <class Record, class Char>
BOOL QueryConfig(SC_HANDLE h, Record* out, DWORD size, LPDWORD needed) {
  // The handle is checked before the needed pointer, so a bad handle wins over a null pointer.
  auto service = LookupService(h, SERVICE_QUERY_CONFIG);
  if (!service) return FALSE;
  if (!needed) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  Config c = ReadConfig(service->name);
  auto encode = [](const std::u16string& s) {
    if constexpr (sizeof(Char) == 1) return WideToAnsi(s);
    else return s;
  };
  using Text = std::basic_string<Char>;
  Text binary = encode(c.binary), group = encode(c.group), startName = encode(c.startName), display = encode(c.display);
  Text deps;
  for (auto& d : c.dependencies) deps += encode(d) + Char(0);
  deps += Char(0);
  // The 4 counts the terminators of the four single strings; deps already carries its own. For the
  // wide form with a 10-character path, everything else empty and no dependencies: 10 + 4 + 1 = 15
  // chars, so total is sizeof(Record) + 30 bytes.
  size_t chars = binary.size() + group.size() + startName.size() + display.size() + 4 + deps.size();
  DWORD total = static_cast<DWORD>(sizeof(Record) + chars * sizeof(Char));
  *needed = total;
  if (!out || size < total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memset(out, 0, sizeof(Record));
  out->dwServiceType = c.type;
  out->dwStartType = c.start;
  out->dwErrorControl = c.errorControl;
  out->dwTagId = c.tag;
  // The strings follow the record directly, and the record's pointers point into the caller's own
  // buffer.
  Char* cursor = reinterpret_cast<Char*>(reinterpret_cast<BYTE*>(out) + sizeof(Record));
  auto put = [&](const Text& s, bool multi) {
    Char* start = cursor;
    std::memcpy(cursor, s.data(), s.size() * sizeof(Char));
    cursor += s.size();
    // A multi-string gets no extra terminator because deps already ends with its double NUL.
    if (!multi) *cursor++ = 0;
    return start;
  };
  out->lpBinaryPathName = put(binary, false);
  out->lpLoadOrderGroup = put(group, false);
  out->lpDependencies = put(deps, true);
  out->lpServiceStartName = put(startName, false);
  out->lpDisplayName = put(display, false);
  return TRUE;
}

// A null pointer leaves that value alone; the numeric fields use SERVICE_NO_CHANGE for the same
// purpose.
struct Change {
  DWORD type, start, errorControl;
  const std::u16string *binary, *group, *startName, *display;
  const std::vector<std::u16string>* dependencies;
};

BOOL ChangeConfig(SC_HANDLE h, const Change& change, LPDWORD tag) {
  auto service = LookupService(h, SERVICE_CHANGE_CONFIG);
  if (!service) return FALSE;
  DWORD current = DwordValue(service->name, u"Type", SERVICE_WIN32_OWN_PROCESS);
  // Which types and start types are valid depends on whether the stored type is a driver.
  bool driver = (current & (SERVICE_KERNEL_DRIVER | SERVICE_FILE_SYSTEM_DRIVER)) != 0;
  auto validType = [&](DWORD t) {
    DWORD base = t & ~SERVICE_INTERACTIVE_PROCESS;
    if (driver) return t == SERVICE_KERNEL_DRIVER || t == SERVICE_FILE_SYSTEM_DRIVER;
    return base == SERVICE_WIN32_OWN_PROCESS || base == SERVICE_WIN32_SHARE_PROCESS;
  };
  // Drivers may take only the kernel or file-system driver type. Other services take own-process
  // or share-process, optionally with the interactive flag. Start types above disabled are
  // invalid, and non-drivers cannot take boot or system start. An empty display name is rejected.
  if ((change.type != SERVICE_NO_CHANGE && !validType(change.type)) ||
      (change.start != SERVICE_NO_CHANGE &&
       (change.start > SERVICE_DISABLED || (!driver && change.start < SERVICE_AUTO_START))) ||
      (change.errorControl != SERVICE_NO_CHANGE && change.errorControl > SERVICE_ERROR_CRITICAL) ||
      (change.display && change.display->empty())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::pair<std::u16string, reg::ValueData>> values;
  if (change.type != SERVICE_NO_CHANGE) values.emplace_back(u"Type", reg::DwordValue(change.type));
  if (change.start != SERVICE_NO_CHANGE) values.emplace_back(u"Start", reg::DwordValue(change.start));
  if (change.errorControl != SERVICE_NO_CHANGE) values.emplace_back(u"ErrorControl", reg::DwordValue(change.errorControl));
  if (change.binary) values.emplace_back(u"ImagePath", reg::StringValue(*change.binary, 2));
  if (change.group) values.emplace_back(u"Group", reg::StringValue(*change.group));
  if (change.startName) values.emplace_back(u"ObjectName", reg::StringValue(*change.startName));
  if (change.display) values.emplace_back(u"DisplayName", reg::StringValue(*change.display));
  // Entries starting with '+' go to DependOnGroup without the prefix; all others go to
  // DependOnService. Both values are always rewritten, so an empty list clears both.
  if (change.dependencies) {
    std::vector<std::u16string> services, groups;
    for (auto& d : *change.dependencies) {
      if (!d.empty() && d[0] == u'+') groups.push_back(d.substr(1));
      else services.push_back(d);
    }
    values.emplace_back(u"DependOnService", MultiData(services));
    values.emplace_back(u"DependOnGroup", MultiData(groups));
  }
  if (!values.empty()) {
    // Every value is written in one SetValues call, so validation has already finished before
    // anything changes.
    LONG rc = reg::SetValues(reg::Hive::LocalMachine, ServiceKey(service->name), values);
    if (rc != ERROR_SUCCESS) {
      SetLastError(static_cast<DWORD>(rc));
      return FALSE;
    }
  }
  // The tag is only reported back; it is never assigned here.
  if (tag) *tag = DwordValue(service->name, u"Tag", 0);
  return TRUE;
}

// Reads strings until an empty one; a null pointer gives an empty list.
std::vector<std::u16string> MultiFromAnsi(LPCSTR text) {
  std::vector<std::u16string> items;
  while (text && *text) {
    items.push_back(AnsiToWide(text));
    text += std::strlen(text) + 1;
  }
  return items;
}

std::vector<std::u16string> MultiFromWide(LPCWSTR text) {
  std::vector<std::u16string> items;
  while (text && *text) {
    items.emplace_back(WideView(text));
    // The pointer advances by the string's length plus its terminator.
    text += items.back().size() + 1;
  }
  return items;
}

}  // namespace
}  // namespace winplat::services

using namespace winplat::services;
using winplat::AnsiToWide;
using winplat::WideView;

namespace {

// Keeps a null pointer distinct from an empty string, so "not given" and "set to empty" stay
// separate.
std::optional<std::u16string> OptA(LPCSTR s) {
  if (!s) return std::nullopt;
  return AnsiToWide(s);
}
std::optional<std::u16string> OptW(LPCWSTR s) {
  if (!s) return std::nullopt;
  return std::u16string(WideView(s));
}
// The pointer aims into the optional itself, so the optional must outlive its use; the callers
// keep both in locals for the whole call.
const std::u16string* Ptr(const std::optional<std::u16string>& s) { return s ? &*s : nullptr; }

}  // namespace

extern "C" {

SC_HANDLE WINAPI OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName, DWORD dwDesiredAccess) {
  auto machine = OptA(lpMachineName), database = OptA(lpDatabaseName);
  return OpenManager(Ptr(machine), Ptr(database), dwDesiredAccess);
}

SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR lpMachineName, LPCWSTR lpDatabaseName, DWORD dwDesiredAccess) {
  auto machine = OptW(lpMachineName), database = OptW(lpDatabaseName);
  return OpenManager(Ptr(machine), Ptr(database), dwDesiredAccess);
}

SC_HANDLE WINAPI OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, DWORD dwDesiredAccess) {
  auto name = OptA(lpServiceName);
  return OpenServiceImpl(hSCManager, Ptr(name), dwDesiredAccess);
}

SC_HANDLE WINAPI OpenServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, DWORD dwDesiredAccess) {
  auto name = OptW(lpServiceName);
  return OpenServiceImpl(hSCManager, Ptr(name), dwDesiredAccess);
}

BOOL WINAPI CloseServiceHandle(SC_HANDLE hSCObject) {
  // Removes manager and service handles alike, since both are registered with the Service kind.
  return winplat::HandleTable::Instance().Remove(winplat::HandleId(hSCObject), winplat::HandleKind::Service) ? TRUE
                                                                                                            : FALSE;
}

BOOL WINAPI QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus) {
  // Requires SERVICE_QUERY_STATUS on the handle.
  auto service = LookupService(hService, SERVICE_QUERY_STATUS);
  if (!service) return FALSE;
  if (!lpServiceStatus) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  FillStatus(service->name, CurrentState(service->name), lpServiceStatus);
  return TRUE;
}

BOOL WINAPI ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus) {
  // The right needed follows from the control code. Stop needs SERVICE_STOP, interrogate needs
  // SERVICE_INTERROGATE, pause or continue needs SERVICE_PAUSE_CONTINUE, and anything else needs
  // SERVICE_USER_DEFINED_CONTROL.
  DWORD needed = dwControl == SERVICE_CONTROL_STOP                                            ? SERVICE_STOP
                 : dwControl == SERVICE_CONTROL_INTERROGATE                                   ? SERVICE_INTERROGATE
                 : dwControl == SERVICE_CONTROL_PAUSE || dwControl == SERVICE_CONTROL_CONTINUE ? SERVICE_PAUSE_CONTINUE
                                                                                              : SERVICE_USER_DEFINED_CONTROL;
  auto service = LookupService(hService, needed);
  if (!service) return FALSE;
  if (!lpServiceStatus) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  DWORD state = CurrentState(service->name);
  // The control code's range is checked only after the rights check, so a code of 0 on a handle
  // without the user-defined right fails with access denied.
  if (dwControl == 0 || dwControl > 255) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The status is filled even though the call fails, so the caller still learns the current state.
  if (state != SERVICE_RUNNING) {
    FillStatus(service->name, state, lpServiceStatus);
    SetLastError(ERROR_SERVICE_NOT_ACTIVE);
    return FALSE;
  }
  if (dwControl == SERVICE_CONTROL_STOP) {
    // A failed write of the state file is reported as a request timeout.
    if (!SetState(service->name, SERVICE_STOPPED)) {
      SetLastError(ERROR_SERVICE_REQUEST_TIMEOUT);
      return FALSE;
    }
    FillStatus(service->name, SERVICE_STOPPED, lpServiceStatus);
    return TRUE;
  }
  FillStatus(service->name, state, lpServiceStatus);
  if (dwControl == SERVICE_CONTROL_INTERROGATE) return TRUE;
  // The services here accept nothing but stop.
  SetLastError(ERROR_INVALID_SERVICE_CONTROL);
  return FALSE;
}

static BOOL StartServiceImpl(SC_HANDLE hService) {
  auto service = LookupService(hService, SERVICE_START);
  if (!service) return FALSE;
  // Disabled is checked before the running state, so a disabled service fails with
  // ERROR_SERVICE_DISABLED even if it is already marked running.
  if (StartType(service->name) == SERVICE_DISABLED) {
    SetLastError(ERROR_SERVICE_DISABLED);
    return FALSE;
  }
  if (CurrentState(service->name) == SERVICE_RUNNING) {
    SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
    return FALSE;
  }
  if (!SetState(service->name, SERVICE_RUNNING)) {
    SetLastError(ERROR_SERVICE_REQUEST_TIMEOUT);
    return FALSE;
  }
  // Starting the spooler discards its aborted print jobs.
  if (winplat::EqualsNoCase(service->name, u"Spooler")) winplat::spooler::DropAbortedJobs();
  return TRUE;
}

// The service arguments are ignored.
BOOL WINAPI StartServiceA(SC_HANDLE hService, DWORD, LPCSTR*) { return StartServiceImpl(hService); }
BOOL WINAPI StartServiceW(SC_HANDLE hService, DWORD, LPCWSTR*) { return StartServiceImpl(hService); }

BOOL WINAPI QueryServiceConfigA(SC_HANDLE hService, LPQUERY_SERVICE_CONFIGA lpServiceConfig, DWORD cbBufSize,
                                LPDWORD pcbBytesNeeded) {
  return QueryConfig<QUERY_SERVICE_CONFIGA, char>(hService, lpServiceConfig, cbBufSize, pcbBytesNeeded);
}

BOOL WINAPI QueryServiceConfigW(SC_HANDLE hService, LPQUERY_SERVICE_CONFIGW lpServiceConfig, DWORD cbBufSize,
                                LPDWORD pcbBytesNeeded) {
  return QueryConfig<QUERY_SERVICE_CONFIGW, char16_t>(hService, lpServiceConfig, cbBufSize, pcbBytesNeeded);
}

BOOL WINAPI ChangeServiceConfigA(SC_HANDLE hService, DWORD dwServiceType, DWORD dwStartType, DWORD dwErrorControl,
                                 LPCSTR lpBinaryPathName, LPCSTR lpLoadOrderGroup, LPDWORD lpdwTagId,
                                 LPCSTR lpDependencies, LPCSTR lpServiceStartName, LPCSTR, LPCSTR lpDisplayName) {
  // The unnamed parameter is ignored.
  auto binary = OptA(lpBinaryPathName), group = OptA(lpLoadOrderGroup), startName = OptA(lpServiceStartName),
       display = OptA(lpDisplayName);
  std::vector<std::u16string> deps = MultiFromAnsi(lpDependencies);
  // Dependencies are passed only when the caller gave a list. A list that starts with a NUL still
  // counts and clears both dependency values.
  Change change{dwServiceType, dwStartType, dwErrorControl, Ptr(binary), Ptr(group), Ptr(startName), Ptr(display),
                lpDependencies ? &deps : nullptr};
  return ChangeConfig(hService, change, lpdwTagId);
}

BOOL WINAPI ChangeServiceConfigW(SC_HANDLE hService, DWORD dwServiceType, DWORD dwStartType, DWORD dwErrorControl,
                                 LPCWSTR lpBinaryPathName, LPCWSTR lpLoadOrderGroup, LPDWORD lpdwTagId,
                                 LPCWSTR lpDependencies, LPCWSTR lpServiceStartName, LPCWSTR, LPCWSTR lpDisplayName) {
  auto binary = OptW(lpBinaryPathName), group = OptW(lpLoadOrderGroup), startName = OptW(lpServiceStartName),
       display = OptW(lpDisplayName);
  std::vector<std::u16string> deps = MultiFromWide(lpDependencies);
  Change change{dwServiceType, dwStartType, dwErrorControl, Ptr(binary), Ptr(group), Ptr(startName), Ptr(display),
                lpDependencies ? &deps : nullptr};
  return ChangeConfig(hService, change, lpdwTagId);
}

}  // extern "C"
