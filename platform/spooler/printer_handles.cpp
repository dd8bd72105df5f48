// The machine-wide table of open printer handles, and the end of a pending deletion: a
// deleted printer that another handle (of any process) or a queued job still holds stays,
// marked, until the last of them is gone.
#include <winplat/files/host_files.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <fstream>
#include <sstream>

#include "../kernel/files/file_tables.h"
#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

struct HandleRow {
  files::Owner owner;
  uint32_t handle = 0;
  DWORD printerId = 0;
};

std::filesystem::path TableFile() { return Machine().RunDir() / "printer_handles"; }

// The rows of live processes; under SpoolerLock.
std::vector<HandleRow> LoadRows() {
  std::vector<HandleRow> rows;
  std::ifstream in(TableFile());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    HandleRow r;
    if (!(fields >> r.owner.pid >> r.owner.start >> r.handle >> r.printerId)) continue;  // a damaged row
    if (files::Alive(r.owner)) rows.push_back(r);
  }
  return rows;
}

void SaveRows(const std::vector<HandleRow>& rows) {
  std::error_code ec;
  std::filesystem::create_directories(Machine().RunDir(), ec);
  auto spare = TableFile();
  spare += ".tmp";
  std::ostringstream out;
  for (auto& r : rows) out << r.owner.pid << ' ' << r.owner.start << ' ' << r.handle << ' ' << r.printerId << '\n';
  // Under the spooler lock. On a full disk the table is written where it lies: a handle
  // closed then must not stay open in it, or its printer could never be deleted.
  if (SwapFileWithBytes(TableFile(), spare, out.str()) == ERROR_DISK_FULL)
    OverwriteFileInPlace(TableFile(), out.str());
}

}  // namespace

void RegisterOpenHandle(HANDLE h, DWORD printerId) {
  SpoolerLock lock;
  auto rows = LoadRows();
  rows.push_back({files::Self(), HandleId(h), printerId});
  SaveRows(rows);
}

void UnregisterOpenHandle(HANDLE h) {
  SpoolerLock lock;
  auto rows = LoadRows();
  auto self = files::Self();
  std::erase_if(rows, [&](const HandleRow& r) { return r.owner == self && r.handle == HandleId(h); });
  SaveRows(rows);
}

size_t OtherOpenHandles(DWORD printerId, HANDLE except) {
  SpoolerLock lock;
  auto self = files::Self();
  size_t count = 0;
  for (auto& r : LoadRows())
    if (r.printerId == printerId && !(r.owner == self && r.handle == HandleId(except))) ++count;
  return count;
}

LONG RemovePrinter(const std::u16string& name) {
  auto def = DefaultPrinterName();  // while the printer is still there to be found
  LONG status = registry::DeleteTree(kHive, PrinterKey(name));
  if (status == ERROR_SUCCESS && def && EqualsNoCase(*def, name)) ClearDefaultPrinter();
  return status;
}

void FinishPendingDeletion(const std::u16string& printer) {
  SpoolerLock lock;
  auto name = FindPrinterName(printer);
  if (!name || !(DwordValue(PrinterKey(*name), u"Status") & PRINTER_STATUS_PENDING_DELETION)) return;
  if (OtherOpenHandles(PrinterIdOf(*name), nullptr) || HasQueuedJobs(*name)) return;
  RemovePrinter(*name);
}

}  // namespace winplat::spooler
