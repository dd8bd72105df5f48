// How a library of the package tells the loader its entry point and the exports that an
// ELF symbol cannot carry (decorated names such as "_SelfDel@16", ordinals). Each library
// writes both in one of its own source files:
//
//   static BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID reserved) { ... }
//   RV_DLL_ENTRY(DllEntryPoint)
//
//   RV_MODULE_EXPORTS(
//       RV_EXPORT_NAME("_SelfDel@16", SelfDel),
//       RV_EXPORT_ORDINAL(202, SetDefault))
//
// LoadLibrary calls the entry with DLL_PROCESS_ATTACH (FALSE fails the load and unloads the
// library); FreeLibrary's last reference and the process's end call it with
// DLL_PROCESS_DETACH (reserved non-null at process end). GetProcAddress consults the table
// before the library's own ELF symbols. Both are found only in the library that defines
// them, never in a library it depends on.
#pragma once

#include <win/module.h>

#include <cstdint>

namespace winplat {

struct ExportAlias {
  const char* name;  // exact, case-sensitive; null for an ordinal-only entry
  WORD ordinal;      // 0 when the entry has none
  FARPROC proc;
};

struct ExportTable {
  uint32_t version;  // kExportTableVersion
  uint32_t count;
  const ExportAlias* entries;
};

constexpr uint32_t kExportTableVersion = 1;

// Ordinals and names of the platform's own system libraries (winspool.drv, ...), which live
// in the platform library and so cannot declare a table of their own. Same-name entries
// replace earlier ones.
void AddSystemExport(const char16_t* module, const char* name, WORD ordinal, FARPROC proc);

}  // namespace winplat

#define RV_MODULE_VISIBLE __attribute__((visibility("default"), used))
#define RV_DLL_ENTRY_SYMBOL "RvDllEntry"
#define RV_EXPORT_TABLE_SYMBOL "RvModuleExports"

extern "C" typedef BOOL (*RvDllEntryProc)(HINSTANCE module, DWORD reason, LPVOID reserved);
extern "C" typedef const winplat::ExportTable* (*RvModuleExportsProc)(void);

#define RV_DLL_ENTRY(entry)                                                                   \
  extern "C" RV_MODULE_VISIBLE BOOL RvDllEntry(HINSTANCE module, DWORD reason, LPVOID reserved) { \
    return (entry)(module, reason, reserved);                                                 \
  }

#define RV_EXPORT_NAME(name, function) \
  ::winplat::ExportAlias { name, 0, reinterpret_cast<FARPROC>(&(function)) }
#define RV_EXPORT_ORDINAL(ordinal, function) \
  ::winplat::ExportAlias { nullptr, static_cast<WORD>(ordinal), reinterpret_cast<FARPROC>(&(function)) }

#define RV_MODULE_EXPORTS(...)                                                                   \
  extern "C" RV_MODULE_VISIBLE const ::winplat::ExportTable* RvModuleExports(void) {             \
    static const ::winplat::ExportAlias entries[] = {__VA_ARGS__};                               \
    static const ::winplat::ExportTable table = {::winplat::kExportTableVersion,                 \
                                                 static_cast<uint32_t>(sizeof(entries) / sizeof(entries[0])), \
                                                 entries};                                       \
    return &table;                                                                               \
  }
