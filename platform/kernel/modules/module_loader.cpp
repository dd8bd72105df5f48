// LoadLibrary and FreeLibrary: the Windows search for a library, dlopen of its ELF file,
// reference counts and the attach and detach calls of each library's entry point.
#include "module_registry.h"

#include <winplat/text/codepage.h>
#include <winplat/files/file_in_use.h>
#include <winplat/machine/machine.h>
#include <winplat/modules/module_testing.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <set>
#include <vector>

namespace winplat::modules {
namespace {

// The platform's own libraries: always present, never unloaded, served by this library.
const char16_t* const kSystemLibraries[] = {
    u"kernel32.dll", u"user32.dll",  u"gdi32.dll",    u"advapi32.dll", u"winspool.drv",
    u"shell32.dll",  u"comctl32.dll", u"comdlg32.dll", u"ole32.dll",    u"oleaut32.dll",
    u"setupapi.dll", u"mpr.dll",      u"netapi32.dll", u"svrapi.dll",   u"version.dll",
    u"shlwapi.dll",  u"ntdll.dll",    u"msvcrt.dll",   u"ctl3d32.dll",  u"spoolss.dll",
    u"compstui.dll", u"hhctrl.ocx",
};

// Shared loader state, with every member guarded by lock. Only files holds modules opened from
// disk, one per distinct host file. The program module and each system module have records of
// their own, and FreeLibrary never counts or unloads them.
struct Registry {
  std::recursive_mutex lock;
  // DetachAtExit walks this list backwards, so a library loaded later is detached before the ones
  // loaded earlier.
  std::vector<std::shared_ptr<LoadedModule>> files;  // in load order
  std::map<std::u16string, std::shared_ptr<LoadedModule>> system;  // by upper-case name
  std::shared_ptr<LoadedModule> program;
  // Load and FindLoadedByName check this set before any look-up, so a name listed here fails even
  // when that module is already loaded.
  std::set<std::u16string> missing;  // upper-case file names a test made absent
  std::u16string programPath;        // a test's override
  std::map<std::u16string, std::vector<ExportAlias>> systemExports;
  // List elements never move when more are added, so the c_str pointers stored in the ExportAlias
  // entries stay valid for as long as the registry lives.
  std::list<std::string> systemExportNames;  // keeps the names of systemExports alive
  // Set by the first DetachAtExit run. OpenFile registers DetachAtExit with atexit once for each
  // library that has an entry, and this flag makes every later run do nothing.
  bool exiting = false;
};

Registry& Reg() {
  static Registry* registry = new Registry();  // never destroyed: used by the exit detach
  return *registry;
}

// Runs at static initialisation and hooks machine reloads. A reload clears only the names a test
// made missing and the program path override; loaded modules stay.
const bool g_resetOnReload = [] {
  OnMachineReload([] {
    std::lock_guard guard(Reg().lock);
    Reg().missing.clear();
    Reg().programPath.clear();
  });
  return true;
}();

// The link_map of a dlopen handle serves as the identity of its ELF object, which OwnSymbol and
// RunningInside compare against dladdr1 results. Returns null for a null handle or when dlinfo
// fails.
const void* ObjectOf(void* dl) {
  struct link_map* map = nullptr;
  if (!dl || dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

// Calls the module's own exporter function and keeps its table only when the version field equals
// the expected one. A table reporting any other version gives null, the same as an absent symbol.
template <class T>
const T* Table(const LoadedModule& module, const char* symbol, uint32_t version) {
  using Proc = const T* (*)();
  auto proc = reinterpret_cast<Proc>(OwnSymbol(module, symbol));
  const T* table = proc ? proc() : nullptr;
  return table && table->version == version ? table : nullptr;
}

void ReadModuleTables(LoadedModule& module) {
  // This must be set first, because OwnSymbol rejects every symbol whose link_map is not
  // module.object; the three look-ups below would all fail without it.
  module.object = ObjectOf(module.dl);
  module.entry = reinterpret_cast<RvDllEntryProc>(OwnSymbol(module, RV_DLL_ENTRY_SYMBOL));
  module.exports = Table<ExportTable>(module, RV_EXPORT_TABLE_SYMBOL, kExportTableVersion);
  module.resources = Table<rc::ResourceTable>(module, RV_RESOURCE_SYMBOL, rc::kTableVersion);
}

bool IsSystemName(const std::u16string& upper) {
  for (auto* name : kSystemLibraries)
    if (Upcase(name) == upper) return true;
  return false;
}

// Creates at most one record per upper-case name, on first request. It reuses the platform's own
// ELF object, found by dladdr on LoadLibraryW. RTLD_NOLOAD only takes a reference to that object,
// since it is already mapped. The record starts with refs 1 and attached, so Load returns its
// handle without counting, and FreeLibrary returns TRUE without changing it.
std::shared_ptr<LoadedModule> SystemModule(const std::u16string& upper) {
  auto& reg = Reg();
  auto it = reg.system.find(upper);
  if (it != reg.system.end()) return it->second;
  auto module = std::make_shared<LoadedModule>();
  module->type = ModuleType::System;
  // baseName takes the table's own spelling, not the caller's casing.
  for (auto* name : kSystemLibraries)
    if (Upcase(name) == upper) module->baseName = name;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadLibraryW), &info) && info.dli_fname)
    module->dl = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  // ReadModuleTables is not called, so entry, exports and resources stay null. Named
  // GetProcAddress look-ups fall back to OwnSymbol on the platform's object.
  module->object = ObjectOf(module->dl);
  module->refs = 1;
  module->attached = true;
  module->id = HandleTable::Instance().Add(module);
  reg.system.emplace(upper, module);
  return module;
}

std::shared_ptr<LoadedModule> ProgramModule() {
  auto& reg = Reg();
  if (reg.program) return reg.program;
  auto module = std::make_shared<LoadedModule>();
  module->type = ModuleType::Program;
  // dlopen with a null name gives the handle of the main executable.
  module->dl = dlopen(nullptr, RTLD_NOW);
  ReadModuleTables(*module);
  module->entry = nullptr;  // a program has no library entry
  module->refs = 1;
  module->attached = true;
  module->id = HandleTable::Instance().Add(module);
  reg.program = module;
  return module;
}

// Tries four sources in turn: the test override, then RV_PROGRAM made into a full path, then the
// Windows path mapped from /proc/self/exe. Otherwise the name is placed in the Windows folder. For
// example, /usr/bin/tool with no Windows mapping gives windowsDir plus "\tool"; if the link cannot
// be read, the result is "program.exe".
std::u16string ProgramPath() {
  auto& reg = Reg();
  if (!reg.programPath.empty()) return reg.programPath;
  if (const char* env = std::getenv("RV_PROGRAM"); env && *env) {
    if (auto full = FullWinPath(FromUtf8(env))) return *full;
  }
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto win = WinPathForHost(exe);
    if (!win.empty()) return win;
  }
  // A program started from outside the machine (a test, a tool) is taken to live in the
  // Windows folder.
  return Machine().windowsDir + u"\\" + FromUtf8(ec ? std::string("program.exe") : exe.filename().string());
}

