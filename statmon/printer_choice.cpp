// Which printer the program watches: the model's local printers, their port test and the
// job counts that decide whether a query may be sent.
#include "statmon.h"

#include <vector>

namespace {

// The last level-5 enumeration of the local printers.
std::vector<BYTE> g_printerList;

// Valid only after a successful EnumerateLocalPrinters and for i below the count it returned; a
// later enumeration reallocates the buffer.
const PRINTER_INFO_5A* ListEntry(DWORD i) { return reinterpret_cast<const PRINTER_INFO_5A*>(g_printerList.data()) + i; }

// CheckPrinterPort runs last and only for a model name, so PortType then describes this entry, and
// SelectModelPrinter reads it right after.
BOOL IsCandidate(const PRINTER_INFO_5A& entry) {
  return entry.pPrinterName && IsModelPrinterName(entry.pPrinterName) && CheckPrinterPort(entry.pPrinterName);
}

}  // namespace

BOOL IsModelPrinterName(const char* name) { return StartsWithNoCase(name, MODEL_DRIVER_NAME); }

// Besides its result, it sets PortType and PrinterJobCount from the printer's level-2 data
// whenever that data is read, even when it returns FALSE.
BOOL CheckPrinterPort(const char* name) {
  char copy[PRINTER_NAME_SIZE];
  CopyPrinterName(copy, name);
  HANDLE printer = nullptr;
  if (!OpenPrinterA(copy, &printer, nullptr)) return FALSE;
  DWORD needed = 0;
  std::vector<BYTE> buffer;
  BOOL read = GetPrinterA(printer, 2, nullptr, 0, &needed);
  // The first call only learns the size; the second reads into a buffer of that size.
  if (!read && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    buffer.assign(needed, 0);
    read = GetPrinterA(printer, 2, buffer.data(), needed, &needed);
  }
  ClosePrinter(printer);
  if (!read || buffer.empty()) return FALSE;
  auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  g_Monitor.PortType = PORT_NONE;
  const char* port = info->pPortName ? info->pPortName : "";
  if (StartsWithNoCase(port, "LPT")) g_Monitor.PortType = PORT_LPT;
  else if (StartsWithNoCase(port, "USB")) g_Monitor.PortType = PORT_USB;
  g_Monitor.PrinterJobCount = info->cJobs;
  // TRUE only for an LPT or USB port with bidirectional support that is neither paused nor
  // offline.
  return g_Monitor.PortType != PORT_NONE && !(info->Status & PRINTER_STATUS_PAUSED) &&
         (info->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) && !(info->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE);
}

BOOL EnumerateLocalPrinters(DWORD* count) {
  *count = 0;
  DWORD needed = 0;
  g_printerList.clear();
  // A first call that succeeds without a buffer found no printers, and count stays zero.
  if (EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, count)) return TRUE;
  // Up to four resizes cover a list that grows between calls.
  for (int tries = 0; tries < 4 && GetLastError() == ERROR_INSUFFICIENT_BUFFER; ++tries) {
    g_printerList.assign(needed, 0);
    if (EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, g_printerList.data(), needed, &needed, count)) return TRUE;
  }
  g_printerList.clear();
  *count = 0;
  return FALSE;
}

BOOL SelectModelPrinter(DWORD count) {
  if (count == 0) return FALSE;
  const char* winner = nullptr;
  // Order of choice: a candidate on the preferred port (LPT on NT, USB otherwise), then the
  // default printer if it is a candidate, then the printer named MODEL_DRIVER_NAME if it passes
  // the port test, then any candidate.
  WORD preferred = g_Monitor.IsNt ? PORT_LPT : PORT_USB;
  for (DWORD i = 0; i < count && !winner; ++i)
    if (IsCandidate(*ListEntry(i)) && g_Monitor.PortType == preferred) winner = ListEntry(i)->pPrinterName;
  for (DWORD i = 0; i < count && !winner; ++i)
    if ((ListEntry(i)->Attributes & PRINTER_ATTRIBUTE_DEFAULT) && IsCandidate(*ListEntry(i)))
      winner = ListEntry(i)->pPrinterName;
  if (!winner && CheckPrinterPort(MODEL_DRIVER_NAME)) winner = MODEL_DRIVER_NAME;
  for (DWORD i = 0; i < count && !winner; ++i)
    if (IsCandidate(*ListEntry(i))) winner = ListEntry(i)->pPrinterName;
  if (!winner) return FALSE;
  // winner points into g_printerList, so it is copied before any new enumeration.
  CopyPrinterName(g_Monitor.WatchedPrinter, winner);
  return TRUE;
}

BOOL RefreshModelPrinters() {
  BOOL queryPending = QueryPending();
  // A pending query whose printer fails the port test moves to another model printer, and the old
  // query is cleared because it went to the old printer.
  if (queryPending && !CheckPrinterPort(g_Monitor.WatchedPrinter)) {
    char previous[PRINTER_NAME_SIZE];
    CopyPrinterName(previous, g_Monitor.WatchedPrinter);
    DWORD count = 0;
    if (!EnumerateLocalPrinters(&count) || !SelectModelPrinter(count)) {
      CopyPrinterName(g_Monitor.WatchedPrinter, previous);
      return FALSE;
    }
    WriteStatusText(SF_JOB, "QueryJob", "0");
  }
  DWORD count = 0;
  if (!EnumerateLocalPrinters(&count) || count == 0) return FALSE;
  // For each passing model printer, CheckPrinterPort sets PrinterJobCount to that printer's job
  // count, which is added here: printers with 1 and 2 jobs give 3.
  g_Monitor.PrinterJobCount = 0;
  g_Monitor.ModelJobCount = 0;
  for (DWORD i = 0; i < count; ++i) {
    const PRINTER_INFO_5A* entry = ListEntry(i);
    if (entry->pPrinterName && IsModelPrinterName(entry->pPrinterName) && CheckPrinterPort(entry->pPrinterName))
      g_Monitor.ModelJobCount += g_Monitor.PrinterJobCount;
  }
  // While a query is out, exactly one job, the query's, is expected; any other count drops the
  // query and clears the spooler status.
  if (queryPending && g_Monitor.ModelJobCount != 1) {
    ClearSpoolerStatus();
    WriteStatusText(SF_JOB, "QueryJob", "0");
  }
  return TRUE;
}
