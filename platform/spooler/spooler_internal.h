// Shared pieces of the spooler: its registry layout, printer handles and the packing of
// the variable-length records it returns.
#pragma once

#include <win/windows.h>
#include <winplat/files/host_files.h>
#include <winplat/text/devmode_text.h>
#include <winplat/machine/handles.h>
#include <winplat/machine/registry_store.h>
#include <winplat/text/text.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace winplat::spooler {

inline constexpr auto kHive = registry::Hive::LocalMachine;
inline constexpr std::u16string_view kPrintRoot = u"SYSTEM\\CurrentControlSet\\Control\\Print";
inline constexpr std::u16string_view kNtEnvironment = u"Windows NT x86";
inline constexpr std::u16string_view k9xEnvironment = u"Windows 4.0";

std::u16string PrintersKey();
std::u16string PrinterKey(std::u16string_view name);
std::u16string FormsKey();

// The printer's stored name as spelled at creation, or nullopt when no such printer exists.
std::optional<std::u16string> FindPrinterName(std::u16string_view name);
std::vector<std::u16string> PrinterNames();
// ERROR_REGISTRY_CORRUPT or ERROR_REGISTRY_IO_FAILED when the hive of the spooler's state is
// damaged or cannot be read, else 0: what a look-up that found nothing must report instead.
DWORD HiveFault();

// Serialises changes of the queue, the open-handle table and pending deletions between
// processes (a file lock under run/); nested holds on one thread share the outer one.
class SpoolerLock {
 public:
  SpoolerLock();
  ~SpoolerLock();
  SpoolerLock(const SpoolerLock&) = delete;
  SpoolerLock& operator=(const SpoolerLock&) = delete;
};

// What tells one version of a file from another without reading it.
struct FileStamp {
  uint64_t inode = 0, size = 0;
  int64_t modified = 0, changed = 0;  // nanoseconds
  bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const std::filesystem::path& file);

struct PrinterHandle : HandleObject {
  HandleKind Kind() const override { return HandleKind::Printer; }
  bool server = false;  // also set for transceiver handles
  std::u16string name;  // the printer's stored name, refreshed on every look-up; empty for a server handle
  DWORD printerId = 0;  // the printer's stable id: a rename keeps the handle working
  ACCESS_MASK access = 0;
  DWORD jobId = 0;  // the document this handle is spooling, 0 when none
  DWORD lostWrite = 0;  // why the document is not whole (a write that failed), 0 when it is
  // The document's spool file, open from StartDocPrinter to its end, and the job record as
  // last read: a write reads the record again only when another call has changed it.
  winplat::AppendFile spool;
  std::filesystem::path jobRecord;
  std::optional<FileStamp> recordSeen;
  std::optional<FileStamp> wantedSeen;  // the record as JobCancelled last found the job wanted
  std::u16string xcvMonitor, xcvPort;  // a transceiver handle's monitor (and port)
  bool CanAdminister() const;
  bool IsXcv() const { return !xcvMonitor.empty(); }
};

// The open printer behind a handle; null with ERROR_INVALID_HANDLE, or with
// ERROR_INVALID_PRINTER_NAME when the printer is gone.
std::shared_ptr<PrinterHandle> LookupPrinter(HANDLE h);

// A printer's stable id ("PrinterId" in its key; given once, never reused), 0 when it has none.
DWORD PrinterIdOf(std::u16string_view name);
DWORD NewPrinterId();  // under SpoolerLock
// The current name of the printer with the id; `hint` is tried first.
std::optional<std::u16string> PrinterNameById(DWORD id, const std::u16string& hint);

// The machine-wide table of open printer handles (run/printer_handles), so that every
// process's handles hold back a pending deletion. Rows of dead processes drop out.
void RegisterOpenHandle(HANDLE h, DWORD printerId);
void UnregisterOpenHandle(HANDLE h);
size_t OtherOpenHandles(DWORD printerId, HANDLE except);

// AddPrinter as the system does it (Plug and Play): no rights needed.
HANDLE AddPrinterAsSystem(const PRINTER_INFO_2W* info);

// Deletes the printer when it is marked for deletion and neither handles nor jobs hold it.
void FinishPendingDeletion(const std::u16string& printer);
// The fixed size of a printer record of the level (the same in both character sets); 0 for a
// level the spooler does not know.
DWORD PrinterInfoSize(DWORD level);

// Deletes the printer's key and what refers to it by name (the default printer).
LONG RemovePrinter(const std::u16string& name);

// Lays out a record with its strings: the fixed part at the front, the variable data after
// it, pointers fixed up. Used in two passes: measure, then write when the buffer is big
// enough.
class RecordPacker {
 public:
  RecordPacker(BYTE* buffer, DWORD size, DWORD fixedBytes) : buffer_(buffer), size_(size), used_(fixedBytes) {}
  // Copies the string with its terminator and returns where it lies in the buffer (null
  // while measuring or when it does not fit).
  LPWSTR String(std::u16string_view text);
  // The same in the machine's ANSI code page.
  LPSTR Ansi(std::u16string_view text);
  BYTE* Bytes(const void* data, DWORD count, DWORD align = 8);
  DWORD Used() const { return used_; }
  bool Fits() const { return buffer_ && used_ <= size_; }