// The name a module is looked up under: "/" as "\", ".dll" added to a name without an
// extension, a trailing "." meaning none.
std::u16string NormaliseName(std::u16string_view name) {
  // For example, "foo" becomes "foo.dll", "foo." becomes "foo" and "dir/x.ocx" becomes
  // "dir\x.ocx". An empty name would become ".dll", so both callers test for empty input before
  // relying on the result.
  std::u16string out(name);
  std::replace(out.begin(), out.end(), u'/', u'\\');
  size_t slash = out.rfind(u'\\');
  std::u16string_view leaf = std::u16string_view(out).substr(slash == std::u16string::npos ? 0 : slash + 1);
  if (leaf.find(u'.') == std::u16string_view::npos) out += u".dll";
  else if (!leaf.empty() && leaf.back() == u'.') out.pop_back();
  return out;
}

// A colon or backslash anywhere counts, so the relative "sub\x.dll" also has a path.
bool HasPath(const std::u16string& name) { return name.find_first_of(u"\\:") != std::u16string::npos; }

// Only the upper-cased leaf is compared, so a missing "X.DLL" is hidden whatever folder the
// request names.
bool IsMissing(const std::u16string& name) { return Reg().missing.count(Upcase(WinLeaf(name))) != 0; }

std::shared_ptr<LoadedModule> LoadedByPath(const std::u16string& full) {
  for (auto& m : Reg().files)
    if (EqualsNoCase(m->winPath, full)) return m;
  return nullptr;
}

