// rv442rc carries resources only; its entry accepts every call.
#include <winplat/modules/module_exports.h>

static BOOL WINAPI DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

RV_DLL_ENTRY(DllEntryPoint)
