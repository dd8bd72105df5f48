// The "A" forms of the printer and driver calls: arguments widened through the machine's
// ANSI code page, records fetched wide and laid out again with ANSI strings.
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>

#include <cstring>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

// The fields a level-2 printer record has in both its ANSI and wide forms, in record order
// (which is also the order the strings are laid out in); `text` converts one string.
template <class To, class From, class Text>
void CopyPrinterInfo2(To& to, const From& from, Text text) {
  to.pServerName = text(from.pServerName);
  to.pPrinterName = text(from.pPrinterName);
  to.pShareName = text(from.pShareName);
  to.pPortName = text(from.pPortName);
  to.pDriverName = text(from.pDriverName);
  to.pComment = text(from.pComment);
  to.pLocation = text(from.pLocation);
  to.pSepFile = text(from.pSepFile);
  to.pPrintProcessor = text(from.pPrintProcessor);
  to.pDatatype = text(from.pDatatype);
  to.pParameters = text(from.pParameters);
  // pDevMode and pSecurityDescriptor are left to each caller, since neither is text.
  to.Attributes = from.Attributes;
  to.Priority = from.Priority;
  to.DefaultPriority = from.DefaultPriority;
  to.StartTime = from.StartTime;
  to.UntilTime = from.UntilTime;
  to.Status = from.Status;
  to.cJobs = from.cJobs;
  to.AveragePPM = from.AveragePPM;
}

// The same for a level-2 or level-3 driver record; `list` converts the dependent files (a
// list of strings ended by an empty one).
template <class To, class From, class Text, class List>
void CopyDriverInfo(To& to, const From& from, DWORD level, Text text, List list) {
  to.cVersion = from.cVersion;
  to.pName = text(from.pName);
  to.pEnvironment = text(from.pEnvironment);
  to.pDriverPath = text(from.pDriverPath);
  to.pDataFile = text(from.pDataFile);
  to.pConfigFile = text(from.pConfigFile);
  // Level-2 records stop at pConfigFile, so the level-3 fields are read and written only for level
  // 3.
  if (level == 3) {
    to.pHelpFile = text(from.pHelpFile);
    to.pDependentFiles = list(from.pDependentFiles);
    to.pMonitorName = text(from.pMonitorName);
    to.pDefaultDataType = text(from.pDefaultDataType);
  }
}

// The ANSI records are laid out as the wide ones, so one size serves both.
static_assert(sizeof(PRINTER_INFO_1A) == sizeof(PRINTER_INFO_1W) && sizeof(PRINTER_INFO_2A) == sizeof(PRINTER_INFO_2W) &&
              sizeof(PRINTER_INFO_5A) == sizeof(PRINTER_INFO_5W) && sizeof(PRINTER_INFO_7A) == sizeof(PRINTER_INFO_7W));

// Lays out one wide printer record of the level as its ANSI form.
void PackPrinterA(DWORD level, const BYTE* wide, RecordPacker& pack, BYTE* at) {
  // A level not handled below writes nothing and packs no strings.
  switch (level) {
    case 1: {
      auto* w = reinterpret_cast<const PRINTER_INFO_1W*>(wide);
      // The braced list is evaluated from left to right, so the strings are laid out in record
      // order: description, then name, then comment.
      PRINTER_INFO_1A a = {w->Flags, Narrow(pack, w->pDescription), Narrow(pack, w->pName), Narrow(pack, w->pComment)};
      if (at) std::memcpy(at, &a, sizeof a);
      break;
    }
    case 2: {
      auto* w = reinterpret_cast<const PRINTER_INFO_2W*>(wide);
      PRINTER_INFO_2A a = {};
      // The device mode is packed before the strings, so it comes first in the variable area. If
      // conversion yields nothing, pDevMode stays null.
      if (w->pDevMode) {
        auto dm = DevmodeToAnsi(w->pDevMode);
        // The byte count is the converted ANSI size, which can differ from the wide device mode's
        // size.
        if (!dm.empty()) a.pDevMode = reinterpret_cast<LPDEVMODEA>(pack.Bytes(dm.data(), static_cast<DWORD>(dm.size())));
      }
      CopyPrinterInfo2(a, *w, Narrower(pack));
      if (at) std::memcpy(at, &a, sizeof a);
      break;
    }
    case 5: {
      auto* w = reinterpret_cast<const PRINTER_INFO_5W*>(wide);
      PRINTER_INFO_5A a = {Narrow(pack, w->pPrinterName), Narrow(pack, w->pPortName), w->Attributes,
                           w->DeviceNotSelectedTimeout, w->TransmissionRetryTimeout};
      if (at) std::memcpy(at, &a, sizeof a);
      break;
    }
    case 7: {
      auto* w = reinterpret_cast<const PRINTER_INFO_7W*>(wide);
      PRINTER_INFO_7A a = {Narrow(pack, w->pszObjectGUID), w->dwAction};
      if (at) std::memcpy(at, &a, sizeof a);
      break;
    }
  }
}

