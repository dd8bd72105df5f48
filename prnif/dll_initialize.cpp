#include "devmode.h"
#include "rv442pi.h"

#include <winplat/modules/module_exports.h>

HINSTANCE g_hModule = nullptr;

BOOL WINAPI DllInitialize(HINSTANCE hModule, DWORD ulReason, PVOID pContext) {
  if (ulReason == DLL_PROCESS_ATTACH) {
    g_hModule = hModule;
    g_bMetric = IsMetricLocale();
    BindPropertyPages();
  } else if (ulReason == DLL_PROCESS_DETACH && !pContext) {
    // At the process's end the loader detaches every library itself.
    UnbindPropertyPages();
  }
  return TRUE;
}

RV_DLL_ENTRY(DllInitialize)
