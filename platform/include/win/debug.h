// Text for the debugger, as <debugapi.h> gives it.
#pragma once

#include <win/base.h>
#include <win/error.h>

WINBASEAPI void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
WINBASEAPI void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