// A wide level-2 record from an ANSI one; the strings and device mode live in `args`/`devmode`.
std::optional<PRINTER_INFO_2W> WidenInfo2(const PRINTER_INFO_2A* a, WideArgs& args, std::vector<BYTE>& devmode) {
  PRINTER_INFO_2W w = {};
  if (!WidenDevmodeArgument(a->pDevMode, &devmode, true)) return std::nullopt;
  w.pDevMode = const_cast<LPDEVMODEW>(WidenedOrNull(devmode));
  CopyPrinterInfo2(w, *a, [&](const char* text) { return args(text); });
  // The security descriptor has no text, so the ANSI pointer is passed through as it is.
  w.pSecurityDescriptor = a->pSecurityDescriptor;
  return w;
}

// A return of 0 marks a level the ANSI driver calls refuse, and callers report ERROR_INVALID_LEVEL
// for it.
DWORD DriverRecordSize(DWORD level) {
  switch (level) {
    case 1:
      return sizeof(DRIVER_INFO_1A);
    case 2:
      return sizeof(DRIVER_INFO_2A);
    case 3:
      return sizeof(DRIVER_INFO_3A);
    default:
      return 0;
  }
}

// Levels 2 and 3 are both read through the level-3 view; a level-2 record is the prefix that
// CopyDriverInfo reads when `level` is 2.
void PackDriverA(DWORD level, const BYTE* wide, RecordPacker& pack, BYTE* at) {
  if (level == 1) {
    DRIVER_INFO_1A a = {Narrow(pack, reinterpret_cast<const DRIVER_INFO_1W*>(wide)->pName)};
    if (at) std::memcpy(at, &a, sizeof a);
    return;
  }
  auto* w = reinterpret_cast<const DRIVER_INFO_3W*>(wide);
  DRIVER_INFO_3A a = {};
  CopyDriverInfo(a, *w, level, Narrower(pack), [&](LPCWSTR files) -> LPSTR {
    if (!files) return nullptr;
    std::string list;
    // Each file is converted and followed by its own NUL, and a final NUL ends the list. For
    // example, L"a.dll\0b.dll\0\0" becomes 6 + 6 + 1 = 13 bytes.
    for (const WCHAR* p = files; *p; p += WideLength(p) + 1) list += WideToAnsi(WideView(p)) + '\0';
    list += '\0';
    return reinterpret_cast<LPSTR>(pack.Bytes(list.data(), static_cast<DWORD>(list.size()), 1));
  });
  // Only the level's own record size is copied, so a level-2 slot is not overrun by the longer
  // level-3 record.
  if (at) std::memcpy(at, &a, level == 3 ? sizeof(DRIVER_INFO_3A) : sizeof(DRIVER_INFO_2A));
}

// Any level other than 1 or 2 is sized as level 3; callers have already rejected other levels
// through DriverRecordSize.
DWORD WideDriverSize(DWORD level) {
  return level == 1 ? sizeof(DRIVER_INFO_1W) : level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W);
}

}  // namespace
}  // namespace winplat::spooler

using namespace winplat::spooler;

HANDLE WINAPI AddPrinterA(LPSTR pName, DWORD Level, LPBYTE pPrinter) {
  // Only level 2 can be converted here, because it is the only level that carries the full printer
  // record.
  if (Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return nullptr;
  }
  if (!pPrinter) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  WideArgs args;
  std::vector<BYTE> devmode;
  auto info = WidenInfo2(reinterpret_cast<const PRINTER_INFO_2A*>(pPrinter), args, devmode);
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The server name is widened last, and `info` still points into `args` and `devmode`, which stay
  // alive until AddPrinterW returns.
  return AddPrinterW(args(pName), 2, reinterpret_cast<LPBYTE>(&*info));
}

BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The ANSI record size equals the wide one, as the static_assert above guarantees, so the wide
  // level size is reused.
  DWORD fixed = PrinterInfoSize(Level);
  if (!fixed) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  auto wide = FetchWide([&](BYTE* b, DWORD n, DWORD* needed) { return GetPrinterW(hPrinter, Level, b, n, needed); });
  // When the wide call fails, FALSE is returned before anything is packed.
  if (!wide) return FALSE;
  DWORD count = 0;
  // One record is packed, and its count is discarded because GetPrinter reports no count.
  return PackList(1, fixed, pPrinter, cbBuf, pcbNeeded, &count,
                  [&](RecordPacker& pack, size_t, BYTE* at) { PackPrinterA(Level, wide->data(), pack, at); });
}

BOOL WINAPI SetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  WideArgs args;
  std::vector<BYTE> devmode;
  // Level 0 or a null buffer has nothing to convert, so the call goes straight to the wide form.
  if (Level == 0 || !pPrinter) return SetPrinterW(hPrinter, Level, pPrinter, Command);
  switch (Level) {
    case 1: {
      auto* a = reinterpret_cast<const PRINTER_INFO_1A*>(pPrinter);
      PRINTER_INFO_1W w = {a->Flags, args(a->pDescription), args(a->pName), args(a->pComment)};
      return SetPrinterW(hPrinter, 1, reinterpret_cast<LPBYTE>(&w), Command);
    }
    case 2: {
      auto w = WidenInfo2(reinterpret_cast<const PRINTER_INFO_2A*>(pPrinter), args, devmode);
      if (!w) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      return SetPrinterW(hPrinter, 2, reinterpret_cast<LPBYTE>(&*w), Command);
    }
    case 5: {
      auto* a = reinterpret_cast<const PRINTER_INFO_5A*>(pPrinter);
      PRINTER_INFO_5W w = {args(a->pPrinterName), args(a->pPortName), a->Attributes, a->DeviceNotSelectedTimeout,
                           a->TransmissionRetryTimeout};
      return SetPrinterW(hPrinter, 5, reinterpret_cast<LPBYTE>(&w), Command);
    }
    case 7: {
      auto* a = reinterpret_cast<const PRINTER_INFO_7A*>(pPrinter);
      PRINTER_INFO_7W w = {args(a->pszObjectGUID), a->dwAction};
      return SetPrinterW(hPrinter, 7, reinterpret_cast<LPBYTE>(&w), Command);
    }
    default:
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
  }
}