 private:
  BYTE* buffer_;
  DWORD size_;
  DWORD used_;
};

// The needed-size protocol of an enumeration of `count` records of `fixed` bytes:
// pack(packer, i, at) lays out record i at `at` (null while measuring).
template <class Pack>
BOOL PackList(size_t count, DWORD fixed, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned,
              Pack pack) {
  DWORD allFixed = static_cast<DWORD>(count) * fixed;
  RecordPacker measure(nullptr, 0, allFixed);
  for (size_t i = 0; i < count; ++i) pack(measure, i, nullptr);
  *pcbNeeded = measure.Used();
  if (cbBuf < measure.Used() || (!buffer && measure.Used())) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  RecordPacker real(buffer, cbBuf, allFixed);
  for (size_t i = 0; i < count; ++i) pack(real, i, buffer + i * fixed);
  *pcReturned = static_cast<DWORD>(count);
  return TRUE;
}

// The arguments of an "A" call widened; the strings live as long as this object.
class WideArgs {
 public:
  WideArgs() = default;
  // A copy would take the strings with it and leave the caller's pointers dangling.
  WideArgs(const WideArgs&) = delete;
  WideArgs& operator=(const WideArgs&) = delete;
  LPWSTR operator()(const char* text);

 private:
  std::deque<std::u16string> kept_;
};

// Whether the spooler answers: false with RPC_S_SERVER_UNAVAILABLE while the Spooler
// service of an NT machine is stopped.
bool SpoolerAnswers();

// Whether a print processor of the current environment is registered, and whether it
// takes the data type.
bool PrintProcessorKnown(std::u16string_view processor);
bool DatatypeKnown(std::u16string_view processor, std::u16string_view datatype);

// Whether a call's server name means this machine (none, or empty).
inline bool LocalServer(LPCWSTR name) { return !name || !*name; }

