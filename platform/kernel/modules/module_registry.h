// The loader's record of each module, shared by the module and resource calls.
#pragma once

#include <win/module.h>
#include <winplat/machine/handles.h>
#include <winplat/modules/module_exports.h>
#include <winplat/modules/rcdata.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace winplat::modules {

enum class ModuleType { Program, System, File };

struct LoadedModule : HandleObject {
  HandleKind Kind() const override { return HandleKind::Module; }

  ModuleType type = ModuleType::File;
  uint32_t id = 0;
  std::u16string baseName;     // file name, as on disk
  std::u16string winPath;      // full Windows path of a file module
  std::filesystem::path host;  // its file on the host
  void* dl = nullptr;          // dlopen handle (the program's or the platform's own for the others)
  const void* object = nullptr;  // the ELF object whose symbols are this module's
  int refs = 0;
  bool attached = false;
  bool threadCallsDisabled = false;
  RvDllEntryProc entry = nullptr;
  const ExportTable* exports = nullptr;
  const rc::ResourceTable* resources = nullptr;
  // HRSRC and HGLOBAL ids handed out per table entry, dropped with the module.
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> resourceHandles;
};

// The loader lock: held across loads, unloads and entry calls; re-entrant as Windows' is.
std::recursive_mutex& LoaderLock();

// The module of a handle (null: the program); null with ERROR_INVALID_HANDLE when stale.
std::shared_ptr<LoadedModule> FindModule(HMODULE module);

// The full Windows path a module reports.
std::u16string ModulePath(const LoadedModule& module);

// A symbol of the module's own ELF object, never one of a library it depends on.
void* OwnSymbol(const LoadedModule& module, const char* name);

// GetModuleHandle's look-up: the loaded module of a name or path, loading nothing; null
// with *error set when there is none.
std::shared_ptr<LoadedModule> FindLoadedByName(std::u16string_view name, DWORD* error);

// A system library's entry registered with AddSystemExport, by name or (name null) ordinal.
FARPROC SystemExport(const LoadedModule& module, const char* name, WORD ordinal);

}  // namespace winplat::modules