// A loaded module by name or path, without loading anything.
std::shared_ptr<LoadedModule> FindLoaded(const std::u16string& name) {
  auto& reg = Reg();
  std::u16string upper = Upcase(WinLeaf(name));
  if (!HasPath(name)) {
    if (IsSystemName(upper)) return SystemModule(upper);
    for (auto& m : reg.files)
      if (Upcase(m->baseName) == upper) return m;
    if (Upcase(WinLeaf(ProgramPath())) == upper) return ProgramModule();
    return nullptr;
  }
  auto full = FullWinPath(name);
  if (!full) return nullptr;
  if (IsSystemName(upper) && EqualsNoCase(WinParent(*full), Machine().systemDir)) return SystemModule(upper);
  if (auto m = LoadedByPath(*full)) return m;
  if (EqualsNoCase(*full, ProgramPath())) return ProgramModule();
  return nullptr;
}

// The Windows search order for a name without a full path.
std::vector<std::u16string> SearchFolders() {
  const auto& machine = Machine();
  std::vector<std::u16string> folders = {WinParent(ProgramPath()), machine.systemDir, machine.windowsDir,
                                         CurrentWinDirectory()};
  return folders;
}

// Maps dlerror text to a Windows code. A dependency that cannot be found gives
// ERROR_MOD_NOT_FOUND, an unresolved symbol gives ERROR_PROC_NOT_FOUND, and anything else gives
// ERROR_BAD_EXE_FORMAT.
DWORD DlopenError() {
  const char* message = dlerror();
  if (message && std::strstr(message, "undefined symbol")) return ERROR_PROC_NOT_FOUND;
  if (message && std::strstr(message, "cannot open shared object file")) return ERROR_MOD_NOT_FOUND;
  return ERROR_BAD_EXE_FORMAT;
}

