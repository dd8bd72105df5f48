// The property pages' library is this library's import: Windows' loader would bring in
// RV442ui.dll from this library's folder with it and bind UI_PropSheets. The platform's
// loader has no import tables, so the library does that itself when it starts and lets the
// pages' library go when it is freed.
#include "rv442pi.h"

namespace {

HMODULE g_uiModule = nullptr;
PFN_UI_PropSheets g_uiPropSheets = nullptr;

}  // namespace

void BindPropertyPages(void) {
  WCHAR path[MAX_PATH + 16];
  DWORD length = GetModuleFileNameW(g_hModule, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  while (length > 0 && path[length - 1] != u'\\') --length;
  path[length] = 0;
  lstrcatW(path, u"RV442ui.dll");
  g_uiModule = LoadLibraryW(path);
  if (!g_uiModule) return;
  g_uiPropSheets = reinterpret_cast<PFN_UI_PropSheets>(reinterpret_cast<void*>(GetProcAddress(g_uiModule, "UI_PropSheets")));
}

void UnbindPropertyPages(void) {
  g_uiPropSheets = nullptr;
  if (g_uiModule) FreeLibrary(g_uiModule);
  g_uiModule = nullptr;
}

PFN_UI_PropSheets BoundUiPropSheets(void) { return g_uiPropSheets; }
