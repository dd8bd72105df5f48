// infnt.dll, loaded by file name and bound by export name. Results are 1 for success and 0
// for failure, with the last error of the call that failed.
#pragma once

#include <win/windows.h>

#define INFNT_API extern "C" __attribute__((visibility("default")))

// InstallPort's port types; any other type does nothing and succeeds.
#define INFNT_PORT_TCPIP 2  // Standard TCP/IP, printing by LPR to the host named (dotted IPv4)
#define INFNT_PORT_LOCAL 3  // a local port of that name
// The port-name buffer holds at least this many bytes: a port name never exceeds it.
#define INFNT_PORT_NAME_BYTES 64

// Registers <folder>\Driver\<infName> with the Setup API and records the copy's name in
// <folder>\Setup.ini, section "Inf", key "Oem". The folder has no trailing backslash.
INFNT_API int WINAPI CopyInf(LPCSTR folder, LPCSTR infName);
// Makes the printer the user's default printer.
INFNT_API int WINAPI SetDefault(LPCSTR printerName);
// Creates the port; portName receives its name ("IP_" + name for TCP/IP, else the name)
// before the monitor is asked, and stays untouched for other types and for a name too long
// for the port record. A port that exists already counts as made. A type-2 name that is not
// a dotted IPv4 address, or a blank type-3 name, fails with ERROR_INVALID_PARAMETER before any
// monitor is asked.
INFNT_API int WINAPI InstallPort(LPCSTR name, int type, LPSTR portName);

typedef int(WINAPI* PFN_CopyInf)(LPCSTR folder, LPCSTR infName);
typedef int(WINAPI* PFN_SetDefault)(LPCSTR printerName);
typedef int(WINAPI* PFN_InstallPort)(LPCSTR name, int type, LPSTR portName);
