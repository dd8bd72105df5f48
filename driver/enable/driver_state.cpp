// Process-wide state of the library, shared by every PDEV of the process.
#include "enable/pdev.h"

HINSTANCE g_hModule = nullptr;
BOOL g_bWindows2000 = FALSE;
