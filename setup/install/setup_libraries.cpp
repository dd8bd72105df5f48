/*
 * Calls one export of an installer-side library, loading the library from the source folder for
 * that single call and freeing it afterwards. WithExport does the loading, lookup and freeing, and
 * each wrapper turns the export's nonzero int into TRUE.
 */
#include "setup_libraries.h"

#include "install_paths.h"

namespace install {
namespace {

// Runs call(export) with the library's export bound; the library is freed afterwards.
template <class Fn, class Call>
BOOL WithExport(const char* library, const char* name, Call call) {
  auto folder = SourceFolder();
  // Without a source folder nothing is loaded, and the last error stays as it was.
  if (!folder) return FALSE;
  HMODULE module = LoadLibraryA((*folder + library).c_str());
  if (!module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  // Fn must be named at each call site, while Call is deduced from the lambda.
  auto fn = reinterpret_cast<Fn>(GetProcAddress(module, name));
  BOOL result = FALSE;
  if (fn) result = call(fn);
  else SetLastError(ERROR_PROC_NOT_FOUND);
  // FreeLibrary may overwrite the error, so it is saved before and restored after, and callers see
  // the export's or the load's error.
  DWORD error = GetLastError();
  FreeLibrary(module);
  SetLastError(error);
  return result;
}

typedef int(WINAPI* CopyInfFn)(LPCSTR, LPCSTR);
typedef int(WINAPI* SetDefaultFn)(LPCSTR);
typedef int(WINAPI* InstallPortFn)(LPCSTR, int, LPSTR);
typedef int(WINAPI* SharePrinterFn)(LPCSTR, LPCSTR);

}  // namespace

BOOL CallCopyInf(const std::string& folder, const char* infName) {
  return WithExport<CopyInfFn>("infnt.dll", "CopyInf",
                               [&](CopyInfFn fn) { return fn(folder.c_str(), infName) ? TRUE : FALSE; });
}

BOOL CallSetDefault(const std::string& printerName) {
  return WithExport<SetDefaultFn>("infnt.dll", "SetDefault",
                                  [&](SetDefaultFn fn) { return fn(printerName.c_str()) ? TRUE : FALSE; });
}

BOOL CallInstallPort(const std::string& name, int type, char* portName) {
  return WithExport<InstallPortFn>("infnt.dll", "InstallPort",
                                   [&](InstallPortFn fn) { return fn(name.c_str(), type, portName) ? TRUE : FALSE; });
}

BOOL CallSharePrinter(const std::string& printerName, const std::string& shareName) {
  return WithExport<SharePrinterFn>("inf9x.dll", "SharePrinter", [&](SharePrinterFn fn) {
    return fn(printerName.c_str(), shareName.c_str()) ? TRUE : FALSE;
  });
}

}  // namespace install
