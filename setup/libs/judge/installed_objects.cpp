// The four installation tests. Each reads the spooler's level-1 list into a temporary block
// of movable global memory, looks for the name and frees the block before it deletes
// anything, so no path frees it twice and none keeps it.
#include "judge.h"

namespace {

enum class Scan { Found, NotFound, Empty, NoBuffer, ListFailed };

enum class Nameless { Fails, Skipped };

// Asks for the size, fetches the list and compares every entry's name (all of them, unless
// `stopAtFirst`). `enumerate(buffer, size, &needed, &count)` is the spooler call.
template <class Record, class Enumerate>
Scan ScanList(Enumerate enumerate, LPCSTR name, bool stopAtFirst, Nameless nameless) {
  DWORD needed = 0, count = 0;
  enumerate(nullptr, 0, &needed, &count);
  if (needed == 0) return Scan::Empty;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, needed);
  if (!block) return Scan::NoBuffer;
  auto* records = static_cast<Record*>(GlobalLock(block));
  if (!records) {
    GlobalFree(block);
    return Scan::NoBuffer;
  }
  Scan result = Scan::NotFound;
  if (!enumerate(reinterpret_cast<LPBYTE>(records), needed, &needed, &count)) {
    result = Scan::ListFailed;
  } else {
    // Never more records than the block holds, whatever the count says.
    if (count > needed / sizeof(Record)) count = needed / sizeof(Record);
    for (DWORD i = 0; i < count; ++i) {
      LPCSTR entry = records[i].pName;
      if (!entry) {
        if (nameless == Nameless::Fails) result = Scan::ListFailed;
        continue;
      }
      if (name && lstrcmpiA(entry, name) == 0 && result != Scan::ListFailed) {
        result = Scan::Found;
        if (stopAtFirst) break;
      }
    }
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return result;
}

// Where the four tests differ.
struct Rules {
  bool stopAtFirst;
  Nameless nameless;
  int emptyCode;       // what an empty list means
  int listFailedCode;  // what an unreadable list means
};

// Scans the list and, when asked to, deletes what it found (`remove` returns the code).
template <class Record, class Enumerate, class Remove>
int Judge(LPCSTR name, int deleteIt, const Rules& rules, Enumerate enumerate, Remove remove) {
  switch (ScanList<Record>(enumerate, name, rules.stopAtFirst, rules.nameless)) {
    case Scan::Found: return deleteIt ? remove() : JUDGE_FOUND;
    case Scan::NotFound: return JUDGE_NOT_FOUND;
    case Scan::Empty: return rules.emptyCode;
    case Scan::NoBuffer: return JUDGE_NO_BUFFER;
    case Scan::ListFailed: return rules.listFailedCode;
  }
  return JUDGE_LIST_FAILED;
}

int Deleted(BOOL ok) { return ok ? JUDGE_NOT_FOUND : JUDGE_DELETE_FAILED; }

// The spooler's "A" calls take their strings as non-const; none of them writes to them.
LPSTR Arg(LPCSTR text) { return const_cast<LPSTR>(text); }

}  // namespace

int WINAPI IsPrinterDriverInstalled(LPCSTR name, int deleteIt) {
  return Judge<DRIVER_INFO_1A>(
      name, deleteIt, {false, Nameless::Fails, JUDGE_NOT_FOUND, JUDGE_LIST_FAILED},
      [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD count) {
        return EnumPrinterDriversA(nullptr, nullptr, 1, buffer, size, needed, count);
      },
      [&] { return Deleted(DeletePrinterDriverA(nullptr, nullptr, Arg(name))); });
}

int WINAPI IsPrinterInstalled(LPCSTR name, int deleteIt) {
  return Judge<PRINTER_INFO_1A>(
      name, deleteIt, {false, Nameless::Fails, JUDGE_NOT_FOUND, JUDGE_LIST_FAILED},
      [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD count) {
        return EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, buffer, size, needed, count);
      },
      [&]() -> int {
        PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        if (!OpenPrinterA(Arg(name), &printer, &defaults) || !printer) return JUDGE_OPEN_FAILED;
        BOOL deleted = DeletePrinter(printer);
        // The spooler finishes the deletion once the last handle is closed.
        ClosePrinter(printer);
        return Deleted(deleted);
      });
}

int WINAPI PrinterPortExists(LPCSTR name, int deleteIt) {
  return Judge<PORT_INFO_1A>(
      name, deleteIt, {true, Nameless::Skipped, JUDGE_LIST_FAILED, JUDGE_LIST_FAILED},
      [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD count) {
        return EnumPortsA(nullptr, 1, buffer, size, needed, count);
      },
      [&] { return Deleted(DeletePortA(nullptr, nullptr, Arg(name))); });
}

int WINAPI IsPrintProcessorInstalled(LPCSTR name, int deleteIt) {
  // Listed and deleted in the same (current) environment, so the processor deleted is the one
  // that was found.
  return Judge<PRINTPROCESSOR_INFO_1A>(
      name, deleteIt, {true, Nameless::Skipped, JUDGE_NOT_FOUND, JUDGE_NOT_FOUND},
      [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD count) {
        return EnumPrintProcessorsA(nullptr, nullptr, 1, buffer, size, needed, count);
      },
      [&] { return Deleted(DeletePrintProcessorA(nullptr, nullptr, Arg(name))); });
}
