// Printer drivers: registration (files must lie in the driver folder), records, folders.
#include <winplat/files/file_in_use.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <cstring>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

using registry::ValueData;

struct DriverRecord {
  std::u16string name, environment;
  DWORD version = 3;
  std::u16string driver, data, config, help, monitor, datatype;
  std::vector<std::u16string> dependents;
};

std::u16string Leaf(std::u16string_view path) { return WinLeaf(path); }

// The driver's files live in the environment's folder, under "3" on NT.
std::u16string FileFolder(const std::u16string& environment) {
  std::u16string dir = DriverDirectory(environment);
  if (Machine().IsNT() && EqualsNoCase(environment, kNtEnvironment)) dir += u"\\3";
  return dir;
}

// Finds a driver file where AddPrinterDriver accepts it: the version folder, the driver
// folder (moved into the version folder as Windows does), or a full path inside either. A
// file in the driver folder replaces the one in the version folder under APD_COPY_ALL_FILES,
// and under APD_COPY_NEW_FILES when it is newer; a loaded one cannot be replaced. 0, or the
// error.
DWORD PlaceDriverFile(const std::u16string& environment, std::u16string_view given, DWORD flags) {
  std::u16string leaf = Leaf(given);
  if (leaf.empty()) return ERROR_FILE_NOT_FOUND;
  auto inVersion = ResolveWinPath(FileFolder(environment) + u"\\" + leaf);
  auto inFolder = ResolveWinPath(DriverDirectory(environment) + u"\\" + leaf);
  bool staged = inFolder && inFolder->exists && inVersion && inVersion->parentExists &&
                inFolder->host != inVersion->host;
  if (inVersion && inVersion->exists) {
    if (!staged) return 0;
    std::error_code ec;
    bool replace = (flags & APD_COPY_ALL_FILES) ||
                   ((flags & APD_COPY_NEW_FILES) &&
                    std::filesystem::last_write_time(inFolder->host, ec) > std::filesystem::last_write_time(inVersion->host, ec));
    if (!replace) return 0;
  }
  if (!staged) return ERROR_FILE_NOT_FOUND;
  if (!MoveFileExW(inFolder->winPath.c_str(), inVersion->winPath.c_str(), MOVEFILE_REPLACE_EXISTING))
    return GetLastError();
  return 0;
}

std::optional<DriverRecord> ReadDriver(const std::u16string& environment, std::u16string_view name) {
  std::vector<std::u16string> names;
  registry::SubkeyNames(kHive, DriversKey(environment), &names);
  for (auto& stored : names) {
    if (!EqualsNoCase(stored, name)) continue;
    auto key = DriversKey(environment) + u"\\" + stored;
    DriverRecord r;
    r.name = stored;
    r.environment = environment;
    r.version = DwordValue(key, u"Version", 3);
    r.driver = StringValue(key, u"Driver").value_or(u"");
    r.data = StringValue(key, u"Data File").value_or(u"");
    r.config = StringValue(key, u"Configuration File").value_or(u"");
    r.help = StringValue(key, u"Help File").value_or(u"");
    r.monitor = StringValue(key, u"Monitor").value_or(u"");
    r.datatype = StringValue(key, u"Datatype").value_or(u"");
    ValueData deps;
    if (registry::GetValue(kHive, key, u"Dependent Files", &deps) == ERROR_SUCCESS) {
      const auto* p = reinterpret_cast<const char16_t*>(deps.data.data());
      size_t n = deps.data.size() / 2;
      for (size_t i = 0; i < n && p[i];) {
        size_t len = 0;
        while (i + len < n && p[i + len]) ++len;
        r.dependents.emplace_back(p + i, len);
        i += len + 1;
      }
    }
    return r;
  }
  return std::nullopt;
}

std::u16string FullPath(const DriverRecord& r, const std::u16string& leaf) {
  if (leaf.empty()) return {};
  return FileFolder(r.environment) + u"\\" + leaf;
}

