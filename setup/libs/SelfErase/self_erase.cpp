// SelfErase: started by the uninstaller through rundll32 with the uninstaller's full path,
// once the uninstaller is on its way out. Deletes the uninstaller's program file, removes its
// folder, then unloads and deletes this library and ends the process. Nothing is reported;
// whatever cannot be deleted stays. It calls seven kernel functions and nothing else.
#include <win/files.h>
#include <win/module.h>
#include <win/process.h>
#include <win/time.h>
#include <winplat/modules/module_exports.h>

namespace {

HINSTANCE g_module = nullptr;

// The lengths of a backslash with an uninstaller's file name, and of the maker's folder that
// holds every install folder.
constexpr DWORD kLeafLength = sizeof "\\RV46UIS.exe" - 1;            // 12
constexpr DWORD kMakerLength = sizeof "C:\\Program Files\\Hadrel" - 1;  // 23

DWORD TextLength(const char* text) {
  DWORD n = 0;
  while (text[n]) ++n;
  return n;
}

// Removes the uninstaller's folder, cut in place out of its path. A process standing in the
// folder (rundll32 itself, started in the uninstaller's current folder) holds it: then step
// out into the maker's folder and try once more.
void RemoveUninstallerFolder(char* path) {
  DWORD length = TextLength(path);
  // A path no longer than the cut names no folder; cutting it would reach before its start.
  if (length <= kLeafLength) return;
  char* folder = path;
  folder[length - kLeafLength] = '\0';
  if (RemoveDirectoryA(folder)) return;
  char maker[kMakerLength + 1];
  DWORD n = 0;
  for (; n < kMakerLength && folder[n]; ++n) maker[n] = folder[n];
  maker[n] = '\0';
  SetCurrentDirectoryA(maker);
  RemoveDirectoryA(folder);
}

// rundll32 hands over everything behind the entry name: the uninstaller's full path.
void WINAPI SelfDel(HWND, HINSTANCE, LPSTR commandLine, int) {
  // The uninstaller ends in the meantime; if it still runs, its file is in use for a while.
  Sleep(2000);
  if (commandLine) {
    if (!DeleteFileA(commandLine)) {
      Sleep(1000);
      DeleteFileA(commandLine);
    }
    RemoveUninstallerFolder(commandLine);
  }
  char self[MAX_PATH];
  // A cut-off name could be some other file's: then our own file stays.
  DWORD got = GetModuleFileNameA(g_module, self, MAX_PATH);
  if (got == 0 || got >= MAX_PATH) self[0] = '\0';
  // Unload, delete our own file, end, without coming back into the library in between.
  // The loader keeps a library mapped while its code is on the stack, so the calls can be
  // made one after the other from here.
  FreeLibrary(g_module);
  DeleteFileA(self);
  ExitProcess(0);
}

BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = module;
  return TRUE;
}

}  // namespace

RV_DLL_ENTRY(DllEntryPoint)

RV_MODULE_EXPORTS(RV_EXPORT_NAME("_SelfDel@16", SelfDel))
