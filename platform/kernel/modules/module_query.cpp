// What a loaded module tells about itself: its handle by name, its file name, its exports.
#include "module_registry.h"

#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <cstring>

using winplat::modules::LoadedModule;
using winplat::modules::ModuleType;

namespace {

// Windows before Vista reports a cut file name without the error; Vista and later set it.
void ReportCut() {
  const auto& machine = winplat::Machine();
  if (machine.IsNT() && machine.majorVersion >= 6) SetLastError(ERROR_INSUFFICIENT_BUFFER);
}

// Ordinal 0 and empty names are rejected. System modules search the AddSystemExport aliases; other
// modules search their compiled export table, where the first matching entry wins. Only a name can
// fall back to a symbol of the module's own object; an ordinal such as 5 is never looked up there.
FARPROC FindExport(const LoadedModule& module, LPCSTR name) {
  bool byOrdinal = IS_INTRESOURCE(name);
  WORD ordinal = byOrdinal ? LOWORD(reinterpret_cast<ULONG_PTR>(name)) : 0;
  if (byOrdinal && ordinal == 0) return nullptr;
  if (!byOrdinal && !*name) return nullptr;
  if (module.type == ModuleType::System) {
    if (FARPROC proc = winplat::modules::SystemExport(module, byOrdinal ? nullptr : name, ordinal)) return proc;
  } else if (module.exports) {
    for (uint32_t i = 0; i < module.exports->count; ++i) {
      const auto& alias = module.exports->entries[i];
      if (byOrdinal ? alias.ordinal == ordinal : alias.name && std::strcmp(alias.name, name) == 0) return alias.proc;
    }
  }
  if (byOrdinal) return nullptr;
  return reinterpret_cast<FARPROC>(winplat::modules::OwnSymbol(module, name));
}

}  // namespace

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  std::lock_guard guard(winplat::modules::LoaderLock());
  auto module = winplat::modules::FindModule(hModule);
  if (!module) return nullptr;
  // A null name and every failed look-up leave ERROR_PROC_NOT_FOUND. A stale handle returns
  // earlier without setting it here.
  FARPROC proc = lpProcName ? FindExport(*module, lpProcName) : nullptr;
  if (!proc) SetLastError(ERROR_PROC_NOT_FOUND);
  return proc;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  // FindModule with a null handle gives the program module, whose record ProgramModule always
  // creates.
  if (!lpModuleName) return winplat::MakeHandle<HMODULE>(winplat::modules::FindModule(nullptr)->id);
  DWORD error = 0;
  auto module = winplat::modules::FindLoadedByName(winplat::WideView(lpModuleName), &error);
  if (!module) {
    SetLastError(error);
    return nullptr;
  }
  return winplat::MakeHandle<HMODULE>(module->id);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  if (!lpModuleName) return GetModuleHandleW(nullptr);
  std::u16string wide = winplat::AnsiToWide(lpModuleName);
  return GetModuleHandleW(wide.c_str());
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  auto module = winplat::modules::FindModule(hModule);
  if (!module) return 0;
  if (!lpFilename && nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string path = winplat::modules::ModulePath(*module);
  // The path fits only with room for the terminator, and the length returned leaves the terminator
  // out. For example, a 10-character path with nSize 11 copies 11 units and returns 10. With nSize
  // 10 it is cut to 9 characters plus the terminator, and 10 is returned.
  if (path.size() < nSize) {
    std::memcpy(lpFilename, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(path.size());
  }
  ReportCut();
  // With nSize 0 nothing is written, so lpFilename may be null.
  if (nSize == 0) return 0;
  // Cut and always terminated, even where Windows XP would leave the buffer unterminated.
  std::memcpy(lpFilename, path.data(), (nSize - 1) * sizeof(WCHAR));
  lpFilename[nSize - 1] = 0;
  return nSize;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  auto module = winplat::modules::FindModule(hModule);
  if (!module) return 0;
  if (!lpFilename && nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string path = winplat::WideToAnsi(winplat::modules::ModulePath(*module));
  if (path.size() < nSize) {
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
  }
  ReportCut();
  if (nSize == 0) return 0;
  // Never half a double-byte character.
  size_t keep = 0;
  while (keep < nSize - 1) {
    size_t step = winplat::IsLeadByte(RV_CP_ACP, static_cast<BYTE>(path[keep])) && keep + 1 < path.size() ? 2 : 1;
    if (keep + step > nSize - 1) break;
    keep += step;
  }
  std::memcpy(lpFilename, path.data(), keep);
  lpFilename[keep] = 0;
  return nSize;
}

// Only sets the flag, and it does so for any module kind, including the program and system
// modules.
BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule) {
  std::lock_guard guard(winplat::modules::LoaderLock());
  auto module = winplat::modules::FindModule(hLibModule);
  if (!module) return FALSE;
  module->threadCallsDisabled = true;
  return TRUE;
}