// How every enumeration of this machine's spooler starts: both counts must be given (the
// returned one is cleared) and no other server may be named. False with the last error set.
inline bool CheckLocalEnum(LPCWSTR pName, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *pcReturned = 0;
  if (!LocalServer(pName)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return SpoolerAnswers();
}

// Made first by every enumeration entry of printers, drivers, monitors, ports and print
// processors (both character sets): Faulted() when a test injected a failure for this call,
// the last error set then. The wide calls inside an ANSI one do not count.
class EnumerationCall {
 public:
  EnumerationCall();
  ~EnumerationCall();
  EnumerationCall(const EnumerationCall&) = delete;
  EnumerationCall& operator=(const EnumerationCall&) = delete;
  bool Faulted() const { return faulted_; }

 private:
  bool faulted_ = false;
};

// Runs a wide call of the needed-size protocol twice (size, then data); nullopt with the
// last error of the failing call.
template <class Call>
std::optional<std::vector<BYTE>> FetchWide(Call call) {
  DWORD needed = 0;
  if (call(nullptr, 0, &needed)) return std::vector<BYTE>();
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
  std::vector<BYTE> buffer(needed);
  if (!call(buffer.data(), needed, &needed)) return std::nullopt;
  return buffer;
}

// A registry status as a call's result: TRUE, or FALSE with the status as the last error.
inline BOOL StatusResult(LONG status) {
  if (status == ERROR_SUCCESS) return TRUE;
  SetLastError(static_cast<DWORD>(status));
  return FALSE;
}

// The registry's string value, or nullopt.
std::optional<std::u16string> StringValue(std::u16string_view key, std::u16string_view name);
DWORD DwordValue(std::u16string_view key, std::u16string_view name, DWORD fallback = 0);

// Cancels every job queued on the printer.
void PurgeJobs(const std::u16string& printer);
// Sends the finished jobs a paused printer held back.
void DeliverHeldJobs(const std::u16string& printer);
DWORD QueuedJobCount(const std::u16string& printer);
inline bool HasQueuedJobs(const std::u16string& printer) { return QueuedJobCount(printer) != 0; }
// A renamed printer keeps its queue.
void RenameQueuedJobs(const std::u16string& from, const std::u16string& to);

// The ports a printer prints to (its "Port" value is a comma-separated list).
std::vector<std::u16string> PrinterPorts(const std::u16string& printer);

// Monitors and the ports they own.
struct MonitorEntry {
  std::u16string name, dll;
  bool builtin = false;
};
struct PortEntry {
  std::u16string name, monitor, description;
  DWORD type = 0;
};
std::vector<MonitorEntry> Monitors();
std::vector<PortEntry> Ports();
std::optional<MonitorEntry> FindMonitor(std::u16string_view name);
std::optional<PortEntry> FindPort(std::u16string_view name);
// The registry key of a monitor.
std::u16string MonitorKey(std::u16string_view monitor);
// Adds a port to a monitor (with the values the monitor keeps for it); ERROR_ALREADY_EXISTS
// when any monitor has a port of that name.
LONG CreatePort(const std::u16string& monitor, const std::u16string& port,
                const std::vector<std::pair<std::u16string, registry::ValueData>>& values = {});
LONG RemovePort(const PortEntry& port);
// The first printer that prints to the port, if any.
std::optional<std::u16string> PrinterOnPort(std::u16string_view port);

// The default printer: HKCU "Device" = "name,winspool,port".
std::optional<std::u16string> DefaultPrinterName();
LONG WriteDefaultPrinter(const std::u16string& name, const std::u16string& port);
void ClearDefaultPrinter();
// GetDefaultPrinter in either character set: the name, converted by `convert`, with its
// terminator into a buffer counted in characters; *pcchBuffer gets the characters needed.
template <class Char, class Convert>
BOOL CopyDefaultPrinterName(Char* pszBuffer, LPDWORD pcchBuffer, Convert convert) {
  if (!pcchBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto name = DefaultPrinterName();
  if (!name) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::basic_string<Char> text = convert(*name);
  DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (!pszBuffer || *pcchBuffer < needed) {
    *pcchBuffer = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(pszBuffer, text.c_str(), needed * sizeof(Char));
  *pcchBuffer = needed;
  return TRUE;
}

bool UserIsAdmin();
std::u16string DriverDirectory(std::u16string_view environment);  // empty for an unknown environment
std::u16string CurrentEnvironment();
std::optional<std::u16string> CanonicalEnvironment(LPCWSTR environment);
// How deleting a named driver or print processor of an environment starts: this machine, a
// name, a known environment and an administrator. The canonical environment, or nullopt
// with the last error set.
std::optional<std::u16string> CheckEnvironmentDeletion(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pItemName);
std::u16string DriversKey(std::u16string_view environment);
bool DriverExists(std::u16string_view name);
// Whether the driver talks to its printer through a language monitor, which makes the
// printer's queue bidirectional.
bool DriverNamesLanguageMonitor(std::u16string_view name);
// The Windows paths of every file of the named driver of this machine's environment (driver,
// data, configuration, help and dependent files); nullopt for a driver that is not there.
std::optional<std::vector<std::u16string>> DriverFilePaths(std::u16string_view name);

// A wide string of a record laid out again in the machine's ANSI code page (null stays null).
inline LPSTR Narrow(RecordPacker& pack, LPCWSTR text) { return text ? pack.Ansi(WideView(text)) : nullptr; }
// The same as a converter for the record copies that take one (`text` of CopyPrinterInfo2).
inline auto Narrower(RecordPacker& pack) {
  return [&pack](LPCWSTR text) { return Narrow(pack, text); };
}

// The values of a printer-data key (null: the default key) in the registry's order; a Win32
// status, ERROR_FILE_NOT_FOUND when the key does not exist.
using PrinterDataValues = std::vector<std::pair<std::u16string, registry::ValueData>>;
DWORD ReadPrinterData(const PrinterHandle& printer, LPCWSTR key, PrinterDataValues* out);

// EnumPrinterData in either character set: `name` and `data` give the bytes of a value's
// name (with its terminator) and data as the caller's form has them. With both buffer sizes
// 0 the sizes of the largest name and data of the key are the answer.
template <class Name, class Data>
DWORD EnumIndexedValue(HANDLE hPrinter, DWORD index, void* pValueName, DWORD cbValueName, LPDWORD pcbValueName,
                       LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData, Name name, Data data) {
  if (!pcbValueName || !pcbData) return ERROR_INVALID_PARAMETER;
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return GetLastError();
  PrinterDataValues values;
  DWORD status = ReadPrinterData(*printer, nullptr, &values);
  if (status == ERROR_FILE_NOT_FOUND || (status == ERROR_SUCCESS && values.empty())) return ERROR_NO_MORE_ITEMS;
  if (status != ERROR_SUCCESS) return status;
  if (cbValueName == 0 && cbData == 0) {
    size_t longestName = 0, longestData = 0;
    for (const auto& v : values) {
      longestName = std::max(longestName, name(v.first).size());
      longestData = std::max(longestData, data(v.second).size());
    }
    *pcbValueName = static_cast<DWORD>(longestName);
    *pcbData = static_cast<DWORD>(longestData);
    return ERROR_SUCCESS;
  }
  if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
  const std::vector<BYTE> n = name(values[index].first), d = data(values[index].second);
  *pcbValueName = static_cast<DWORD>(n.size());
  *pcbData = static_cast<DWORD>(d.size());
  if (pType) *pType = values[index].second.type;
  if (!pValueName || cbValueName < n.size() || (!d.empty() && (!pData || cbData < d.size()))) return ERROR_MORE_DATA;
  std::memcpy(pValueName, n.data(), n.size());
  if (!d.empty()) std::memcpy(pData, d.data(), d.size());
  return ERROR_SUCCESS;
}

}  // namespace winplat::spooler