void DetachAtExit() {
  auto& reg = Reg();
  // try_to_lock means that if another thread holds the loader lock at exit, the whole detach pass
  // is skipped instead of waiting.
  std::unique_lock guard(reg.lock, std::try_to_lock);
  if (!guard.owns_lock() || reg.exiting) return;
  reg.exiting = true;
  for (auto it = reg.files.rbegin(); it != reg.files.rend(); ++it) {
    auto& m = *it;
    if (!m->attached) continue;
    m->attached = false;
    // A non-null reserved argument tells the entry point that the process is ending, not that
    // FreeLibrary was called.
    if (m->entry) m->entry(MakeHandle<HINSTANCE>(m->id), DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
  }
}

// Looks for an already loaded module first, using filesystem::equivalent, so two Windows names for
// one host file share one module. That module is returned without counting. A new module starts
// with refs 0 and unattached; Load then counts it and attaches it.
std::shared_ptr<LoadedModule> OpenFile(const HostPath& path, DWORD* error) {
  std::error_code ec;
  if (!path.exists || !std::filesystem::is_regular_file(path.host, ec)) {
    *error = ERROR_MOD_NOT_FOUND;
    return nullptr;
  }
  for (auto& m : Reg().files)
    if (std::filesystem::equivalent(m->host, path.host, ec)) return m;
  // RTLD_LOCAL keeps each library's symbols out of the global scope, so two libraries that export
  // the same names do not resolve into each other.
  void* dl = dlopen(path.host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    *error = DlopenError();
    return nullptr;
  }
  auto module = std::make_shared<LoadedModule>();
  module->type = ModuleType::File;
  module->dl = dl;
  module->host = path.host;
  module->winPath = WinPathForHost(path.host);
  if (module->winPath.empty()) module->winPath = path.winPath;
  module->baseName = WinLeaf(module->winPath);
  ReadModuleTables(*module);
  module->id = HandleTable::Instance().Add(module);
  MarkFileInUse(module->host);
  Reg().files.push_back(module);
  // Registered after the library's own static destructors, so its detach runs before them.
  if (module->entry) std::atexit(DetachAtExit);
  return module;
}

// Code of the module somewhere on the calling stack: unmapping it would pull the ground
// from under the caller (a library that frees itself and goes on to delete its own file).
bool RunningInside(const LoadedModule& module) {
  void* frames[128];
  int count = backtrace(frames, 128);
  for (int i = 0; i < count; ++i) {
    Dl_info info{};
    struct link_map* map = nullptr;
    if (dladdr1(frames[i], &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && map == module.object) return true;
  }
  return false;
}

// Takes the module out of files first, so later look-ups and the exit detach no longer see it.
// Next it drops its resource handles and its own handle. The entry, exports and resources pointers
// are cleared after dlclose because they point into the unmapped object. Holders of the shared_ptr
// then find null fields.
void Unload(const std::shared_ptr<LoadedModule>& module) {
  auto& reg = Reg();
  reg.files.erase(std::remove(reg.files.begin(), reg.files.end(), module), reg.files.end());
  auto& table = HandleTable::Instance();
  for (auto& [index, ids] : module->resourceHandles) {
    table.RemoveAny(ids.first);
    table.RemoveAny(ids.second);
  }
  module->resourceHandles.clear();
  table.Remove(module->id, HandleKind::Module);
  UnmarkFileInUse(module->host);
  // A library still on the stack stays mapped until the process ends.
  if (!RunningInside(*module)) dlclose(module->dl);
  module->dl = nullptr;
  module->entry = nullptr;
  module->exports = nullptr;
  module->resources = nullptr;
}

// The recursive loader lock is held through the entry call, so an entry point on the same thread
// can call LoadLibrary again.
HMODULE Load(std::u16string_view requested, DWORD flags) {
  auto& reg = Reg();
  std::lock_guard guard(reg.lock);
  if (requested.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::u16string name = NormaliseName(requested);
  if (IsMissing(name)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::shared_ptr<LoadedModule> module = FindLoaded(name);
  DWORD error = ERROR_MOD_NOT_FOUND;
  if (!module) {
    // Only drive-qualified or rooted names are opened directly. A relative name such as
    // "sub\x.dll" is joined to each search folder instead.
    if (HasPath(name) && (name.size() > 1 && (name[1] == u':' || name[0] == u'\\'))) {
      if (auto path = ResolveWinPath(name)) module = OpenFile(*path, &error);
    } else {
      for (const auto& folder : SearchFolders()) {
        auto path = ResolveWinPath(folder + u"\\" + name);
        // The first folder where the file exists ends the search even if opening fails there; that
        // failure's error is the one reported.
        if (!path || !path->exists) continue;
        module = OpenFile(*path, &error);
        break;
      }
    }
  }
  if (!module) {
    SetLastError(error);
    return nullptr;
  }
  if (module->type != ModuleType::File) return MakeHandle<HMODULE>(module->id);
  // The count rises for data-only loads too, and each load needs its own FreeLibrary.
  ++module->refs;
  const DWORD dataOnly = DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE |
                         LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE;
  // Data-only flags skip the attach. A later plain load of the same module attaches it then, and
  // attach runs once until the module unloads.
  if (!(flags & dataOnly) && !module->attached) {
    module->attached = true;
    HINSTANCE self = MakeHandle<HINSTANCE>(module->id);
    // On a failed attach the entry also receives a detach and the count is undone. For example, a
    // first load goes from 0 to 1 reference, fails, returns to 0, and is unloaded.
    if (module->entry && !module->entry(self, DLL_PROCESS_ATTACH, nullptr)) {
      module->entry(self, DLL_PROCESS_DETACH, nullptr);
      module->attached = false;
      if (--module->refs == 0) Unload(module);
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
  }
  return MakeHandle<HMODULE>(module->id);
}

}  // namespace

std::recursive_mutex& LoaderLock() { return Reg().lock; }

// A null handle means the program module.
std::shared_ptr<LoadedModule> FindModule(HMODULE handle) {
  std::lock_guard guard(Reg().lock);
  if (!handle) return ProgramModule();
  return LookupHandle<LoadedModule>(handle, HandleKind::Module);
}

// A system module reports systemDir plus its table name, whatever host file it actually comes
// from.
std::u16string ModulePath(const LoadedModule& module) {
  std::lock_guard guard(Reg().lock);
  switch (module.type) {
    case ModuleType::Program:
      return ProgramPath();
    case ModuleType::System:
      return Machine().systemDir + u"\\" + module.baseName;
    case ModuleType::File:
      break;
  }
  return module.winPath;
}

// Clears any stale dlerror first. dlsym on a handle also searches that object's dependencies, so a
// symbol whose link_map is not module.object is treated as absent.
void* OwnSymbol(const LoadedModule& module, const char* name) {
  if (!module.dl || !name) return nullptr;
  dlerror();
  void* symbol = dlsym(module.dl, name);
  if (!symbol) return nullptr;
  Dl_info info{};
  struct link_map* map = nullptr;
  if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || map != module.object) return nullptr;
  return symbol;
}

// Looked up by GetModuleHandle: the module of a name or path if loaded, else null.
std::shared_ptr<LoadedModule> FindLoadedByName(std::u16string_view requested, DWORD* error) {
  std::lock_guard guard(Reg().lock);
  std::u16string name = NormaliseName(requested);
  std::shared_ptr<LoadedModule> module;
  if (!requested.empty() && !IsMissing(name)) module = FindLoaded(name);
  if (!module) *error = ERROR_MOD_NOT_FOUND;
  return module;
}

// A null name searches by ordinal across all aliases, named ones included. The first match in
// registration order wins.
FARPROC SystemExport(const LoadedModule& module, const char* name, WORD ordinal) {
  std::lock_guard guard(Reg().lock);
  auto it = Reg().systemExports.find(Upcase(module.baseName));
  if (it == Reg().systemExports.end()) return nullptr;
  for (const auto& alias : it->second)
    if (name ? alias.name && std::strcmp(alias.name, name) == 0 : alias.ordinal == ordinal) return alias.proc;
  return nullptr;
}

}  // namespace winplat::modules

namespace winplat {

// Replaces an earlier alias with the same name, or for an unnamed alias the same ordinal. Replaced
// name strings stay in systemExportNames.
void AddSystemExport(const char16_t* module, const char* name, WORD ordinal, FARPROC proc) {
  auto& reg = modules::Reg();
  std::lock_guard guard(reg.lock);
  auto& list = reg.systemExports[Upcase(WideView(module))];
  std::erase_if(list, [&](const ExportAlias& a) {
    return name ? a.name && std::strcmp(a.name, name) == 0 : !a.name && a.ordinal == ordinal;
  });
  const char* kept = name ? reg.systemExportNames.emplace_back(name).c_str() : nullptr;
  list.push_back({kept, ordinal, proc});
}

namespace test {

// Entries are compared with the upper-cased leaf of the normalised request. A request for "foo" is
// tested as "FOO.DLL", so an entry needs its extension.
void SetModuleMissing(const std::u16string& fileName, bool missing) {
  auto& reg = modules::Reg();
  std::lock_guard guard(reg.lock);
  if (missing) reg.missing.insert(Upcase(fileName));
  else reg.missing.erase(Upcase(fileName));
}

// An empty path clears the override. Otherwise the path is made full when FullWinPath succeeds and
// is kept as given when it fails.
void SetProgramPath(const std::u16string& winPath) {
  auto& reg = modules::Reg();
  std::lock_guard guard(reg.lock);
  reg.programPath = winPath.empty() ? winPath : FullWinPath(winPath).value_or(winPath);
}

}  // namespace test
}  // namespace winplat

using winplat::modules::LoadedModule;
using winplat::modules::ModuleType;

// A null name, any non-null hFile, or any flag outside known fails with ERROR_INVALID_PARAMETER.
// LOAD_WITH_ALTERED_SEARCH_PATH is accepted, but the folder order in SearchFolders is the same
// with or without it.
HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  const DWORD known = DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE | LOAD_WITH_ALTERED_SEARCH_PATH |
                      LOAD_IGNORE_CODE_AUTHZ_LEVEL | LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE;
  if (!lpLibFileName || hFile || (dwFlags & ~known)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return winplat::modules::Load(winplat::WideView(lpLibFileName), dwFlags);
}

HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  // Checked here because the conversion needs a real string.
  if (!lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string wide = winplat::AnsiToWide(lpLibFileName);
  return LoadLibraryExW(wide.c_str(), hFile, dwFlags);
}

HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) { return LoadLibraryExW(lpLibFileName, nullptr, 0); }
HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) { return LoadLibraryExA(lpLibFileName, nullptr, 0); }

// Program and system handles succeed without any change. For a file module loaded twice, the first
// call takes refs from 2 to 1 and returns TRUE. The second takes it to 0, detaches the module if
// attached, and unloads it.
BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  std::lock_guard guard(winplat::modules::LoaderLock());
  if (!hLibModule) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto module = winplat::modules::FindModule(hLibModule);
  if (!module) return FALSE;
  if (module->type != ModuleType::File) return TRUE;
  if (--module->refs > 0) return TRUE;
  if (module->attached) {
    module->attached = false;
    if (module->entry) module->entry(hLibModule, DLL_PROCESS_DETACH, nullptr);
  }
  winplat::modules::Unload(module);
  return TRUE;
}