void PackDriver(const DriverRecord& r, DWORD level, BYTE* at, RecordPacker& pack) {
  DRIVER_INFO_3W info = {};
  info.cVersion = r.version;
  info.pName = pack.String(r.name);
  info.pEnvironment = pack.String(r.environment);
  info.pDriverPath = pack.String(FullPath(r, r.driver));
  info.pDataFile = pack.String(FullPath(r, r.data));
  info.pConfigFile = pack.String(FullPath(r, r.config));
  if (level == 3) {
    info.pHelpFile = pack.String(FullPath(r, r.help));
    std::u16string list;
    for (auto& d : r.dependents) list += FullPath(r, d) + u'\0';
    list += u'\0';
    info.pDependentFiles = reinterpret_cast<LPWSTR>(
        pack.Bytes(list.data(), static_cast<DWORD>(list.size() * sizeof(WCHAR)), 2));
    info.pMonitorName = r.monitor.empty() ? nullptr : pack.String(r.monitor);
    info.pDefaultDataType = r.datatype.empty() ? nullptr : pack.String(r.datatype);
  }
  if (at) std::memcpy(at, &info, level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W));
}

DWORD DriverFixedSize(DWORD level) {
  return level == 2 ? sizeof(DRIVER_INFO_2W) : level == 3 ? sizeof(DRIVER_INFO_3W) : 0;
}

}  // namespace

std::optional<std::vector<std::u16string>> DriverFilePaths(std::u16string_view name) {
  auto record = ReadDriver(CurrentEnvironment(), name);
  if (!record) return std::nullopt;
  std::vector<std::u16string> paths;
  for (const auto* leaf : {&record->driver, &record->data, &record->config, &record->help})
    if (!leaf->empty()) paths.push_back(FullPath(*record, *leaf));
  for (const auto& leaf : record->dependents) paths.push_back(FullPath(*record, leaf));
  return paths;
}

}  // namespace winplat::spooler

using namespace winplat::spooler;
using winplat::WideView;

BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  return AddPrinterDriverExW(pName, Level, pDriverInfo, APD_COPY_NEW_FILES);
}

BOOL WINAPI AddPrinterDriverExW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags) {
  constexpr DWORD kKnownFlags =
      APD_STRICT_UPGRADE | APD_STRICT_DOWNGRADE | APD_COPY_ALL_FILES | APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY;
  if (dwFileCopyFlags & ~kKnownFlags) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pName && *pName) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (Level != 2 && Level != 3) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(pDriverInfo);
  if (!info || !info->pName || !*info->pName || !info->pDriverPath || !info->pDataFile || !info->pConfigFile) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto environment = CanonicalEnvironment(info->pEnvironment);
  if (!environment || DriverDirectory(*environment).empty()) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  if (!SpoolerAnswers()) return FALSE;
  if (!UserIsAdmin()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DriverRecord r;
  r.name = std::u16string(WideView(info->pName));
  r.environment = *environment;
  r.version = info->cVersion;
  r.driver = winplat::WinLeaf(WideView(info->pDriverPath));
  r.data = winplat::WinLeaf(WideView(info->pDataFile));
  r.config = winplat::WinLeaf(WideView(info->pConfigFile));
  std::vector<std::u16string> files = {r.driver, r.data, r.config};
  if (Level == 3) {
    if (info->pHelpFile) r.help = winplat::WinLeaf(WideView(info->pHelpFile));
    if (info->pMonitorName) r.monitor = std::u16string(WideView(info->pMonitorName));
    if (info->pDefaultDataType) r.datatype = std::u16string(WideView(info->pDefaultDataType));
    if (!r.help.empty()) files.push_back(r.help);
    for (const WCHAR* p = info->pDependentFiles; p && *p; p += winplat::WideLength(p) + 1) {
      r.dependents.push_back(winplat::WinLeaf(WideView(p)));
      files.push_back(r.dependents.back());
    }
  }
  for (auto& file : files)
    if (DWORD error = PlaceDriverFile(r.environment, file, dwFileCopyFlags)) {
      SetLastError(error);
      return FALSE;
    }
  std::vector<std::pair<std::u16string, winplat::registry::ValueData>> values;
  auto text = [&](const char16_t* n, const std::u16string& v) { values.emplace_back(n, winplat::registry::StringValue(v)); };
  text(u"Driver", r.driver);
  text(u"Data File", r.data);
  text(u"Configuration File", r.config);
  text(u"Help File", r.help);
  text(u"Monitor", r.monitor);
  text(u"Datatype", r.datatype);
  values.emplace_back(u"Version", winplat::registry::DwordValue(r.version));
  std::u16string list;
  for (auto& d : r.dependents) list += d + u'\0';
  list += u'\0';
  winplat::registry::ValueData deps;
  deps.type = REG_MULTI_SZ;
  deps.data.assign(reinterpret_cast<const BYTE*>(list.data()), reinterpret_cast<const BYTE*>(list.data() + list.size()));
  values.emplace_back(u"Dependent Files", deps);
  // Re-adding a driver replaces its record, as an update of the files does on Windows: in one
  // change, so that no other process finds the driver missing meanwhile.
  SpoolerLock lock;
  auto existing = ReadDriver(r.environment, r.name);
  std::u16string key = DriversKey(r.environment) + u"\\" + (existing ? existing->name : r.name);
  using Change = winplat::registry::Change;
  LONG status = winplat::registry::Apply(kHive, {{Change::Kind::DeleteTree, key, {}, {}},
                                                 {Change::Kind::SetValues, key, {}, values}});
  return StatusResult(status);
}

BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                              LPDWORD pcbNeeded) {
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return FALSE;
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD fixed = DriverFixedSize(Level);
  if (!fixed || printer->server) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  auto environment = CanonicalEnvironment(pEnvironment);
  if (!environment) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  auto driverName = StringValue(PrinterKey(printer->name), u"Printer Driver");
  auto record = driverName ? ReadDriver(*environment, *driverName) : std::nullopt;
  if (!record) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  RecordPacker measure(nullptr, 0, fixed);
  PackDriver(*record, Level, nullptr, measure);
  *pcbNeeded = measure.Used();
  if (!pDriverInfo || cbBuf < measure.Used()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  RecordPacker pack(pDriverInfo, cbBuf, fixed);
  PackDriver(*record, Level, pDriverInfo, pack);
  return TRUE;
}

BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                LPDWORD pcbNeeded, LPDWORD pcReturned) {
  EnumerationCall call;
  if (call.Faulted()) return FALSE;
  if (!CheckLocalEnum(pName, pcbNeeded, pcReturned)) return FALSE;
  DWORD fixed = Level == 1 ? static_cast<DWORD>(sizeof(LPWSTR)) : DriverFixedSize(Level);
  if (!fixed) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  auto environment = CanonicalEnvironment(pEnvironment);
  if (!environment) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  std::vector<std::u16string> names;
  winplat::registry::SubkeyNames(kHive, DriversKey(*environment), &names);
  std::vector<DriverRecord> records;
  for (auto& n : names)
    if (auto r = ReadDriver(*environment, n)) records.push_back(*r);
  DWORD allFixed = static_cast<DWORD>(records.size()) * fixed;
  auto packAll = [&](RecordPacker& pack, BYTE* base) {
    for (size_t i = 0; i < records.size(); ++i) {
      BYTE* at = base ? base + i * fixed : nullptr;
      if (Level == 1) {
        LPWSTR name = pack.String(records[i].name);
        if (at) std::memcpy(at, &name, sizeof name);
      } else {
        PackDriver(records[i], Level, at, pack);
      }
    }
  };
  RecordPacker measure(nullptr, 0, allFixed);
  packAll(measure, nullptr);
  *pcbNeeded = measure.Used();
  if (cbBuf < measure.Used() || (!pDriverInfo && measure.Used())) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  RecordPacker pack(pDriverInfo, cbBuf, allFixed);
  packAll(pack, pDriverInfo);
  *pcReturned = static_cast<DWORD>(records.size());
  return TRUE;
}

BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                       DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pName && *pName) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (!SpoolerAnswers()) return FALSE;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  auto environment = CanonicalEnvironment(pEnvironment);
  std::u16string dir = environment ? DriverDirectory(*environment) : std::u16string();
  if (dir.empty()) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  DWORD bytes = static_cast<DWORD>((dir.size() + 1) * sizeof(WCHAR));
  *pcbNeeded = bytes;
  if (!pDriverDirectory || cbBuf < bytes) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(pDriverDirectory, dir.c_str(), bytes);
  return TRUE;
}

BOOL WINAPI DeletePrinterDriverW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName) {
  return DeletePrinterDriverExW(pName, pEnvironment, pDriverName, 0, 0);
}

BOOL WINAPI DeletePrinterDriverExW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName, DWORD dwDeleteFlag,
                                   DWORD dwVersionFlag) {
  constexpr DWORD kKnownFlags = DPD_DELETE_UNUSED_FILES | DPD_DELETE_SPECIFIC_VERSION | DPD_DELETE_ALL_FILES;
  if ((dwDeleteFlag & ~kKnownFlags) || (!(dwDeleteFlag & DPD_DELETE_SPECIFIC_VERSION) && dwVersionFlag)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto environment = CheckEnvironmentDeletion(pName, pEnvironment, pDriverName);
  if (!environment) return FALSE;
  SpoolerLock lock;
  auto record = ReadDriver(*environment, WideView(pDriverName));
  if (!record || ((dwDeleteFlag & DPD_DELETE_SPECIFIC_VERSION) && record->version != dwVersionFlag)) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  // Printers use the driver of the environment the machine runs; a printer pending deletion
  // still does. The driver's files stay, as they do on Windows.
  if (*environment == CurrentEnvironment())
    for (auto& printer : PrinterNames()) {
      auto driver = StringValue(PrinterKey(printer), u"Printer Driver");
      if (driver && winplat::EqualsNoCase(*driver, record->name)) {
        SetLastError(ERROR_PRINTER_DRIVER_IN_USE);
        return FALSE;
      }
    }
  // Files another driver of the environment names stay; with DPD_DELETE_ALL_FILES every
  // file must be free to go, or nothing is deleted.
  std::vector<std::u16string> files;
  if (dwDeleteFlag & (DPD_DELETE_UNUSED_FILES | DPD_DELETE_ALL_FILES)) {
    std::vector<std::u16string> others;
    winplat::registry::SubkeyNames(kHive, DriversKey(*environment), &others);
    auto shared = [&](const std::u16string& leaf) {
      for (auto& other : others) {
        if (winplat::EqualsNoCase(other, record->name)) continue;
        auto o = ReadDriver(*environment, other);
        if (!o) continue;
        for (auto* f : {&o->driver, &o->data, &o->config, &o->help})
          if (winplat::EqualsNoCase(*f, leaf)) return true;
        for (auto& d : o->dependents)
          if (winplat::EqualsNoCase(d, leaf)) return true;
      }
      return false;
    };
    std::vector<std::u16string> leaves = {record->driver, record->data, record->config, record->help};
    leaves.insert(leaves.end(), record->dependents.begin(), record->dependents.end());
    for (auto& leaf : leaves) {
      if (leaf.empty() || shared(leaf)) continue;
      std::u16string path = FullPath(*record, leaf);
      bool listed = false;
      for (auto& f : files) listed = listed || winplat::EqualsNoCase(f, path);
      if (listed) continue;
      auto resolved = winplat::ResolveWinPath(path);
      if (!resolved || !resolved->exists) continue;
      if ((dwDeleteFlag & DPD_DELETE_ALL_FILES) && winplat::IsFileInUse(resolved->host)) {
        SetLastError(ERROR_PRINTER_DRIVER_IN_USE);
        return FALSE;
      }
      files.push_back(path);
    }
  }
  LONG status = winplat::registry::DeleteTree(kHive, DriversKey(*environment) + u"\\" + record->name);
  if (status != ERROR_SUCCESS) return StatusResult(status);
  for (auto& file : files) DeleteFileW(file.c_str());  // a file still loaded stays with DPD_DELETE_UNUSED_FILES
  return TRUE;
}