BOOL WINAPI EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                          LPDWORD pcReturned) {
  EnumerationCall call;
  if (call.Faulted()) return FALSE;
  if (!pcbNeeded || !pcReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcReturned = 0;
  // Level 7 is mapped to 0 so that enumeration rejects it with ERROR_INVALID_LEVEL.
  DWORD fixed = Level == 7 ? 0 : PrinterInfoSize(Level);
  if (!fixed) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  WideArgs args;
  DWORD count = 0;
  // `count` is filled by the wide call and later sets how many ANSI records are laid out.
  auto wide = FetchWide([&](BYTE* b, DWORD n, DWORD* needed) {
    return EnumPrintersW(Flags, args(Name), Level, b, n, needed, &count);
  });
  if (!wide) return FALSE;
  // This is the stride of the wide array: levels 1 and 2 use their own sizes, and every other
  // level uses the level-5 size.
  DWORD wideFixed = Level == 1 ? sizeof(PRINTER_INFO_1W) : Level == 2 ? sizeof(PRINTER_INFO_2W) : sizeof(PRINTER_INFO_5W);
  // Record i is read at i times the wide stride; for example, the third level-2 record starts at 2
  // * sizeof(PRINTER_INFO_2W).
  return PackList(count, fixed, pPrinterEnum, cbBuf, pcbNeeded, pcReturned, [&](RecordPacker& pack, size_t i, BYTE* at) {
    PackPrinterA(Level, wide->data() + i * wideFixed, pack, at);
  });
}

BOOL WINAPI AddPrinterDriverA(LPSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  return AddPrinterDriverExA(pName, Level, pDriverInfo, APD_COPY_NEW_FILES);
}

BOOL WINAPI AddPrinterDriverExA(LPSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags) {
  if (Level != 2 && Level != 3) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!pDriverInfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A level-2 input is also viewed as level 3, but only its level-2 prefix is read.
  auto* a = reinterpret_cast<const DRIVER_INFO_3A*>(pDriverInfo);
  WideArgs args;
  DRIVER_INFO_3W w = {};
  std::u16string dependents;
  // `dependents` owns the widened file list that w.pDependentFiles points into, and it is written
  // only once, so that pointer stays valid until the wide call returns.
  CopyDriverInfo(w, *a, Level, [&](const char* text) { return args(text); }, [&](const char* files) -> LPWSTR {
    if (!files) return nullptr;
    // An ANSI list "a\0b\0\0" becomes u"a\0b\0\0"; the empty string ends the walk.
    for (const char* p = files; *p; p += std::strlen(p) + 1) dependents += winplat::AnsiToWide(p) + u'\0';
    dependents += u'\0';
    return dependents.data();
  });
  return AddPrinterDriverExW(args(pName), Level, reinterpret_cast<LPBYTE>(&w), dwFileCopyFlags);
}

BOOL WINAPI EnumPrinterDriversA(LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                LPDWORD pcbNeeded, LPDWORD pcReturned) {
  EnumerationCall call;
  if (call.Faulted()) return FALSE;
  if (!pcbNeeded || !pcReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcReturned = 0;
  DWORD fixed = DriverRecordSize(Level);
  if (!fixed) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  WideArgs args;
  DWORD count = 0;
  auto wide = FetchWide([&](BYTE* b, DWORD n, DWORD* needed) {
    return EnumPrinterDriversW(args(pName), args(pEnvironment), Level, b, n, needed, &count);
  });
  if (!wide) return FALSE;
  return PackList(count, fixed, pDriverInfo, cbBuf, pcbNeeded, pcReturned, [&](RecordPacker& pack, size_t i, BYTE* at) {
    // Each wide record is found by the wide size of the level, not by the ANSI slot size.
    PackDriverA(Level, wide->data() + i * WideDriverSize(Level), pack, at);
  });
}

BOOL WINAPI GetPrinterDriverDirectoryA(LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                       DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WideArgs args;
  auto wide = FetchWide([&](BYTE* b, DWORD n, DWORD* needed) {
    return GetPrinterDriverDirectoryW(args(pName), args(pEnvironment), Level, b, n, needed);
  });
  if (!wide) return FALSE;
  // The wide result is read as one NUL-ended string and converted through the ANSI code page, so
  // the byte count is taken after conversion.
  std::string dir = winplat::WideToAnsi(winplat::WideView(reinterpret_cast<const WCHAR*>(wide->data())));
  // The count includes the NUL: "C:\d" needs 5 bytes.
  DWORD bytes = static_cast<DWORD>(dir.size() + 1);
  *pcbNeeded = bytes;
  // The needed size is already stored, so a caller with too small a buffer can retry with that
  // size.
  if (!pDriverDirectory || cbBuf < bytes) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(pDriverDirectory, dir.c_str(), bytes);
  return TRUE;
}

BOOL WINAPI DeletePrinterDriverA(LPSTR pName, LPSTR pEnvironment, LPSTR pDriverName) {
  WideArgs args;
  // No record needs rebuilding here; only the three strings are widened before the call is
  // forwarded.
  return DeletePrinterDriverW(args(pName), args(pEnvironment), args(pDriverName));
}

BOOL WINAPI GetPrinterDriverA(HANDLE hPrinter, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                              LPDWORD pcbNeeded) {
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD fixed = DriverRecordSize(Level);
  if (!fixed) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  WideArgs args;
  auto wide = FetchWide([&](BYTE* b, DWORD n, DWORD* needed) {
    return GetPrinterDriverW(hPrinter, args(pEnvironment), Level, b, n, needed);
  });
  if (!wide) return FALSE;
  DWORD count = 0;
  return PackList(1, fixed, pDriverInfo, cbBuf, pcbNeeded, &count,
                  [&](RecordPacker& pack, size_t, BYTE* at) { PackDriverA(Level, wide->data(), pack, at); });
}

BOOL WINAPI DeletePrinterDriverExA(LPSTR pName, LPSTR pEnvironment, LPSTR pDriverName, DWORD dwDeleteFlag,
                                   DWORD dwVersionFlag) {
  WideArgs args;
  return DeletePrinterDriverExW(args(pName), args(pEnvironment), args(pDriverName), dwDeleteFlag, dwVersionFlag);
}
