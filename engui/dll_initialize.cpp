#include <winplat/modules/module_exports.h>

#include "rv442ui.h"

BOOL WINAPI DllInitialize(HINSTANCE hModule, DWORD ulReason, PVOID) {
  if (ulReason == DLL_PROCESS_ATTACH) {
    g_hUiModule = hModule;
    // The pages validate paper with this library's own copy of the settings model.
    g_bMetric = IsMetricLocale();
  }
  return TRUE;
}

RV_DLL_ENTRY(DllInitialize)
